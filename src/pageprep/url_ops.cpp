/*
 * Address helpers for http and https: the site root, a path relative to it, resolving a reference
 * against a page address, and finding which index file a folder address serves. For other schemes
 * SiteRootOf, ResolveReference and FullPathOf return "".
 */
#include "pageprep/url_ops.h"

#include "text/text_util.h"
#include "pageprep/time_stamp.h"

namespace pq {

std::string LastPathSegment(std::string_view url) {
  if (!url.empty() && url.back() == '/') url.remove_suffix(1);
  const auto cut = url.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? url : url.substr(cut + 1));
}

namespace {

// The length of "http://" or "https://" at the start of url; 0 for other schemes.
std::size_t WebSchemeLength(std::string_view url) {
  if (StartsWithNoCase(url, "http://")) return 7;
  if (StartsWithNoCase(url, "https://")) return 8;
  return 0;
}

}  // namespace

std::string SiteRootOf(std::string_view url) {
  const std::size_t scheme = WebSchemeLength(url);
  if (scheme == 0) return "";
  const auto end = url.find_first_of("/?#\\", scheme);
  return std::string(end == std::string_view::npos ? url : url.substr(0, end));
}

std::string RelativePathOf(std::string_view url, std::string_view root) {
  // A url no longer than root gives ""; only "%20" is decoded, and other escapes stay.
  std::string_view rest = url.size() > root.size() ? url.substr(root.size()) : std::string_view();
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return ReplaceAll(rest, "%20", " ");
}

namespace {

// A path with its "." and ".." segments resolved, as a reference's path is merged.
std::string RemoveDotSegments(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    if (path.substr(0, 3) == "../") {
      path.remove_prefix(3);
    } else if (path.substr(0, 2) == "./") {
      path.remove_prefix(2);
    } else if (path.substr(0, 3) == "/./") {
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.substr(0, 4) == "/../" || path == "/..") {
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      const auto cut = out.rfind('/');
      out.erase(cut == std::string::npos ? 0 : cut);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      // Any other case moves one segment, with its leading slash, into out.
      const auto next = path.find('/', path.front() == '/' ? 1 : 0);
      const std::size_t length = next == std::string_view::npos ? path.size() : next;
      out += path.substr(0, length);
      path.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace

std::string ResolveReference(std::string_view base, std::string_view reference) {
  const std::size_t scheme = WebSchemeLength(base);
  if (scheme == 0) return "";
  // As browsers read a web address: blanks around it go, tabs and line breaks in it are
  // dropped, and a backslash is a slash.
  std::string ref;
  for (const char c : TrimWhitespace(reference))
    if (c != '\t' && c != '\n' && c != '\r') ref += c == '\\' ? '/' : c;
  const auto schemeEnd = ref.find(':');
  // A colon before any "/", "?" or "#" marks a scheme: "mailto:x" has one, "a/b:c" does not.
  if (schemeEnd != std::string::npos && ref.find_first_of("/?#") > schemeEnd) {
    if (WebSchemeLength(ref) == 0) return "";  // another scheme (javascript:, mailto:) or none
    for (std::size_t i = 0; i < schemeEnd; ++i) ref[i] = static_cast<char>(ref[i] | 0x20);  // "HTTP" is "http"
    const std::string root = SiteRootOf(ref);
    const auto query = ref.find_first_of("?#", root.size());
    const std::string path = ref.substr(root.size(), query == std::string::npos ? std::string::npos : query - root.size());
    return root + RemoveDotSegments(path.empty() ? "/" : path) + (query == std::string::npos ? "" : ref.substr(query));
  }
  base = base.substr(0, base.find('#'));
  const std::string root = SiteRootOf(base);
  if (ref.substr(0, 2) == "//") return ResolveReference(base, std::string(base.substr(0, scheme - 2)) + ref);
  // The page's own path (never empty) and query.
  const auto baseQuery = base.find('?');
  std::string basePath(base.substr(root.size(), baseQuery - root.size()));
  if (basePath.empty()) basePath = "/";
  const std::string_view query = baseQuery == std::string_view::npos ? std::string_view() : base.substr(baseQuery);
  // An empty or fragment-only reference keeps the base path and query; a query-only one below
  // replaces the query.
  if (ref.empty() || ref.front() == '#') return root + basePath + std::string(query) + ref;
  if (ref.front() == '?') return root + basePath + ref;
  const auto refQuery = ref.find_first_of("?#");
  const std::string_view refPath = std::string_view(ref).substr(0, refQuery);
  const std::string_view rest =
      refQuery == std::string::npos ? std::string_view() : std::string_view(ref).substr(refQuery);
  std::string merged;
  if (refPath.front() == '/') {
    merged = refPath;
  } else {
    const auto cut = basePath.rfind('/');
    merged = std::string(cut == std::string_view::npos ? std::string_view("/") : basePath.substr(0, cut + 1));
    merged += refPath;
  }
  return root + RemoveDotSegments(merged) + std::string(rest);
}

std::string FullPathOf(const std::string& original, const Fetcher& fetch) {
  const std::size_t scheme = WebSchemeLength(original);
  if (scheme == 0) return "";
  std::string url = original;
  if (url.back() != '/') {
    // "http://host" splits into three parts at "/"; a last segment without a dot is a folder.
    const bool bareHost = url.find('/', scheme) == std::string::npos;
    if (bareHost || LastPathSegment(url).find('.') == std::string::npos) url += '/';
  }
  // An address that already names a page file, or carries a query, is taken as it is.
  if (EndsWithNoCase(url, ".htm") || EndsWithNoCase(url, ".html") ||
      url.find('?') != std::string::npos)
    return url;

  const std::string base = url.substr(0, url.rfind('/') + 1);
  // Each fetch gets a fresh "?now=" stamp, so no two requested addresses are the same.
  const std::string folder = fetch(url + "?now=" + MakeTimeStamp()).text;
  // An unanswered folder would otherwise "match" an unanswered index page.
  if (TrimWhitespace(folder).empty()) return "";
  // The folder's answer is compared with index.htm, then index.html; the first identical text
  // names the file, and "" is returned when neither matches.
  for (const char* name : {"index.htm", "index.html"}) {
    if (fetch(base + name + "?now=" + MakeTimeStamp()).text == folder) return base + name;
  }
  return "";
}

}  // namespace pq
