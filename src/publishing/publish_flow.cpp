/*
 * Turns the edited documents into posts to the site script and follows one publication attempt
 * through its replies. SpanEdits computes edits to each document's source from its changed spans,
 * and PublishedHTML applies them as bytes. PlanPublication makes a job for each readable, changed
 * document. FollowEarlierPublications and CompareWithWebsite match jobs with earlier posts and
 * with the website's current bytes. A PublishAttempt is then driven in order: CompareWithWebsite,
 * Begin with the pass key, then NextFields and one of Judge, JudgeUncertain or Undelivered per
 * post until Next gives null. Outcome and ErrorMessage report the result.
 */
#include "publishing/publish_flow.h"

#include <glib.h>

#include "pageprep/markers.h"
#include "text/page_encoding.h"
#include "pageprep/url_ops.h"
#include "publishing/device_token.h"
#include "publishing/md5.h"
#include "text/page_bytes.h"
#include "publishing/pass_key.h"
#include "publishing/publishable_page.h"
#include "publishing/site_replies.h"
#include "publishing/span_alignment.h"
#include "pageprep/char_filters.h"
#include "text/html_text.h"
#include "text/utf8.h"

namespace pq {

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  // Names are joined with ", ", with no separator before the first.
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

namespace {

// The edits of an edited span that keep the span's own text outside what the user changed.
struct AlignedSpan {
  bool applies = false;  // false: the span is replaced whole (an emptied span, no record)
  std::vector<TextEdit> edits;  // when it applies; none where nothing changed
  bool undecided = false;  // applies, but which bytes changed cannot be told exactly
};

AlignedSpan AlignedEdits(const PublishDocument& document, const SpanPlace& s, std::string_view source,
                         const std::string& contentsNow) {
  AlignedSpan aligned;
  // Only Edit spans with a recorded snapshot are aligned; other kinds, or an absent record, are
  // replaced whole by the caller.
  if (s.kind != SpanKind::Edit || !document.recorded) return aligned;
  const auto recorded = document.recorded->elements.find(s.Id());
  const auto live = document.live.elements.find(s.Id());
  if (recorded == document.recorded->elements.end() || live == document.live.elements.end())
    return aligned;
  // An emptied span gets the place-holder that keeps it editable next time.
  constexpr std::string_view kDeleted = "<!--DeletedText-->";
  // A span the user emptied holds the place-holder that the recorded contents lack; it is replaced
  // whole so the place-holder is written.
  if (contentsNow.find(kDeleted) != std::string::npos &&
      recorded->second.innerHTML.find(kDeleted) == std::string::npos)
    return aligned;
  aligned.applies = true;
  const std::string_view was = source.substr(s.sourceBegin, s.sourceEnd - s.sourceBegin);
  // The source text, the recorded contents and the live contents are compared; nullopt means the
  // changed bytes cannot be told apart.
  const auto changes = AlignSpanChanges(was, recorded->second.innerHTML, live->second.innerHTML);
  if (!changes) {
    aligned.undecided = true;
    return aligned;
  }
  for (const SpanChange& change : *changes) {
    // The typed text by the same rules as a whole span's.
    std::string text = StripUnsafeChars(EncodeSpecialChars(change.now));
    const std::string_view replaced = was.substr(change.begin, change.end - change.begin);
    // A space at either end of the span was shown as a non-breaking one: it stays a space.
    if (change.begin == 0 && !replaced.empty() && replaced.front() == ' ' && text.rfind("&nbsp;", 0) == 0)
      text.replace(0, 6, " ");
    if (change.end == was.size() && !replaced.empty() && replaced.back() == ' ' && text.size() >= 6 &&
        text.compare(text.size() - 6, 6, "&nbsp;") == 0)
      text.replace(text.size() - 6, 6, " ");
    // Pieces whose new text equals the old bytes are dropped; offsets become positions in the
    // whole source by adding sourceBegin.
    if (text != replaced)
      aligned.edits.push_back({s.sourceBegin + change.begin, s.sourceBegin + change.end, std::move(text)});
  }
  return aligned;
}

// A few words of a span, to name it in a message.
std::string SpanBeginning(std::string_view html) {
  std::string text = HtmlTextContent(html);
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  std::size_t cut = 0;
  // At most 40 code points are kept: a 50-code-point text gives its first 40 followed by "...", a
  // 30-code-point one is kept whole.
  for (std::size_t pos = 0, chars = 0; pos < text.size() && chars < 40; ++chars) {
    NextCodePoint(text, pos);
    cut = pos;
  }
  return text.substr(0, cut) + (cut < text.size() ? "..." : "");
}

}  // namespace

std::optional<std::vector<TextEdit>> SpanEdits(const PublishDocument& document,
                                               std::string& error) {
  const SpanSnapshot* recorded = document.recorded ? &*document.recorded : nullptr;
  const ChangedSpans changed(document.live, recorded);
  std::vector<TextEdit> edits;
  // A recorded document with no changed span yields no edits; without a record every span is
  // examined.
  if (recorded && !changed.Any()) return edits;  // untouched: its source stands
  const auto layout = SourceLayoutOf(document.page);
  if (!layout) {
    error = "Pagequill could not find the edited text's place in the page, so nothing was "
            "published.";
    return std::nullopt;
  }
  const std::string_view source = document.page.source.text;
  // floor is the end of the last changed span, so edits come out in source order and never
  // overlap; a span that starts before it is refused.
  std::size_t floor = 0;
  for (const SpanPlace& s : layout->spans) {
    auto now = SpanContentsNow(document.page.edit.html, s, changed);
    // Spans with no new contents leave their source untouched.
    if (!now) continue;
    if (s.sourceBegin < floor || s.sourceEnd < s.sourceBegin || s.sourceEnd > source.size()) {
      error = "Pagequill could not find the place of the changed text " + s.Id() +
              " exactly in the page, so nothing was published.";
      return std::nullopt;
    }
    floor = s.sourceEnd;
    AlignedSpan aligned = AlignedEdits(document, s, source, *now);
    // One span whose changed bytes cannot be told refuses the whole document.
    if (aligned.undecided) {
      error = "Pagequill could not tell exactly which characters of the changed text " + s.Id() + " (\"" +
              SpanBeginning(source.substr(s.sourceBegin, s.sourceEnd - s.sourceBegin)) +
              "\") you changed, so nothing was published.";
      return std::nullopt;
    }
    if (aligned.applies) {
      for (auto& edit : aligned.edits) edits.push_back(std::move(edit));
      continue;
    }
    std::string text = std::move(*now);
    const std::string_view was = source.substr(s.sourceBegin, s.sourceEnd - s.sourceBegin);
    // A space at either end of the span was shown as a non-breaking one: it stays a space.
    if (s.kind == SpanKind::Edit) {
      // Example: source "Hi " now reads "Hi&nbsp;", so the end is written back as "Hi ".
      if (!was.empty() && was.front() == ' ' && text.rfind("&nbsp;", 0) == 0)
        text.replace(0, 6, " ");
      if (was.size() > 1 && was.back() == ' ' && text.size() >= 6 &&
          text.compare(text.size() - 6, 6, "&nbsp;") == 0)
        text.replace(text.size() - 6, 6, " ");
    }
    // A span whose new text equals its old bytes gives no edit.
    if (text == was) continue;
    if (s.kind == SpanKind::Anchor) {
      // Only a link's text is new: its own tags keep their bytes, even one the set cannot
      // write back as it stood (an undecodable byte in an address).
      const std::size_t head = s.textBegin - s.contentBegin, tail = s.contentEnd - s.textEnd;
      if (s.contentBegin <= s.textBegin && s.textEnd <= s.contentEnd && head + tail <= was.size() &&
          text.size() >= head + tail && text.compare(0, head, was, 0, head) == 0 &&
          text.compare(text.size() - tail, tail, was, was.size() - tail, tail) == 0) {
        edits.push_back({s.sourceBegin + head, s.sourceEnd - tail, text.substr(head, text.size() - head - tail)});
        continue;
      }
    }
    // Any other change replaces the span's whole source range.
    edits.push_back({s.sourceBegin, s.sourceEnd, std::move(text)});
  }
  return edits;
}

std::optional<std::string> PublishedText(const PublishDocument& document) {
  std::string error;
  const auto edits = SpanEdits(document, error);
  // No edits, or an error, gives nullopt; callers then have nothing to publish for this document.
  if (!edits || edits->empty()) return std::nullopt;
  return ApplyEdits(document.page.source.text, *edits);
}

std::optional<std::string> PublishedHTML(const PublishDocument& document, std::string& error) {
  const auto edits = SpanEdits(document, error);
  if (!edits || edits->empty()) return std::nullopt;
  // PublishableBytes turns the source and the edits into the bytes to post, or reports why it
  // cannot.
  PageBytes page = PublishableBytes(document.page.source, *edits);
  if (!page.ok) {
    error = page.error;
    return std::nullopt;
  }
  return std::move(page.bytes);
}

namespace {

// Each span's text in the source once the edits are made (edits lie within spans).
std::map<std::string, std::string> SpanSourcesAfter(const PublishDocument& document,
                                                    const std::vector<TextEdit>& edits) {
  std::map<std::string, std::string> out;
  const auto layout = SourceLayoutOf(document.page);
  if (!layout) return out;
  const std::string& source = document.page.source.text;
  for (const SpanPlace& s : layout->spans) {
    if (s.sourceBegin > s.sourceEnd || s.sourceEnd > source.size()) continue;
    std::string text;
    std::size_t at = s.sourceBegin;
    for (const TextEdit& e : edits) {
      // Edits outside this span, or behind what has already been copied, are skipped.
      if (e.from < s.sourceBegin || e.to > s.sourceEnd || e.from < at) continue;
      text.append(source, at, e.from - at);
      text += e.text;
      at = e.to;
    }
    // The span's remaining source after the last edit is copied as it stands.
    text.append(source, at, s.sourceEnd - at);
    out[s.Id()] = std::move(text);
  }
  return out;
}

}  // namespace

PublishPlan PlanPublication(const std::vector<PublishDocument>& documents,
                            std::string_view siteRoot) {
  PublishPlan plan;
  // More than one document means the top page has frames, which changes how PassKeysFor numbers
  // keys.
  plan.hasFrames = documents.size() > 1;
  std::vector<std::string> unwritable;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const PublishDocument& doc = documents[i];
    // Unreadable documents get no job and no error.
    if (!doc.readable) continue;
    PublishJob job;
    job.isFrame = i > 0;
    job.file = RelativePathOf(GetMarker(doc.page.edit.html, "FullPath"), siteRoot);
    job.origUrl = GetMarker(doc.page.edit.html, "OrigURL");
    std::string error;
    auto html = PublishedHTML(doc, error);
    // Errors are collected across all documents before deciding, so the message can name every
    // unwritable file.
    if (!error.empty()) unwritable.push_back(job.file + ": " + error);
    // A document with nothing changed has no html and no job.
    if (!html) continue;
    const SourcePage& source = doc.page.source;
    job.charset = PostingCharset(source.charset, source.bytes);
    job.address = GetMarker(doc.page.edit.html, "FullPath");
    // base is the MD5 of the bytes the edit started from; CompareWithWebsite compares the
    // website's current bytes against it.
    job.base = MD5HexOfBytes(source.bytes);
    job.html = std::move(*html);
    job.spans = doc.live;
    // SpanEdits has already succeeded once for this document, so error is still empty here.
    if (const auto edits = SpanEdits(doc, error)) job.spanSources = SpanSourcesAfter(doc, *edits);
    plan.jobs.push_back(std::move(job));
  }
  if (!unwritable.empty()) {
    // One unwritable document empties the whole plan, so no document is published alone.
    plan.jobs.clear();
    plan.error = "Nothing was published.";
    for (const auto& line : unwritable) plan.error += "\n" + line;
  }
  return plan;
}

