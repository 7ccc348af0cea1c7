/*
 * Maps names from requests to files in the site folder: a publication's file field to the page to
 * write, and a URL path to the file to serve. Both split the name with SafeSegments, join the
 * segments under the root, resolve links with fs::canonical through InsideRoot, and accept the
 * result only when IsInside finds it under the root. The script's own folder, pagequill, is
 * refused on both paths. Filesystem calls take an error_code, and failures come back as an empty
 * optional or a default StaticTarget.
 */
#include "site-script/site_paths.h"

#include <string>
#include <vector>

#include "site-script/url_decoding.h"

namespace pq::site {

namespace fs = std::filesystem;

namespace {

// Limits for the whole decoded name and for each segment between slashes; longer ones are refused
// outright, never truncated.
constexpr std::size_t kMaxName = 1024;
constexpr std::size_t kMaxSegment = 255;

// Splits a relative name into its segments, refusing any that could leave the
// folder or name something hidden.
std::optional<std::vector<std::string>> SafeSegments(std::string_view name, bool allowEmpty) {
  // Control characters, DEL and backslashes refuse the whole name before splitting, so a backslash
  // can never act as a separator.
  if (name.size() > kMaxName) return std::nullopt;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return std::nullopt;
  }
  std::vector<std::string> segments;
  std::size_t start = 0;
  // The loop runs while start <= size, so a trailing slash yields a final empty segment: "a/"
  // gives "a" then "", which is refused unless allowEmpty; with allowEmpty, "" gives no segments
  // at all.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view seg = name.substr(start, end - start);
    if (seg.empty()) {
      if (!allowEmpty) return std::nullopt;
    } else {
      // A leading dot refuses ".", ".." and hidden names alike; nothing is normalised, the name is
      // simply refused.
      if (seg.front() == '.' || seg.size() > kMaxSegment) return std::nullopt;  // ".", "..", hidden
      segments.emplace_back(seg);
    }
    start = end + 1;
  }
  return segments;
}

// True when every element of root appears at the same place in inner; empty root elements, such as
// the one a trailing slash leaves, are skipped. With root "/site/", "/site/a.htm" is inside and
// "/sitex/a.htm" is not, since whole elements are compared, not characters.
bool IsInside(const fs::path& inner, const fs::path& root) {
  auto r = root.begin();
  auto i = inner.begin();
  for (; r != root.end(); ++r, ++i) {
    if (r->empty()) continue;
    if (i == inner.end() || *i != *r) return false;
  }
  return true;
}

bool IsPageName(const std::string& name) {
  // The name must be longer than the suffix, so ".htm" alone is no page; the match is
  // case-sensitive, so "A.HTM" is not a page.
  auto endsWith = [&](std::string_view suffix) {
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return endsWith(".htm") || endsWith(".html");
}

// ASCII-only lowering: 'A' to 'Z' shift by 32, every other byte is kept.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// The canonical form of p if it exists and stays inside the root.
std::optional<fs::path> InsideRoot(const fs::path& root, const fs::path& p) {
  // canonical fails for a path that does not exist, so a missing file yields nullopt here; root is
  // compared exactly as passed, element by element.
  std::error_code ec;
  fs::path real = fs::canonical(p, ec);
  if (ec || !IsInside(real, root)) return std::nullopt;
  return real;
}

}  // namespace

std::optional<fs::path> ResolvePublishTarget(const fs::path& root, std::string_view fileField) {
  auto name = PercentDecode(fileField, false);
  // After decoding, an empty name or one starting with '/' is refused, so the name is always
  // relative to root.
  if (!name || name->empty() || name->front() == '/') return std::nullopt;
  auto segments = SafeSegments(*name, false);
  if (!segments || segments->empty() || !IsPageName(segments->back())) return std::nullopt;
  // The script's own folder is never written, in whatever case it is named or linked to.
  const fs::path ownFolder = root / "pagequill";
  // Only the first segment is checked, lowercased; a one-segment name "pagequill" has already
  // failed the page-name test.
  if (segments->size() > 1 && Lower((*segments)[0]) == "pagequill") return std::nullopt;

  fs::path parent = root;
  for (std::size_t i = 0; i + 1 < segments->size(); ++i) parent /= (*segments)[i];
  // The parent folder must already exist: canonical resolves any links in it, and the ownFolder
  // test catches a link that leads into the script's folder under another name.
  auto realParent = InsideRoot(root, parent);
  std::error_code ec;
  if (!realParent || !fs::is_directory(*realParent, ec) || IsInside(*realParent, ownFolder)) {
    return std::nullopt;
  }

  fs::path target = *realParent / segments->back();
  // symlink_status looks at the last segment itself, not at where it points, so a link is noticed
  // before it is followed.
  const auto status = fs::symlink_status(target, ec);
  if (fs::is_symlink(status)) {
    // A link is followed only to a page inside the site; a dangling one is refused.
    auto real = InsideRoot(root, target);
    if (!real || !IsPageName(real->filename().string()) || IsInside(*real, ownFolder)) {
      return std::nullopt;
    }
    target = *real;
  } else if (ec || !fs::exists(status)) {
    return target;  // a new page
  }
  // Anything else must be a regular file; an existing folder named like a page is refused.
  if (!fs::is_regular_file(target, ec)) return std::nullopt;
  return target;
}

StaticTarget ResolveStaticPath(const fs::path& root, std::string_view urlPath) {
  StaticTarget result;
  if (urlPath.empty() || urlPath.front() != '/') return result;
  // Empty segments are allowed here, so "/a//b" and "/dir/" resolve; "/" gives no segments and
  // maps to root itself.
  auto segments = SafeSegments(urlPath.substr(1), true);
  if (!segments) return result;
  // Here the first segment is compared with "pagequill" exactly.
  if (!segments->empty() && (*segments)[0] == "pagequill") return result;

  fs::path p = root;
  for (const auto& s : *segments) p /= s;
  auto real = InsideRoot(root, p);
  if (!real) return result;
  std::error_code ec;
  if (fs::is_directory(*real, ec)) {
    // A folder asked for without its trailing slash gets AddSlash instead of content.
    if (urlPath.back() != '/') {
      result.kind = StaticTarget::Kind::AddSlash;
      return result;
    }
    // index.htm is tried before index.html; each candidate is canonicalised again, so an index
    // that is a link must also stay inside root. With neither present the default result is
    // returned.
    for (const char* index : {"index.htm", "index.html"}) {
      auto page = InsideRoot(root, *real / index);
      if (page && fs::is_regular_file(*page, ec)) {
        result.kind = StaticTarget::Kind::File;
        result.file = *page;
        return result;
      }
    }
    return result;
  }
  if (!fs::is_regular_file(*real, ec)) return result;
  result.kind = StaticTarget::Kind::File;
  result.file = *real;
  return result;
}

}  // namespace pq::site
