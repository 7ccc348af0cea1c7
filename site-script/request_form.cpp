/*
 * Applies the request field rules shared by the site scripts. FieldNames counts the names and
 * refuses repeats, and ParseQuery splits a query string into decoded fields, passing each name
 * through it. IsFormMediaType checks a post's Content-Type, while KindOfPost and CheckPostForm
 * decide what a post asks for and whether every field it needs is there. Refusals are constant
 * strings, and an empty string means the fields passed.
 */
#include "site-script/request_form.h"

#include <algorithm>

namespace pq::site {

const char* FieldNames::Add(const std::string& name) {
  // The count is checked before repeats, so a seventeenth name is refused as too many even when it
  // repeats an earlier one.
  if (names_.size() >= kMaxFields) return refusal::kTooManyFields;
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) return refusal::kTwice;
  names_.push_back(name);
  return "";
}

const char* ParseQuery(std::string_view query, std::vector<FormField>& fields) {
  FieldNames names;
  std::size_t start = 0;
  // `<=` lets the text after the last '&' be read. Empty pieces such as those in "a=1&&b=2" or
  // after a trailing '&' are skipped.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const std::string_view rawName = pair.substr(0, eq);
    // The length limit applies to the name as sent, before percent escapes shrink it.
    if (rawName.size() > kMaxFieldName) return refusal::kLongName;
    auto name = PercentDecode(rawName, true);
    if (!name) return refusal::kBadEscape;
    if (const char* problem = names.Add(*name); *problem) return problem;
    // A piece without '=' gives an empty value ("flag" becomes flag = ""). The name is checked
    // before the value is decoded, so "a=1&a=%zz" is refused as a repeated field.
    auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                              : PercentDecode(pair.substr(eq + 1), true);
    if (!value) return refusal::kBadEscape;
    fields.push_back({std::move(*name), std::move(*value)});
  }
  return "";
}

bool IsFormMediaType(std::string_view contentType) {
  // Parameters after ';' and surrounding spaces or tabs are ignored, and ASCII upper case is
  // lowered before comparing: " Application/X-WWW-Form-Urlencoded; charset=utf-8" matches.
  std::string_view type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  return type.size() == kForm.size() &&
         std::equal(type.begin(), type.end(), kForm.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
         });
}

const std::string* FindField(const std::vector<FormField>& fields, std::string_view name) {
  for (const auto& f : fields) {
    if (f.name == name) return &f.value;
  }
  return nullptr;
}

// A "type" field decides alone: only type=verify without an action is Verify. Without type, a
// missing action means Publish.
PostKind KindOfPost(const std::vector<FormField>& fields) {
  const std::string* type = FindField(fields, "type");
  const std::string* action = FindField(fields, "action");
  if (type) return *type == "verify" && !action ? PostKind::Verify : PostKind::Unknown;
  if (!action) return PostKind::Publish;
  if (*action == "revisions") return PostKind::Revisions;
  if (*action == "restore") return PostKind::Restore;
  if (*action == "fetch") return PostKind::Fetch;
  return PostKind::Unknown;
}

// Every known kind needs passkey and hash. Replies are wrapped in "@@" markers.
std::string CheckPostForm(const std::vector<FormField>& fields) {
  std::vector<std::string_view> needed = {"passkey", "hash"};
  switch (KindOfPost(fields)) {
    case PostKind::Unknown:
      return std::string("@@") + refusal::kUnknown + "@@";
    case PostKind::Verify:
      break;
    case PostKind::Publish:
      needed.insert(needed.end(), {"file", "html"});
      break;
    case PostKind::Revisions:
      needed.push_back("file");
      break;
    case PostKind::Restore:
    case PostKind::Fetch:
      needed.insert(needed.end(), {"file", "revision"});
      break;
  }
  for (const auto name : needed) {
    if (!FindField(fields, name)) return std::string("@@") + refusal::kIncomplete + "@@";
  }
  return "";
}

}  // namespace pq::site
