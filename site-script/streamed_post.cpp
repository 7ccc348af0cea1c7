/*
 * Takes a form post's fields as they stream in and limits what is kept before the pass key is
 * checked. UrlEncodedStream decodes url-encoded pieces of any size into BeginField and Append
 * calls on a StreamedPost. Until complete "passkey" and "hash" fields are both in, names and value
 * bytes together are capped at preAuthBytes; then peek_ is called once. A refusal drops the
 * fields, and every later call returns false, which the stream passes back so reading stops.
 */
#include "site-script/streamed_post.h"

#include <algorithm>

namespace pq::site {

StreamedPost::StreamedPost(Limits limits, Peek peek) : limits_(limits), peek_(std::move(peek)) {}

// The reply is always wrapped in "@@", so refusal_ is non-empty afterwards and every later call
// fails early.
bool StreamedPost::Refuse(std::string reply, bool malformed) {
  refusal_ = std::move(reply);
  malformed_ = malformed;
  fields_.clear();
  fields_.shrink_to_fit();
  return false;
}

// Called only when a field begins or the body ends, so both values it reads are complete.
void StreamedPost::Look() {
  if (peeked_ || !refusal_.empty()) return;
  const std::string* passkey = FindField(fields_, "passkey");
  const std::string* hash = FindField(fields_, "hash");
  if (!passkey || !hash) return;
  peeked_ = true;
  peekRefusal_ = peek_(*passkey, *hash);
}

bool StreamedPost::BeginField(std::string name) {
  // Every field before this one is complete.
  Look();
  if (!refusal_.empty()) return false;
  if (const char* problem = names_.Add(name); *problem) {
    return Refuse("@@" + std::string(problem) + "@@", true);
  }
  // With preAuthBytes 65536, 60000 value bytes followed by a 6000-byte name bring kept_ to 66000
  // and refuse.
  if (!peeked_ && (kept_ += name.size()) > limits_.preAuthBytes) {
    return Refuse(std::string("@@") + refusal::kKeyFirst + "@@", false);
  }
  fields_.push_back({std::move(name), ""});
  return true;
}

bool StreamedPost::Append(std::string_view bytes) {
  if (!refusal_.empty()) return false;
  // Value bytes with no field begun yet.
  if (fields_.empty()) return Refuse(std::string("@@") + refusal::kBadEscape + "@@", true);
  std::string& value = fields_.back().value;
  if (!peeked_) {
    if ((kept_ += bytes.size()) > limits_.preAuthBytes) {
      return Refuse(std::string("@@") + refusal::kKeyFirst + "@@", false);
    }
  } else if (!peekRefusal_.empty()) {
    // Not let in: only enough of each field to tell which request it was.
    bytes = bytes.substr(0, limits_.keptWhenRefused - std::min(value.size(), limits_.keptWhenRefused));
  }
  // With keptWhenRefused 100 and 80 bytes kept, at most 20 more are appended; at 100 the piece is
  // cut to nothing, yet true lets reading go on.
  value.append(bytes);
  return true;
}

void StreamedPost::Finish() { Look(); }

bool UrlEncodedStream::Malformed(const char* why) {
  problem_ = std::string("@@") + why + "@@";
  return false;
}

// Length is checked before decoding; a failure sets only problem_.
bool UrlEncodedStream::EndName() {
  if (name_.size() > kMaxFieldName) return Malformed(refusal::kLongName);
  auto name = PercentDecode(name_, true);
  if (!name) return Malformed(refusal::kBadEscape);
  name_.clear();
  return post_.BeginField(std::move(*name));
}

namespace {
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// inValue_, name_ and carry_ last across pieces; value is flushed at each pair end, every 64 KiB
// and at the piece's end.
bool UrlEncodedStream::Feed(std::string_view bytes) {
  std::string value;  // decoded bytes of the current value from this piece
  auto flushValue = [&] {
    if (value.empty()) return true;
    const bool ok = post_.Append(value);
    value.clear();
    return ok;
  };
  auto endPair = [&]() -> bool {
    if (!carry_.empty()) return Malformed(refusal::kBadEscape);
    if (!inValue_) {
      // A name without "=": a field with an empty value, unless nothing at all ("&&").
      return name_.empty() || EndName();
    }
    inValue_ = false;
    return flushValue();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (!inValue_) {
      if (c == '&') {
        if (!endPair()) return false;
      } else if (c == '=') {
        inValue_ = true;
        if (!EndName()) return false;
      } else {
        name_ += c;
        if (name_.size() > kMaxFieldName) return Malformed(refusal::kLongName);
      }
      continue;
    }
    // An escape split across pieces, "%4" then "1", waits in carry_ until "%41" decodes to 'A'.
    if (!carry_.empty() || c == '%') {
      carry_ += c;
      if (carry_.size() < 3) continue;
      const int high = Hex(carry_[1]);
      const int low = Hex(carry_[2]);
      if (high < 0 || low < 0) return Malformed(refusal::kBadEscape);
      value += static_cast<char>(high * 16 + low);
      carry_.clear();
    } else if (c == '&') {
      if (!endPair()) return false;
    } else {
      value += c == '+' ? ' ' : c;
    }
    if (value.size() >= 64 * 1024 && !flushValue()) return false;
  }
  return flushValue();
}

// A trailing name without "=" becomes a field with an empty value.
bool UrlEncodedStream::End() {
  if (!carry_.empty()) return Malformed(refusal::kBadEscape);
  if (!inValue_ && !name_.empty()) return EndName();
  return true;
}

}  // namespace pq::site
