/*
 * Carries the user's span edits across a reload of the page. CarriedEdits records, for each
 * changed span, its kind, its text in the page's source, and which of the spans sharing that kind
 * and source text it was. PlanReapply looks for each edit in the freshly loaded document with the
 * same FullPath marker and places it only where exactly as many matching spans exist, taking the
 * one at the same ordinal; the rest are listed as left. Source text comes from the last stored
 * publication when there is one, otherwise from the document's own source. EditsAsText joins the
 * plain text of edits.
 */
#include "publishing/reapply_edits.h"

#include <map>

#include "pageprep/markers.h"
#include "text/utf8.h"
#include "publishing/publishable_page.h"

namespace pq {

namespace {

std::string SourceTextOf(const PublishDocument& doc, const SpanPlace& place) {
  const std::string& source = doc.page.source.text;
  // An out-of-range or reversed place yields "" instead of letting substr throw.
  if (place.sourceEnd > source.size() || place.sourceBegin > place.sourceEnd) return {};
  return source.substr(place.sourceBegin, place.sourceEnd - place.sourceBegin);
}

// The spans with their places in the source; where those cannot be found, the spans alone:
// their source text then reads as "", so their edits are left to the user, never dropped.
SpanLayout SpansOf(const PublishDocument& doc) {
  if (auto placed = SourceLayoutOf(doc.page)) return std::move(*placed);
  return LayoutOf(doc.page.edit).layout;
}

// What a span's HTML reads as: tags dropped, line breaks kept, the common references read.
std::string HtmlAsText(const std::string& html) {
  std::string out;
  // Example: "a<BR>b&amp;c&#x41;" reads as "a", a line break, "b&cA".
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const auto close = html.find('>', i);
      // An unclosed '<' ends the text there, and the rest is dropped.
      if (close == std::string::npos) break;
      std::string tag = html.substr(i + 1, close - i - 1);
      for (auto& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (tag.rfind("br", 0) == 0 || tag == "/p" || tag == "/div") out += '\n';
      i = close + 1;
    } else if (html[i] == '&') {
      static const std::pair<const char*, const char*> kNamed[] = {
          {"&nbsp;", " "}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
      bool done = false;
      for (const auto& [name, value] : kNamed)
        if (html.compare(i, std::char_traits<char>::length(name), name) == 0) {
          out += value;
          i += std::char_traits<char>::length(name);
          done = true;
          break;
        }
      if (!done && html.compare(i, 2, "&#") == 0) {
        const auto semi = html.find(';', i);
        // A numeric reference spanning more than ten characters from '&' to ';' is kept as
        // written.
        if (semi != std::string::npos && semi - i <= 10) {
          const bool hex = i + 2 < semi && (html[i + 2] == 'x' || html[i + 2] == 'X');
          try {
            const unsigned long cp = std::stoul(html.substr(i + (hex ? 3 : 2), semi - i - (hex ? 3 : 2)),
                                                nullptr, hex ? 16 : 10);
            // Zero, values past U+10FFFF and surrogates stay literal text, as does a malformed
            // number, whose stoul exception is caught below.
            if (cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
              AppendUtf8(out, static_cast<char32_t>(cp));
              i = semi + 1;
              done = true;
            }
          } catch (...) {
          }
        }
      }
      // An '&' that starts no reference read here is copied as it stands.
      if (!done) out += html[i++];
    } else {
      out += html[i++];
    }
  }
  return out;
}

}  // namespace

std::vector<CarriedEdit> CarriedEdits(const std::vector<PublishDocument>& documents,
                                      const EarlierPublications* earlier) {
  std::vector<CarriedEdit> out;
  for (const PublishDocument& doc : documents) {
    // Unreadable documents carry no edits.
    if (!doc.readable) continue;
    const std::string address = GetMarker(doc.page.edit.html, "FullPath");
    const PublishedVersion* published = nullptr;
    if (earlier)
      if (const auto it = earlier->find(address); it != earlier->end() && it->second.stored)
        published = &*it->second.stored;
    // Changes are measured against the last stored publication when there is one, since the
    // website holds its bytes; otherwise against the spans right after activation.
    const SpanSnapshot* recorded =
        published ? &published->spans : doc.recorded ? &*doc.recorded : nullptr;
    const ChangedSpans changed(doc.live, recorded);
    // A document is skipped as unchanged only when there was something to compare it with.
    if (!changed.Any() && recorded) continue;
    const SpanLayout layout = SpansOf(doc);
    // A span's source text in the page the website holds.
    const auto sourceOf = [&](const SpanPlace& place) {
      // The stored publication's own span text wins, as the page's source may no longer be what
      // the website holds.
      if (published)
        if (const auto it = published->spanSources.find(place.Id()); it != published->spanSources.end())
          return it->second;
      return SourceTextOf(doc, place);
    };
    // total counts the spans per kind and source text, and seen gives each its ordinal among them:
    // three paragraph spans with equal source text get ordinals 0, 1 and 2, each with sameText 3.
    std::map<std::pair<SpanKind, std::string>, int> seen, total;
    for (const SpanPlace& place : layout.spans) ++total[{place.kind, sourceOf(place)}];
    for (const SpanPlace& place : layout.spans) {
      const std::string source = sourceOf(place);
      const int ordinal = seen[{place.kind, source}]++;
      // Every span was counted above, changed or not, so an ordinal matches the same span's place
      // in the reloaded page.
      const auto html = changed.InnerHTML(place.Id());
      if (!html) continue;
      CarriedEdit e;
      e.document = address;
      e.id = place.Id();
      e.kind = place.kind;
      e.sourceText = source;
      e.ordinal = ordinal;
      e.sameText = total[{place.kind, source}];
      e.html = *html;
      e.text = HtmlAsText(*html);
      out.push_back(std::move(e));
    }
  }
  return out;
}

ReapplyPlan PlanReapply(const std::vector<CarriedEdit>& edits,
                        const std::vector<PublishDocument>& fresh) {
  ReapplyPlan plan;
  for (std::size_t e = 0; e < edits.size(); ++e) {
    const CarriedEdit& edit = edits[e];
    bool placed = false;
    // The first document of the edit's address where the span is found takes it.
    for (std::size_t d = 0; d < fresh.size() && !placed; ++d) {
      const PublishDocument& doc = fresh[d];
      if (!doc.readable || GetMarker(doc.page.edit.html, "FullPath") != edit.document) continue;
      const SpanLayout layout = SpansOf(doc);
      std::vector<const SpanPlace*> candidates;
      for (const SpanPlace& place : layout.spans)
        if (place.kind == edit.kind && SourceTextOf(doc, place) == edit.sourceText)
          candidates.push_back(&place);
      // The same text as many times as before: the same one of them. Otherwise the spans cannot
      // be told apart, and the edit is left to the user.
      const SpanPlace* target = static_cast<int>(candidates.size()) == edit.sameText
                                    ? candidates[static_cast<std::size_t>(edit.ordinal)]
                                    : nullptr;
      if (target) {
        // The change names the edit and the fresh document by their indexes, with the span's id in
        // the fresh document.
        plan.changes.push_back({e, d, target->Id(), edit.html});
        placed = true;
      }
    }
    // Edits with no readable document of their address, or no span told apart there, are left.
    if (!placed) plan.left.push_back(edit);
  }
  return plan;
}

std::string EditsAsText(const std::vector<CarriedEdit>& edits) {
  std::string out;
  for (const CarriedEdit& e : edits) {
    // Edits are separated by one blank line.
    if (!out.empty()) out += "\n\n";
    out += e.text;
  }
  return out;
}

}  // namespace pq
