#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "site-script/request_form.h"
#include "site-script/url_decoding.h"

namespace pq::site {

// A post's fields as they arrive, so that nobody without the password can make the server
// hold a large body: the pass key and hash come first, and as soon as both are in they are
// looked at (peek, which changes nothing). Until then at most preAuthBytes are kept. A post
// they would not let in is still read to its end, keeping only the first keptWhenRefused bytes
// of each field, so that its answer follows the same order of checks as any other post's (a
// missing field first, then the pass key and password).
class StreamedPost {
 public:
  struct Limits {
    std::size_t preAuthBytes = 64 * 1024;
    std::size_t keptWhenRefused = 1024;
  };
  // Returns "" when the post would be let in, else the reply it would get.
  using Peek = std::function<std::string(const std::string& passkey, const std::string& hash)>;

  StreamedPost(Limits limits, Peek peek);

  // The fields of a form, in order: Begin a field, Append its (decoded) bytes, and so on.
  // False: stop reading the body (the reply is refusal()).
  bool BeginField(std::string name);
  bool Append(std::string_view bytes);
  // The body has ended: the pass key and hash are looked at if they have not been yet.
  void Finish();

  // The refusal of the form itself (a field twice, too many, the pass key too late), or "".
  const std::string& refusal() const { return refusal_; }
  // Whether that refusal is for a malformed request (400) rather than an incomplete one.
  bool malformed() const { return malformed_; }
  // What the peek said: "" (let in, or not looked at: no pass key and hash) or its reply.
  const std::string& peekRefusal() const { return peekRefusal_; }
  bool peeked() const { return peeked_; }
  std::vector<FormField>& fields() { return fields_; }

 private:
  bool Refuse(std::string reply, bool malformed);
  void Look();

  Limits limits_;
  Peek peek_;
  std::vector<FormField> fields_;
  FieldNames names_;
  std::size_t kept_ = 0;
  bool peeked_ = false;
  std::string peekRefusal_;
  std::string refusal_;
  bool malformed_ = false;
};

// An application/x-www-form-urlencoded body fed in pieces of any size, passed on to a
// StreamedPost field by field; the same decoding as ParseQuery.
class UrlEncodedStream {
 public:
  explicit UrlEncodedStream(StreamedPost& post) : post_(post) {}
  // False: stop reading (malformed, or the post stopped).
  bool Feed(std::string_view bytes);
  bool End();
  bool malformed() const { return !problem_.empty(); }
  // The reply for a malformed body ("@@Bad request - ...@@"), or "".
  const std::string& problem() const { return problem_; }

 private:
  bool Malformed(const char* why);
  bool EndName();

  StreamedPost& post_;
  bool inValue_ = false;
  std::string name_;
  std::string carry_;  // an escape cut in two by the pieces
  std::string problem_;
};

}  // namespace pq::site