PublishedVersion VersionOf(const PublishJob& job) {
  return PublishedVersion{job.html, job.spans, job.spanSources};
}

bool EarlierPublication::Confirm(const std::string& bytes) {
  // The matching unconfirmed version becomes the stored one and leaves the list; the first match
  // by bytes wins.
  for (auto it = unconfirmed.begin(); it != unconfirmed.end(); ++it)
    if (it->bytes == bytes) {
      stored = std::move(*it);
      unconfirmed.erase(it);
      return true;
    }
  return false;
}

void EarlierPublication::Unconfirmed(PublishedVersion version) {
  // A version whose bytes are already waiting is not added a second time.
  for (const auto& v : unconfirmed)
    if (v.bytes == version.bytes) return;
  unconfirmed.push_back(std::move(version));
}

void FollowEarlierPublications(PublishPlan& plan, const EarlierPublications& earlier) {
  std::vector<PublishJob> kept;
  for (auto& job : plan.jobs) {
    const auto it = earlier.find(job.address);
    if (it != earlier.end() && it->second.stored) {
      // If the website last stored exactly these bytes from this program, the job is dropped;
      // otherwise the job is based on those stored bytes.
      if (it->second.stored->bytes == job.html) continue;
      job.base = MD5HexOfBytes(it->second.stored->bytes);
    }
    kept.push_back(std::move(job));
  }
  plan.jobs = std::move(kept);
}

