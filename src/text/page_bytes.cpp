/*
 * Builds the bytes a page is published as. Wide-encoded pages are refused first. For the others,
 * each edit's text offsets are mapped to byte offsets in the page body through ByteOffsetsOf, each
 * edit's text is encoded for the posting charset, and it is spliced between runs of the page's own
 * bytes. UnwritableReason runs the same charset checks up front, probing the encoder with an empty
 * string.
 */
#include "text/page_bytes.h"

#include "text/page_encoding.h"

namespace pq {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kNulTyped =
    "The changed text holds a NUL character, which no page can hold, so nothing was published.";

PageBytes Refused(std::string message) { return {false, {}, std::move(message)}; }

}  // namespace

std::string UnwritableReason(const SourcePage& source) {
  const std::string charset = CanonicalCharset(source.charset);
  std::string wide = WideEncodingOf(source.bytes);
  if (wide.empty() && IsUtf16Charset(charset)) wide = "UTF-16";
  if (!wide.empty()) return "it is stored in " + wide;
  if (!EncodeText("", PostingCharset(charset, source.bytes))) return "it is stored in the character set \"" + charset + "\"";
  return "";
}

PageBytes PublishableBytes(const SourcePage& source, const std::vector<TextEdit>& edits) {
  const std::string_view bytes = source.bytes, text = source.text;
  const std::string charset = CanonicalCharset(source.charset);
  std::string wide = WideEncodingOf(bytes);
  if (wide.empty() && IsUtf16Charset(charset)) wide = "UTF-16";
  if (!wide.empty())
    return Refused("The page is stored in " + wide +
                   ", which Pagequill cannot write back without changing every byte of it. "
                   "Ask your website designer to save the page as UTF-8.");
  // NUL bytes of a page in a byte-oriented set are its own: the splice leaves them as they are.
  const std::string target = PostingCharset(charset, bytes);
  // The text may or may not begin with the byte-order mark the bytes begin with.
  const bool textLacksBom = charset == "utf-8" && bytes.substr(0, 3) == kUtf8Bom &&
                            text.substr(0, 3) != kUtf8Bom;
  // For a UTF-8 page whose bytes start with a BOM that the text lacks, offsets are measured from
  // byte 3, and the three BOM bytes are copied into the result first.
  const std::size_t bom = textLacksBom ? kUtf8Bom.size() : 0;
  const std::string_view body = bytes.substr(bom);

  std::vector<std::size_t> positions;
  positions.reserve(edits.size() * 2);
  // Edits must be ascending and must not overlap: floor is the previous edit's end, so [5,8) after
  // [2,5) is accepted, but [4,6) after it is refused.
  std::size_t floor = 0;
  for (const auto& e : edits) {
    if (e.from < floor || e.to < e.from || e.to > text.size())
      return Refused("Pagequill could not find the changed text exactly in the page, so nothing "
                     "was published.");
    positions.insert(positions.end(), {e.from, e.to});
    floor = e.to;
  }
  // Each edit gives a pair (from, to), so its byte offsets are at 2*i and 2*i+1.
  const auto offsets = ByteOffsetsOf(body, charset, text, positions);
  if (!offsets)
    return Refused("The page's bytes do not read as the text Pagequill was given (it may have "
                   "changed while it was being read), so nothing was published.");
  PageBytes r{true, std::string(bytes.substr(0, bom)), {}};
  r.bytes.reserve(bytes.size() + 64);
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // Checked during the splice, so a NUL in a later edit discards everything already written.
    if (edits[i].text.find('\0') != std::string::npos) return Refused(kNulTyped);
    const auto written = EncodeTextReadingBack(edits[i].text, target, charset);
    if (!written)
      return Refused("The page is stored in the character set \"" + charset +
                     "\", which Pagequill cannot write.");
    // The page's own bytes between the previous edit's end and this edit's start.
    r.bytes.append(body.substr(cursor, (*offsets)[2 * i] - cursor));
    r.bytes += *written;
    cursor = (*offsets)[2 * i + 1];
  }
  r.bytes.append(body.substr(cursor));
  return r;
}

}  // namespace pq
