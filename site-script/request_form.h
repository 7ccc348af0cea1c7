#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "site-script/url_decoding.h"

namespace pq::site {

// The rules every request's fields follow, the same in both site scripts (site-script/README.md
// lists them in the order they are checked). Each refusal has a message of its own.
namespace refusal {
inline constexpr const char* kBadEscape = "Bad request - a malformed percent escape";
inline constexpr const char* kLongName = "Bad request - a field name is too long";
inline constexpr const char* kTwice = "Bad request - a field is given twice";
inline constexpr const char* kTooManyFields = "Bad request - too many fields";
inline constexpr const char* kMediaType =
    "Bad request - the body must be application/x-www-form-urlencoded";
inline constexpr const char* kMethod = "Method not allowed";
inline constexpr const char* kAddressTooLong = "Address too long";
inline constexpr const char* kUnknown = "Unknown request";
inline constexpr const char* kIncomplete = "Incomplete request";
inline constexpr const char* kKeyFirst = "Incomplete request - the pass key and hash must come first";
inline constexpr const char* kTooLarge = "Page too large";
inline constexpr const char* kDamaged =
    "The page did not arrive whole (its MD5 is not the htmlmd5 sent with it) - nothing was stored";
}  // namespace refusal

inline constexpr std::size_t kMaxFields = 16;
inline constexpr std::size_t kMaxFieldName = 1024;  // bytes as sent, before decoding
inline constexpr std::size_t kMaxTarget = 8192;     // bytes of the request's address

// Fields as a form gives them, in order: "" while they follow the rules (at most kMaxFields,
// no name twice), else the refusal. Call Add for each field's name as it begins.
class FieldNames {
 public:
  const char* Add(const std::string& name);

 private:
  std::vector<std::string> names_;
};

// A query string ("a=1&b=2", without the "?"), decoded strictly; "" or the refusal.
const char* ParseQuery(std::string_view query, std::vector<FormField>& fields);

// Whether a post's Content-Type names application/x-www-form-urlencoded (in any case, with or
// without parameters).
bool IsFormMediaType(std::string_view contentType);

// What a post asks for, by its "type" and "action" fields.
enum class PostKind { Publish, Verify, Revisions, Restore, Fetch, Unknown };
PostKind KindOfPost(const std::vector<FormField>& fields);

// "" when the post asks for something known and has every field that needs, else the reply
// ("@@Unknown request@@" or "@@Incomplete request@@"). Checked before the pass key is looked
// at, so a post missing a field never spends a key nor counts as a wrong password.
std::string CheckPostForm(const std::vector<FormField>& fields);

const std::string* FindField(const std::vector<FormField>& fields, std::string_view name);

}  // namespace pq::site