void AddPublishFields(FormFields& fields, const PublishJob& job, const std::string& password) {
  const std::string key = std::to_string(job.passKey);
  fields.Reset();
  fields.SetCharset(job.charset);
  fields.AddField("passkey", key);
  fields.AddField("hash", MD5Hex(password + key));
  fields.AddField("file", job.file);
  fields.AddField("htmlmd5", MD5HexOfBytes(job.html));
  fields.AddFieldBytes("html", job.html);
  fields.AddField("base", job.base);
}

PublishAttempt::PublishAttempt(PublishPlan plan, std::string password, std::string device)
    : plan_(std::move(plan)),
      password_(std::move(password)),
      device_(std::move(device)),
      judged_(plan_.jobs.size(), false) {}

void PublishAttempt::CompareWithWebsite(const CurrentBytes& current,
                                        EarlierPublications* earlier) {
  std::vector<PublishJob> toSend;
  for (auto& job : plan_.jobs) {
    // Jobs with no address, and every job after a fatal check, are kept without a check.
    if (job.address.empty() || !fatal_.empty()) {
      toSend.push_back(std::move(job));
      continue;
    }
    const WebsitePage page = current(job.address);
    if (page.errorStatus) {
      fatal_ = "Pagequill could not check " + job.file + " on the website before publishing: "
               "the website answered with an error (HTTP " + std::to_string(page.errorStatus) +
               ") instead of the page. Nothing was published; please try again in a moment.";
      g_debug("the check of %s before posting got HTTP %u", job.address.c_str(), page.errorStatus);
    } else if (page.bytes && MD5HexOfBytes(*page.bytes) != job.base) {
      // Bytes this program posted without learning their fate are its own publication.
      const auto it = earlier ? earlier->find(job.address) : EarlierPublications::iterator{};
      // The website holds bytes that differ from the job's base. If they match one of this
      // program's unconfirmed posts, the job is rebased on them instead of being counted as a
      // conflict.
      if (earlier && it != earlier->end() && it->second.Confirm(*page.bytes)) {
        job.base = MD5HexOfBytes(*page.bytes);
        // The website already has the new html, so the job moves to already_ and is not posted.
        if (job.html == *page.bytes) {
          already_.push_back(std::move(job));
          continue;
        }
      } else {
        // A conflicting job stays in the list, but any conflict stops Judging, so nothing is
        // posted.
        conflicts_.push_back(job.file);
      }
    }
    toSend.push_back(std::move(job));
  }
  plan_.jobs = std::move(toSend);
  // Jobs may have moved to already_, so judged_ is resized to the remaining list.
  judged_.assign(plan_.jobs.size(), false);
}

