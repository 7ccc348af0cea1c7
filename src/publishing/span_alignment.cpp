#include "publishing/span_alignment.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pageprep/named_references.h"
#include "text/utf8.h"

namespace pq {
namespace {

// One thing the HTML tokenizer reads: a character (written as itself or as a reference), a
// start or end tag, or a comment.
struct Unit {
  enum class Kind { Char, StartTag, EndTag, Comment };
  Kind kind = Kind::Char;
  std::size_t begin = 0, end = 0;
  char32_t cp = 0;    // Char
  std::string name;   // tags, lower case
};

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiAlpha(c) || (c >= '0' && c <= '9'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Numeric references to 0x80-0x9F stand for the windows-1252 characters, as browsers read them.
char32_t NumericReference(char32_t cp) {
  static constexpr char32_t kC1[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  if (cp >= 0x80 && cp <= 0x9F) return kC1[cp - 0x80];
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

// The end of the tag that opens at `at` (just past its ">"), stepping over quoted values.
std::optional<std::size_t> TagEnd(std::string_view t, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at + 1; i < t.size(); ++i) {
    const char c = t[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '>') {
      return i + 1;
    } else if ((c == '"' || c == '\'') && i > 0) {
      std::size_t j = i;
      while (j > at && (t[j - 1] == ' ' || t[j - 1] == '\t' || t[j - 1] == '\n' || t[j - 1] == '\r'))
        --j;
      if (t[j - 1] == '=') quote = c;
    }
  }
  return std::nullopt;
}

// Whether the "&" at `at` (before a letter or digit) may start a named reference: a known name
// and ";", or a name browsers also read without its ";" (those of Latin-1) at its start, where
// whether the rest counts is not worth guessing.
bool IsNamedReference(std::string_view t, std::size_t at) {
  std::size_t end = at + 1;
  while (end < t.size() && IsAsciiAlnum(t[end])) ++end;
  const std::string_view name = t.substr(at + 1, end - at - 1);
  if (end < t.size() && t[end] == ';' && NamedReference(name)) return true;
  for (std::size_t k = 2; k <= name.size() && k <= 8; ++k) {
    const std::string_view prefix = name.substr(0, k);
    const auto cp = NamedReference(prefix);
    if ((cp && *cp <= 0xFF) || prefix == "AMP" || prefix == "LT" || prefix == "GT" || prefix == "QUOT" ||
        prefix == "COPY" || prefix == "REG")
      return true;
  }
  return false;
}

// The units of a span's contents, or nullopt where the reading is not certain (a reference
// that is not complete or not known, a tag or comment without its end). In the engine's
// serialisation (`serialised`) a raw carriage return is the character itself (a page's "&#13;"),
// where in a page's own text the parser reads it as a line end.
std::optional<std::vector<Unit>> Units(std::string_view t, bool serialised) {
  std::vector<Unit> units;
  for (std::size_t i = 0; i < t.size();) {
    Unit u;
    u.begin = i;
    const char c = t[i];
    const char next = i + 1 < t.size() ? t[i + 1] : '\0';
    if (c == '<' && t.substr(i, 4) == "<!--") {
      const std::size_t close = t.find("-->", i + 4);
      if (close == std::string_view::npos) return std::nullopt;
      u.kind = Unit::Kind::Comment;
      u.end = close + 3;
    } else if (c == '<' && (IsAsciiAlpha(next) || next == '!' || next == '?' ||
                            (next == '/' && i + 2 < t.size() && IsAsciiAlpha(t[i + 2])))) {
      const auto end = TagEnd(t, i);
      if (!end) return std::nullopt;
      u.end = *end;
      if (next == '!' || next == '?') {
        u.kind = Unit::Kind::Comment;
      } else {
        u.kind = next == '/' ? Unit::Kind::EndTag : Unit::Kind::StartTag;
        for (std::size_t k = i + (next == '/' ? 2 : 1); k < u.end && IsAsciiAlnum(t[k]); ++k)
          u.name += Lower(t[k]);
      }
    } else if (c == '<' && next == '/') {
      return std::nullopt;  // "</" then no letter: a bogus comment or text, not worth guessing
    } else if (c == '&' && IsAsciiAlnum(next) && !IsNamedReference(t, i)) {
      // No reference: the "&" is itself, as browsers read "&frob;" or "R&D".
      u.cp = '&';
      u.end = i + 1;
    } else if (c == '&' && (next == '#' || IsAsciiAlnum(next))) {
      const std::size_t semi = t.find(';', i);
      if (semi == std::string_view::npos || semi - i > 40) return std::nullopt;
      const std::string_view name = t.substr(i + 1, semi - i - 1);
      if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        char32_t cp = 0;
        for (char d : digits) {
          int v = d >= '0' && d <= '9' ? d - '0'
                  : hex && Lower(d) >= 'a' && Lower(d) <= 'f' ? Lower(d) - 'a' + 10
                                                              : -1;
          if (v < 0) return std::nullopt;
          cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
        }
        u.cp = NumericReference(cp);
      } else {
        const auto cp = NamedReference(name);
        if (!cp) return std::nullopt;
        u.cp = *cp;
      }
      u.end = semi + 1;
    } else if (c == '\r' && !serialised) {
      u.cp = '\n';  // the parser reads CR LF and a lone CR as LF
      u.end = next == '\n' ? i + 2 : i + 1;
    } else {
      std::size_t pos = i;
      u.cp = NextCodePoint(t, pos);
      u.end = pos;
    }
    i = u.end;
    units.push_back(std::move(u));
  }
  return units;
}

// A recorded unit stands for the source's: the same character (a space shown as a non-breaking
// one at a span's edge included), the same tag, or a comment.
bool Same(const Unit& source, const Unit& recorded) {
  if (source.kind != recorded.kind) return false;
  if (source.kind == Unit::Kind::Char)
    return source.cp == recorded.cp || (recorded.cp == 0xA0 && source.cp == ' ');
  return source.name == recorded.name;
}

bool IsBlank(char32_t cp) { return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r'; }
// White space as it renders: collapsible blanks, and the non-breaking space the engine writes
// for one of them.
bool IsSpace(char32_t cp) { return IsBlank(cp) || cp == 0xA0; }
bool IsSpace(const Unit& u) { return u.kind == Unit::Kind::Char && IsSpace(u.cp); }

// A character the engine's reading may show otherwise than the page decoder does: a control
// character, or one that was not readable.
bool MayBeReplaced(char32_t cp) {
  return (cp < 0x20 && !IsBlank(cp)) || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFFFD;
}

// For each recorded unit, where the source unit it stands for begins (and the source's size
// after the last). NULs the engine dropped, and the longer of two runs of unreadable bytes,
// stand between units.
std::optional<std::vector<std::size_t>> PairWithSource(const std::vector<Unit>& source, std::size_t sourceSize,
                                                        const std::vector<Unit>& recorded) {
  std::vector<std::size_t> at;
  at.reserve(recorded.size() + 1);
  const auto isChar = [](const Unit& u, char32_t cp) { return u.kind == Unit::Kind::Char && u.cp == cp; };
  std::size_t i = 0, j = 0;
  const auto pair = [&] {
    at.push_back(source[i].begin);
    ++i, ++j;
  };
  while (i < source.size() || j < recorded.size()) {
    const bool both = i < source.size() && j < recorded.size();
    if (both && Same(source[i], recorded[j])) {
      pair();
    } else if (i < source.size() && isChar(source[i], 0)) {
      if (both && isChar(recorded[j], 0xFFFD)) pair();
      else ++i;  // the parser drops a NUL in text
    } else if (both && source[i].kind == Unit::Kind::Char && recorded[j].kind == Unit::Kind::Char &&
               (MayBeReplaced(source[i].cp) || recorded[j].cp == 0xFFFD)) {
      // Read otherwise, or not shown at all when the next one is the recorded one.
      if (i + 1 < source.size() && Same(source[i + 1], recorded[j]) && !isChar(recorded[j], 0xFFFD)) ++i;
      else pair();
    } else if (i < source.size() && isChar(source[i], 0xFFFD) && i > 0 && isChar(source[i - 1], 0xFFFD)) {
      ++i;
    } else if (j < recorded.size() && isChar(recorded[j], 0xFFFD) && j > 0 && isChar(recorded[j - 1], 0xFFFD)) {
      at.push_back(i < source.size() ? source[i].begin : sourceSize);
      ++j;
    } else {
      return std::nullopt;
    }
  }
  at.push_back(sourceSize);
  return at;
}

enum class Op { Equal, Delete, Insert };
struct Step {
  Op op;
  std::size_t r = 0, n = 0;  // the recorded and now units before the step
};

constexpr std::size_t kWorkBudget = 40'000'000;

// The shortest edit script from a (n units) to b (m units) by Myers' algorithm, with `equal` as
// the units' equality, or past `most` steps the common start and end kept and the middle
// replaced whole.
template <typename Equal>
std::vector<Step> Difference(std::size_t n, std::size_t m, Equal&& equal, std::size_t most) {
  std::size_t head = 0;
  while (head < n && head < m && equal(head, head)) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < m - head && equal(n - 1 - tail, m - 1 - tail)) ++tail;
  const long N = static_cast<long>(n - head - tail), M = static_cast<long>(m - head - tail);
  // Bounded work (time and the trace's memory both grow with the steps): past the bound the
  // middle is one change, deleted and inserted whole.
  const long max = std::min<long>(N + M, static_cast<long>(std::min<std::size_t>(most, kWorkBudget / static_cast<std::size_t>(N + M + 1))));
  // v[d] holds the furthest x of each diagonal k = x - y in -d..d after d steps.
  std::vector<std::vector<long>> trace;
  std::vector<long> v(2 * static_cast<std::size_t>(max) + 3, 0);
  const long offset = max + 1;
  long found = -1;
  for (long d = 0; d <= max && found < 0; ++d) {
    for (long k = -d; k <= d; k += 2) {
      long x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                             : v[offset + k - 1] + 1;
      long y = x - k;
      while (x < N && y < M && equal(head + static_cast<std::size_t>(x), head + static_cast<std::size_t>(y))) ++x, ++y;
      v[offset + k] = x;
      if (x >= N && y >= M) found = d;
    }
    trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
  }
  std::vector<Step> back;
  if (found < 0) {
    trace.clear();
    for (std::size_t y = m - tail; y-- > head;) back.push_back({Op::Insert, n - tail, y});
    for (std::size_t x = n - tail; x-- > head;) back.push_back({Op::Delete, x, head});
  }
  long x = found < 0 ? 0 : N, y = found < 0 ? 0 : M;
  for (long d = found; d > 0; --d) {
    const std::vector<long>& prev = trace[d - 1];  // diagonals -(d-1)..d-1
    const long k = x - y;
    const auto at = [&](long kk) { return prev[kk + d - 1]; };
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const long prevK = down ? k + 1 : k - 1;
    const long prevX = at(prevK), prevY = prevX - prevK;
    while (x > prevX + (down ? 0 : 1) && y > prevY + (down ? 1 : 0)) {
      --x, --y;
      back.push_back({Op::Equal, head + static_cast<std::size_t>(x), head + static_cast<std::size_t>(y)});
    }
    if (down) {
      --y;
      back.push_back({Op::Insert, head + static_cast<std::size_t>(x), head + static_cast<std::size_t>(y)});
    } else {
      --x;
      back.push_back({Op::Delete, head + static_cast<std::size_t>(x), head + static_cast<std::size_t>(y)});
    }
  }
  while (x > 0 && y > 0) {
    --x, --y;
    back.push_back({Op::Equal, head + static_cast<std::size_t>(x), head + static_cast<std::size_t>(y)});
  }
  std::vector<Step> steps;
  steps.reserve(head + back.size() + tail);
  for (std::size_t i = 0; i < head; ++i) steps.push_back({Op::Equal, i, i});
  steps.insert(steps.end(), back.rbegin(), back.rend());
  for (std::size_t i = 0; i < tail; ++i) steps.push_back({Op::Equal, n - tail + i, m - tail + i});
  return steps;
}

// Whether a stretch of white space, recorded[r0, r1) become now[n0, n1), keeps the page's own:
// as many characters as before (a blank shown as a non-breaking space, a run rebalanced beside
// the typing), or fewer that show alike (as many non-breaking spaces, and a blank where there
// was one), or fewer at the span's start or end (trimmed by the engine).
bool WhiteSpaceKept(const std::vector<Unit>& recorded, std::size_t r0, std::size_t r1, const std::vector<Unit>& now,
                    std::size_t n0, std::size_t n1, bool atEdge) {
  const std::size_t before = r1 - r0, after = n1 - n0;
  if (before == after) return true;
  if (after > before) return false;
  if (atEdge) return true;
  const auto look = [](const std::vector<Unit>& u, std::size_t from, std::size_t to) {
    std::size_t nbsp = 0;
    bool blank = false;
    for (std::size_t k = from; k < to; ++k) {
      nbsp += u[k].cp == 0xA0 ? 1 : 0;
      blank |= IsBlank(u[k].cp);
    }
    return std::pair(nbsp, blank);
  };
  return look(recorded, r0, r1) == look(now, n0, n1);
}

}  // namespace

// The source and recorded units are paired, then recorded and now are compared unit by unit; the
// runs of difference, less the white space the engine rewrote, are the changes.
std::optional<std::vector<SpanChange>> AlignSpanChanges(std::string_view source, std::string_view recorded,
                                                        std::string_view now) {
  const auto inSource = Units(source, false);
  const auto inRecorded = Units(recorded, true);
  const auto inNow = Units(now, true);
  if (!inSource || !inRecorded || !inNow) return std::nullopt;
  const auto at = PairWithSource(*inSource, source.size(), *inRecorded);
  if (!at) return std::nullopt;
  const std::vector<Unit>& r = *inRecorded;
  const std::vector<Unit>& n = *inNow;
  const auto text = [](std::string_view t, const Unit& u) { return t.substr(u.begin, u.end - u.begin); };
  // Characters are equal by what they are; tags and comments by their serialisation.
  const auto equal = [&](std::size_t a, std::size_t b) {
    if (r[a].kind != n[b].kind) return false;
    if (r[a].kind == Unit::Kind::Char) return r[a].cp == n[b].cp;
    return text(recorded, r[a]) == text(now, n[b]);
  };
  // The white space at the span's ends is compared on its own, so that blanks trimmed there
  // never pair a character of the span with a typed one.
  const auto edgeSpace = [](const std::vector<Unit>& u) {
    std::size_t lead = 0;
    while (lead < u.size() && IsSpace(u[lead])) ++lead;
    std::size_t trail = 0;
    while (trail < u.size() - lead && IsSpace(u[u.size() - 1 - trail])) ++trail;
    return std::pair(lead, trail);
  };
  const auto [rLead, rTrail] = edgeSpace(r);
  const auto [nLead, nTrail] = edgeSpace(n);
  std::vector<Step> steps;
  const auto compare = [&](std::size_t r0, std::size_t r1, std::size_t n0, std::size_t n1) {
    for (Step s : Difference(r1 - r0, n1 - n0, [&](std::size_t a, std::size_t b) { return equal(r0 + a, n0 + b); }, 1500)) {
      s.r += r0;
      s.n += n0;
      steps.push_back(s);
    }
  };
  compare(0, rLead, 0, nLead);
  compare(rLead, r.size() - rTrail, nLead, n.size() - nTrail);
  compare(r.size() - rTrail, r.size(), n.size() - nTrail, n.size());

  // Each run of difference, with the white space around it, keeps the page's own white space
  // where the engine rewrote it and the user typed or deleted none there (WhiteSpaceKept); the
  // rest is the new contents. A run is widened over white space alike on both sides, so that
  // blanks the engine rebalanced beside the typing count as one stretch.
  std::vector<SpanChange> changes;
  const auto nowAt = [&](std::size_t k) { return k < n.size() ? n[k].begin : now.size(); };
  const auto fromNow = [&](std::size_t r0, std::size_t r1, std::size_t n0, std::size_t n1) {
    // Units alike at either end stay the source's.
    while (r0 < r1 && n0 < n1 && text(recorded, r[r0]) == text(now, n[n0])) ++r0, ++n0;
    while (r0 < r1 && n0 < n1 && text(recorded, r[r1 - 1]) == text(now, n[n1 - 1])) --r1, --n1;
    if (r0 == r1 && n0 == n1) return;
    std::string contents(now.substr(nowAt(n0), nowAt(n1) - nowAt(n0)));
    changes.push_back({(*at)[r0], (*at)[r1], std::move(contents)});
  };
  const auto isEqualSpace = [&](const Step& s) { return s.op == Op::Equal && IsSpace(r[s.r]); };
  for (std::size_t i = 0; i < steps.size();) {
    if (steps[i].op == Op::Equal) {
      ++i;
      continue;
    }
    std::size_t a = i;
    while (a > 0 && isEqualSpace(steps[a - 1])) --a;
    std::size_t b = i;
    while (b < steps.size() && (steps[b].op != Op::Equal || isEqualSpace(steps[b]))) ++b;
    const Step& last = steps[b - 1];
    const std::size_t ra = steps[a].r, na = steps[a].n;
    const std::size_t rb = last.r + (last.op != Op::Insert ? 1 : 0), nb = last.n + (last.op != Op::Delete ? 1 : 0);
    i = b;
    const auto leading = [](const std::vector<Unit>& u, std::size_t from, std::size_t to) {
      std::size_t k = from;
      while (k < to && IsSpace(u[k])) ++k;
      return k - from;
    };
    const auto trailing = [](const std::vector<Unit>& u, std::size_t from, std::size_t to) {
      std::size_t k = to;
      while (k > from && IsSpace(u[k - 1])) --k;
      return to - k;
    };
    const std::size_t rAll = rb - ra, nAll = nb - na;
    std::size_t rl = leading(r, ra, rb), nl = leading(n, na, nb);
    const bool edgeStart = ra == 0 && na == 0, edgeEnd = rb == r.size() && nb == n.size();
    if (rl == rAll && nl == nAll) {  // white space only
      if (!WhiteSpaceKept(r, ra, rb, n, na, nb, edgeStart || edgeEnd)) fromNow(ra, rb, na, nb);
      continue;
    }
    std::size_t rt = rl == rAll ? 0 : trailing(r, ra, rb), nt = nl == nAll ? 0 : trailing(n, na, nb);
    // A side of white space only is split where the other side's words stand: where both
    // stretches then keep the page's own if there is such a place, else where the stretch at
    // the span's end does.
    const auto split = [&](std::size_t all, std::size_t otherLead, std::size_t otherTrail, bool recordedSide) {
      const auto kept = [&](std::size_t lead) {
        return recordedSide ? WhiteSpaceKept(r, ra, ra + lead, n, na, na + otherLead, edgeStart) &&
                                  WhiteSpaceKept(r, ra + lead, rb, n, nb - otherTrail, nb, edgeEnd)
                            : WhiteSpaceKept(r, ra, ra + otherLead, n, na, na + lead, edgeStart) &&
                                  WhiteSpaceKept(r, rb - otherTrail, rb, n, na + lead, nb, edgeEnd);
      };
      const std::size_t leadAlike = std::min(otherLead, all), trailAlike = all - std::min(otherTrail, all);
      for (const std::size_t lead : {leadAlike, trailAlike, std::size_t{0}, all})
        if (kept(lead)) return lead;
      return edgeEnd ? trailAlike : leadAlike;
    };
    if (rl == rAll) rl = split(rAll, nl, nt, true), rt = rAll - rl;
    if (nl == nAll) nl = split(nAll, rl, rt, false), nt = nAll - nl;
    if (!WhiteSpaceKept(r, ra, ra + rl, n, na, na + nl, edgeStart)) fromNow(ra, ra + rl, na, na + nl);
    fromNow(ra + rl, rb - rt, na + nl, nb - nt);
    if (!WhiteSpaceKept(r, rb - rt, rb, n, nb - nt, nb, edgeEnd)) fromNow(rb - rt, rb, nb - nt, nb);
  }
  return changes;
}

}  // namespace pq
