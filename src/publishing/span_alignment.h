#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pq {

// One run of change in an edited span: a range of the span's source text and the new contents
// of that range as the engine serialises them.
struct SpanChange {
  std::size_t begin = 0;  // in the span's source text
  std::size_t end = 0;
  std::string now;
  bool operator==(const SpanChange&) const = default;
};

// Where `recorded` (the span's contents as the engine serialised them when the page was made
// editable) and `now` (as they are after editing) differ, mapped onto `source` (the same span as
// the page's own text). Source and recorded are walked with the HTML tokenizer, characters,
// character references and tags aligned one to one; recorded and now are compared unit by unit,
// and each separate run of difference is one change, in ascending order. Everything outside the
// changes keeps the page's own text:
// - a character the engine dropped (NUL) or replaced (a control character, an unreadable byte)
//   stands as the source has it;
// - white space the engine rewrote without the user typing or deleting white space there (a
//   space shown as a non-breaking one, the blanks trimmed from the span's ends, collapsed
//   blanks dropped) stands as the source has it.
// nullopt when the span cannot be aligned exactly.
std::optional<std::vector<SpanChange>> AlignSpanChanges(std::string_view source, std::string_view recorded,
                                                        std::string_view now);

}  // namespace pq