void PublishAttempt::Begin(bool passKeyOk, int k, const std::string& passKeyError) {
  begun_ = true;
  if (!conflicts_.empty() || !fatal_.empty()) return;  // nothing is posted: no key is needed
  if (!plan_.error.empty()) {
    fatal_ = plan_.error;
    return;
  }
  if (cancelled_) return;  // cancelled while the key was asked for: nothing is posted
  if (plan_.jobs.empty()) return;  // nothing to send needs no key
  if (!passKeyOk) {
    fatal_ = passKeyError.empty() ? "The website did not hand out a pass key." : passKeyError;
    return;
  }
  int framesSent = 0;
  // Only frames actually being posted take keys; unsent documents take none.
  for (const auto& job : plan_.jobs) framesSent += job.isFrame ? 1 : 0;
  const PassKeySequence keys = PassKeysFor(k, plan_.hasFrames, framesSent);
  if (!keys.ok) {
    fatal_ = keys.error;
    return;
  }
  std::size_t frame = 0;
  // Frames take their keys in list order; the top page's job takes keys.top.
  for (auto& job : plan_.jobs) job.passKey = job.isFrame ? keys.frames[frame++] : keys.top;
}

const PublishJob* PublishAttempt::Next() const {
  // Next is null until Begin, after a fatal error or a conflict, after cancelling, and once every
  // job is judged.
  if (cancelled_ || !Judging()) return nullptr;
  return &plan_.jobs[next_];
}

