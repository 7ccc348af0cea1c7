/*
 * Turns the answers to the site script's check request, and to the optional pass key, version and
 * password verify requests, into labelled report lines and a verdict. JudgeSite adds lines in a
 * fixed order for the answers present, and works out ready from the check, the pass key and the
 * password. FormatReadiness then lines up the texts in one column. A missing pass key answer
 * leaves keyIssued false, so the site is never ready without one. A missing verify answer leaves
 * the password counted as right, and the version answer never affects readiness.
 */
#include "publishing/site_readiness.h"

#include <algorithm>

#include "text/text_util.h"
#include "publishing/site_replies.h"
#include "publishing/site_setup_trouble.h"

namespace pq {

namespace {

// An answer counts only when the site was reached and the program raised no problem of its own;
// its HTTP status is not looked at here.
bool Usable(const SiteAnswer& a) { return a.reached && a.problem.empty(); }

// Why an answer is missing or was refused.
std::string WhyNot(const SiteAnswer& a) {
  if (!a.problem.empty()) return a.problem;
  // For example, failure "timeout" gives "The website did not answer (timeout)."
  return "The website did not answer" + (a.failure.empty() ? "" : " (" + a.failure + ")") + ".";
}

std::string Reached(const SiteAnswer& a) {
  return Usable(a) ? "yes (HTTP " + std::to_string(a.status) + ")" : "no. " + WhyNot(a);
}

// A site script's own message ("@@...@@"), or the start of a reply that is none.
std::string Said(const std::string& text) {
  const auto message = ReplyField(text, 1);
  // Field 1 counts as a message only when a further "@@" closes it; "@@Bad password@@" gives
  // "\"Bad password\"", cut to 200 characters.
  if (message && ReplyField(text, 2)) return "\"" + std::string(*message).substr(0, 200) + "\"";
  // Otherwise the first 80 characters after trimming, with line breaks and tabs turned to spaces;
  // "..." is added when the untrimmed text is longer than 80, and an empty start reads as nothing.
  std::string start(TrimWhitespace(text).substr(0, 80));
  std::replace_if(start.begin(), start.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return start.empty() ? "nothing" : "\"" + start + (text.size() > 80 ? "...\"" : "\"");
}

// Both answers tell of the same trouble (a set-up problem answers every request alike).
bool SameRefusal(const SiteAnswer& x, const SiteAnswer& y) {
  // Unusable answers never count as the same refusal, even when both failed in the same way.
  if (!Usable(x) || !Usable(y)) return false;
  const std::string message = ScriptRefusal(x.text);
  // Either the same script refusal message, or the same non-empty set-up trouble worked out from
  // status and text.
  if (!message.empty() && message == ScriptRefusal(y.text)) return true;
  const std::string trouble = SetUpTrouble(x.status, x.text);
  return !trouble.empty() && trouble == SetUpTrouble(y.status, y.text);
}

}  // namespace

SiteReadiness JudgeSite(const SiteCheckAnswers& a) {
  SiteReadiness r;
  auto line = [&](std::string label, std::string text) { r.lines.emplace_back(std::move(label), std::move(text)); };
  line("Site script", a.scriptAddress);
  line("Reached", Reached(a.check));
  const bool reached = Usable(a.check);
  bool setUp = false;
  std::string trouble;  // what the installed script says is wrong
  if (reached) {
    // Set up only with a 2xx status and a check reply that says ready; trouble is worked out
    // either way because the verdict uses it.
    const bool ok = a.check.status >= 200 && a.check.status < 300;
    const CheckReply check = ParseCheckReply(a.check.text);
    trouble = SetUpTrouble(a.check.status, a.check.text);
    setUp = ok && check.SiteReady;
    if (setUp) {
      line("Set up", "yes, the site script answered the check");
      line("Link texts", check.LinkTextEditable ? "may be changed" : "may not be changed (flag 1 is N)");
      line("Password e-mail", check.PasswordEmailAllowed ? "a forgotten password may be e-mailed to the owner"
                                                         : "not offered (flag 2 is N)");
      line("Pages", check.EditableByDefault ? "editable unless marked <meta name=\"pqedit\" content=\"n\">"
                                            : "only those marked <meta name=\"pqedit\" content=\"y\"> (flag 3 is N)");
      // A reply with no "writable" fact is reported as an older script's.
      const auto writable = CheckFact(check, "writable");
      line("Folders", writable ? "the site script made and removed a probe file in each of: " + *writable
                               : "not tested (this site script is older and does not test them)");
    } else if (!trouble.empty()) {
      // A described trouble comes before the bare status; only without one does a non-2xx status
      // mean there is no script.
      line("Set up", "no. " + trouble);
    } else if (!ok) {
      line("Set up", "no. The site has no site script at /pagequill/ (HTTP " + std::to_string(a.check.status) + ")");
    } else {
      line("Set up", "no. The answer to the check is not a site script's: " + Said(a.check.text));
    }
  }
  bool keyIssued = false;
  if (a.passKey) {
    const SiteAnswer& k = *a.passKey;
    // Issued only when the reply parses as a 16-bit key; the branches below pick one reason in
    // order, so a script source reply is reported as such even under a 5xx status.
    keyIssued = Usable(k) && ParsePassKeyReply(k.text).ok;
    if (keyIssued)
      line("Pass key", "issued");
    else if (!Usable(k))
      line("Pass key", "not issued. " + WhyNot(k));
    else if (IsScriptSource(k.text))
      line("Pass key", "not issued: the answer is the site script's source, not run");
    else if (SameRefusal(k, a.check))
      line("Pass key", "not issued: the site script gives the same answer as to the check");
    else if (k.status >= 500)
      line("Pass key", "not issued: the site script failed (HTTP " + std::to_string(k.status) + ")" +
                           (ScriptRefusal(k.text).empty() ? "" : ": " + Said(k.text)));
    else if (!ScriptRefusal(k.text).empty())
      line("Pass key", "not issued. The site script says: " + Said(k.text));
    else
      line("Pass key", "not issued. The answer is not a site script's: " + Said(k.text));
  }
  if (a.version) {
    const SiteAnswer& v = *a.version;
    const auto name = ReplyField(v.text, 2);
    // Shown only when the reply starts with "@@ok@@" and field 2 is non-empty, cut to 80
    // characters; for "@@ok@@2.1@@" the line reads "2.1".
    if (Usable(v) && v.text.rfind("@@ok@@", 0) == 0 && name && !name->empty())
      line("Version", std::string(name->substr(0, 80)));
    else if (Usable(v) && IsScriptSource(v.text))
      line("Version", "not known: the site script was not run");
    else if (SameRefusal(v, a.check))
      line("Version", "not known: the site script gives the same answer as to the check");
    else if (Usable(v) && v.status >= 500)
      line("Version", "not known: the site script failed (HTTP " + std::to_string(v.status) + ")");
    else
      line("Version", "not known (the site script does not say: an older version, or not Pagequill's)");
  }
  bool passwordRight = true;
  if (a.verify) {
    const SiteAnswer& v = *a.verify;
    // "@@ok@@" anywhere in the reply counts as right; the parsed message is only used to recognise
    // a script that does not know the request.
    const PublishReply reply = ParsePublishReply(v.text);
    if (!Usable(v)) {
      passwordRight = false;
      line("Password", "not checked. " + WhyNot(v));
    } else if (v.text.find("@@ok@@") != std::string::npos) {
      line("Password", "right");
    } else if (reply.Message == "Unknown request" || reply.Message == "Incomplete request") {
      // passwordRight stays true here, so an older script does not block the verdict.
      line("Password", "not checked: this site script does not know the verify request (an older version)");
    } else {
      passwordRight = false;
      line("Password", "refused: " + Said(v.text));
    }
  }
  r.ready = reached && setUp && keyIssued && passwordRight;
  // The verdict names the first condition that failed: not reached, then the set-up cases (script
  // source, failure, reported trouble, none of these), then the pass key, and last the password.
  if (r.ready)
    r.verdict = "Ready to publish.";
  else if (!reached)
    r.verdict = "Not ready to publish: the site script could not be reached.";
  else if (!setUp && IsScriptSource(a.check.text))
    r.verdict = "Not ready to publish: the web server does not run the site script (PHP is not enabled for /pagequill/).";
  else if (!setUp && (a.check.status >= 500 || trouble.rfind("The site script at /pagequill/ exists but failed", 0) == 0))
    r.verdict = "Not ready to publish: the site script fails.";
  else if (!setUp && !trouble.empty())
    r.verdict = "Not ready to publish: the site script reports a problem with its set-up (see above).";
  else if (!setUp)
    r.verdict = "Not ready to publish: the site is not set up for Pagequill.";
  else if (!keyIssued)
    r.verdict = "Not ready to publish: the site script hands out no pass key.";
  else
    r.verdict = "Not ready to publish: the password was refused.";
  return r;
}

std::string FormatReadiness(const SiteReadiness& readiness) {
  std::size_t width = 0;
  // The widest label sets the column: with "Reached" (7) and "Site script" (11), "Reached:" is
  // followed by 6 spaces and "Site script:" by 2.
  for (const auto& [label, text] : readiness.lines) width = std::max(width, label.size());
  std::string out;
  for (const auto& [label, text] : readiness.lines)
    out += label + ":" + std::string(width + 2 - label.size(), ' ') + text + "\n";
  // The verdict ends the text on a line of its own, without padding.
  return out + readiness.verdict + "\n";
}

}  // namespace pq
