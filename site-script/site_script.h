#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "site-script/pass_keys.h"
#include "site-script/password_mail.h"
#include "site-script/password_throttle.h"
#include "site-script/request_form.h"
#include "site-script/site_options.h"
#include "site-script/url_decoding.h"

namespace pq::site {

// The answers of the site script under "/pagequill/", apart from HTTP. Every reply is
// "@@" + word or message + "@@" (the check reply carries its three flags after
// "@@ok@@"); nothing else is ever sent back. Thread-safe.
class SiteScript {
 public:
  explicit SiteScript(const SiteOptions& options);

  std::string Check() const;
  std::string PassKey(const std::string& requester = "");
  // host: the site's name as the request gave it, for the message; requester: its address.
  std::string Email(const std::string& host, const std::string& requester);
  // A GET request by its type; params holds the query (a verify's pass key and hash).
  std::string Answer(const std::string& type, const std::string& host,
                     const std::string& requester,
                     const std::vector<FormField>& params = {});
  // type=verify: a pass key and hash checked like a publication's, nothing written.
  std::string Verify(const std::string* passkey, const std::string* hash,
                     const std::string& requester);
  // Whether a pass key and hash would be let in now: "" when they would, else the reply they
  // would get. Changes nothing (no key is used, no wrong password counted). A server reading a
  // post as it arrives asks this as soon as both fields are in, and keeps the page only then.
  std::string Peek(const std::string& passkey, const std::string& hash,
                   const std::string& requester);
  // Throttling, the pass key (used up) and the hash: "" when the post may go on, else the reply.
  std::string Authenticate(const std::string& passkey, const std::string& hash,
                           const std::string& requester);
  // A whole post (a publication, type=verify, or action=revisions / restore / fetch): its form
  // (CheckPostForm), then Authenticate, then what it asks for. peekRefusal: what Peek said
  // while the post was read ("" when it was let in or not looked at); a post not let in then
  // was not kept whole, so it is refused even if the key and hash would pass by now.
  std::string AnswerPost(const std::vector<FormField>& fields, const std::string& requester,
                         const std::string& peekRefusal = "");

  static std::string Reply(const std::string& text) { return "@@" + text + "@@"; }
  static constexpr const char* kConflict =
      "@@Conflict@@The page was changed on the website since it was opened@@";

 private:
  // What an authenticated post asks for.
  std::string Act(const std::vector<FormField>& fields, const std::string& requester);
  std::string StorePage(const std::vector<FormField>& fields, const std::string& requester);
  std::string Revisions(const std::vector<FormField>& fields, const std::string& requester);

  SiteOptions options_;
  std::filesystem::path root_;
  PassKeyStore keys_;
  PasswordThrottle throttle_;
  PasswordMailer mailer_;
  std::mutex authMutex_;   // one password check at a time, so the throttle sees each outcome
  std::mutex writeMutex_;  // one page write (and its backup) at a time
};

// Equal strings compared without an early exit, so timing tells nothing about the hash.
bool ConstantTimeEquals(const std::string& a, const std::string& b);

}  // namespace pq::site