bool PublishAttempt::Judging() const {
  return begun_ && fatal_.empty() && conflicts_.empty() && next_ < plan_.jobs.size();
}

FormFields PublishAttempt::NextFields() const {
  FormFields fields;
  if (const PublishJob* job = Next()) AddPublishFields(fields, *job, password_);
  // The device token is added even when no job is left, so the result may hold only "device".
  return WithDeviceToken(std::move(fields), device_);
}

void PublishAttempt::NotStored(const std::string& why) {
  // Callers hold Judging(), so next_ is a valid index here.
  const PublishJob& job = plan_.jobs[next_];
  refused_.emplace_back(job.file, why);
  judged_[next_] = true;
  // A refused top page stops the attempt before its frames; a refused frame does not.
  next_ = job.isFrame ? next_ + 1 : plan_.jobs.size();
}

void PublishAttempt::Judge(std::string_view reply) {
  // A submission under way when the user cancelled still gets its verdict.
  if (!Judging()) return;
  const PublishJob* job = &plan_.jobs[next_];
  // The job's origUrl is recorded as sent whatever the verdict.
  const PublishReply r = ParsePublishReply(reply);
  sent_.push_back(job->origUrl);
  // A conflict stops every later post through Judging; this job stays unjudged.
  if (r.Conflict) {
    g_debug("the site script refused %s: the page changed on the website", job->file.c_str());
    conflicts_.push_back(job->file);  // nothing more is sent on top of a page we have not seen
  } else if (r.Updated) {
    stored_.push_back(job->file);
    storedJobs_.push_back(next_);
    judged_[next_] = true;
    ++next_;
  } else {
    g_debug("the site script refused %s: %s", job->file.c_str(), r.Message.c_str());
    NotStored(r.Message);
  }
}

void PublishAttempt::Undelivered(const std::string& why) {
  if (!Judging()) return;
  refused_.emplace_back(plan_.jobs[next_].file, why);
  judged_[next_] = true;
  next_ = plan_.jobs.size();  // the next post would go the same way
}

std::vector<const PublishJob*> PublishAttempt::StoredJobs() const {
  std::vector<const PublishJob*> jobs;
  // Pages found already on the website come first, then posted pages in the order they were
  // stored.
  for (const PublishJob& job : already_) jobs.push_back(&job);
  for (const std::size_t i : storedJobs_) jobs.push_back(&plan_.jobs[i]);
  return jobs;
}

std::vector<std::string> PublishAttempt::PendingFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : pending_) files.push_back(entry.first);
  return files;
}

bool PublishAttempt::IsSiteScriptReply(std::string_view reply) {
  // True when "@@" occurs twice without overlap: "@@ok@@" is true, "@@@" is false.
  const auto first = reply.find("@@");
  return first != std::string_view::npos && reply.find("@@", first + 2) != std::string_view::npos;
}

void PublishAttempt::JudgeUncertain(const UncertainPost& post, const std::string& happened,
                                    UncertainPost::Clock::time_point now) {
  if (!Judging()) return;
  const PublishJob& job = plan_.jobs[next_];
  sent_.push_back(job.origUrl);
  const auto told = [&happened](const char* tail) {
    // An aborted post (happened empty) needs no words beyond the state: the cancel says why.
    return happened.empty() ? std::string(tail) : happened + " " + tail;
  };
  // Stored counts like a stored reply from Judge; NotStored and Replaced are refusals with a
  // reason.
  switch (post.State()) {
    case PostState::Stored:
      stored_.push_back(job.file);
      storedJobs_.push_back(next_);
      judged_[next_] = true;
      ++next_;
      return;
    case PostState::NotStored:
      return NotStored(told("Pagequill looked at the page again until the website's time for "
                            "storing it had passed, and the website still has it as it was: "
                            "your changes were not published."));
    case PostState::Replaced:
      return NotStored(told("The website now has another version of the page, neither yours nor "
                            "the one your changes were made on: your changes were not "
                            "published."));
    // Unknown and pending posts are judged without a verdict: after a frame the next job is taken,
    // after the top page the attempt ends.
    case PostState::Unknown:
      unknown_.emplace_back(job.file, happened);
      break;
    case PostState::NotYet:
    case PostState::Unseen:
      pending_.emplace_back(job.file, happened);
      // Only the last pending post's remaining seconds are kept for the message.
      pendingSeconds_ = post.SecondsLeft(now);
      break;
  }
  judged_[next_] = true;
  next_ = job.isFrame ? next_ + 1 : plan_.jobs.size();
}

