// The frames read from a page's source as its answer arrives, and the references made absolute:
// any page, however broken, gives only web addresses (or nothing) with their "." and ".."
// segments resolved, on the page's own site when written as a path, and reading an address
// made absolute again gives itself.
#include <array>
#include <string>

#include "fuzz_support.h"
#include "pageprep/frame_sources.h"
#include "pageprep/url_ops.h"

namespace {

using namespace pq::fuzz;

constexpr std::array<const char*, 4> kPages = {"http://site.test/dir/frames.htm", "https://site.test:8443/",
                                               "http://site.test", "http://site.test/a/b/c?q=1#top"};

void CheckAddress(std::string_view address, std::string_view page, std::string_view written) {
  if (address.empty()) return;
  Require(address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0, "only web addresses", address,
          written);
  const std::string root = pq::SiteRootOf(address);
  const std::string_view path = address.substr(root.size(), address.find_first_of("?#", root.size()) - root.size());
  Require(!path.empty() && path.front() == '/', "a path starts at the root", address, written);
  for (const std::string_view dots : {"/./", "/../"})
    Require(path.find(dots) == std::string_view::npos, "dot segments are resolved", address, written);
  Require(!path.ends_with("/.") && !path.ends_with("/.."), "dot segments are resolved", address, written);
  const std::string ref(written);
  // (Blanks, tabs and backslashes can make "//", an address on another site, as browsers read it.)
  if (!ref.empty() && ref.front() == '/' && (ref.size() < 2 || ref[1] != '/') &&
      ref.find_first_of("\\\t\n\r") == std::string::npos)
    RequireEqual(root, pq::SiteRootOf(page), "a path stays on the page's site");
  RequireEqual(pq::ResolveReference(page, address), address, "an absolute address reads as itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::string page = kPages[in.Below(kPages.size())];
  if (in.Byte() & 1) {
    // One reference on its own.
    const std::string ref(in.Rest());
    CheckAddress(pq::ResolveReference(page, ref), page, ref);
    return 0;
  }
  const std::string html(in.Rest());
  for (const std::string& source : pq::FrameSourcesOf(html, page)) CheckAddress(source, page, "");
  return 0;
}