void PublishAttempt::Cancel() {
  // Before the key was asked for, or with a submission still to send or under way.
  if (!begun_ || Next()) cancelled_ = true;
}

PublishOutcome PublishAttempt::Outcome() const {
  // A fatal error outranks conflicts, which outrank cancelling; a running attempt is reported
  // before success or failure.
  if (!fatal_.empty()) return PublishOutcome::Failed;
  if (!conflicts_.empty()) return PublishOutcome::Conflict;
  if (Stopped() && begun_) return PublishOutcome::Cancelled;
  if (!begun_ || Next()) return PublishOutcome::Running;
  // Success requires every job to be stored, or found already on the website: no refusal, unknown
  // or pending post.
  return refused_.empty() && unknown_.empty() && pending_.empty() ? PublishOutcome::Succeeded
                                                                  : PublishOutcome::Failed;
}

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // file, why

bool HaveWords(const Entries& entries) {
  for (const auto& entry : entries)
    if (!entry.second.empty()) return true;
  return false;
}

// "Heading a, b." when no entry has words of its own, else one line per entry.
std::string Listed(const std::string& heading, const Entries& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.first);
  // Example: entries ("a", "") and ("b", "") give "Heading a, b."; one reason anywhere switches to
  // one line per file.
  if (!HaveWords(entries)) return heading + " " + JoinNames(names) + ".";
  std::string text = heading;
  for (const auto& [file, why] : entries) text += "\n" + file + (why.empty() ? "" : ": " + why);
  return text;
}

constexpr const char* kNotChecked = "Pagequill could not check whether your changes were "
                                    "published. Open the page to see which version the website "
                                    "has.";

}  // namespace

std::string PublishAttempt::ErrorMessage() const {
  if (!fatal_.empty()) return fatal_;
  if (!conflicts_.empty()) {
    // Conflicts replace every other detail, except the list of pages stored before the conflict.
    std::string message = (conflicts_.size() == 1 ? "This page was changed on the website since "
                                                     "you opened it: "
                                                   : "These pages were changed on the website "
                                                     "since you opened them: ") +
                          JoinNames(conflicts_) +
                          ".\n\nYour changes were not published, so nothing anyone else "
                          "published was overwritten.";
    if (!stored_.empty())
      message += "\n\nThese pages were already published: " + JoinNames(stored_) + ".";
    return message;
  }
  const bool cancelled = Stopped();
  // With one job and no cancel, the refusal's own text, or the unknown post's words plus
  // kNotChecked, is the whole message.
  if (!cancelled && plan_.jobs.size() == 1) {
    // The site script's own words, or which step failed, when one page was all there was.
    if (!refused_.empty()) return refused_.front().second;
    if (!unknown_.empty())
      return unknown_.front().second + (unknown_.front().second.empty() ? "" : " ") + kNotChecked;
  }
  Entries notPublished = refused_;
  if (cancelled)
    for (std::size_t i = 0; i < plan_.jobs.size(); ++i)
      if (!judged_[i]) notPublished.emplace_back(plan_.jobs[i].file, "");
  std::string message;
  const auto section = [&message](const std::string& text) {
    message += (message.empty() ? "" : "\n\n") + text;
  };
  if (cancelled) {
    message = "Publishing was cancelled.";
    if (!stored_.empty())
      message += " These pages were already published: " + JoinNames(stored_) + ".";
    else if (unknown_.empty() && pending_.empty())
      message += " Nothing was published.";
  }
  if (!notPublished.empty()) section(Listed("These pages were not published:", notPublished));
  if (!unknown_.empty())
    section(Listed("Pagequill could not check whether these pages were published:", unknown_) +
            (HaveWords(unknown_) ? "\n" : " ") +
            "Open them on the website to see which version it has.");
  if (!pending_.empty())
    section(Listed("These pages are not on the website yet, but the website may still store "
                   "them:",
                   pending_) +
            (HaveWords(pending_) ? "\n" : " ") + "Pagequill keeps looking for up to " +
            std::to_string(pendingSeconds_) + " seconds and will tell you what became of them.");
  // The stored list is added only beside another section, so a plain success gives an empty
  // message.
  if (!cancelled && !stored_.empty() && !message.empty())
    section("These pages were published: " + JoinNames(stored_) + ".");
  return message;
}

}  // namespace pq
