/*
 * Tests pq::FrameSourcesOf, which takes a page's HTML and its address and returns the src of each
 * frame tag in document order, resolved against that address. A frame with no src, or with a src
 * that is not a web address, still takes its place as an empty string. Frames inside comments,
 * scripts and noframes are not counted, and entity references in values are decoded.
 */
#include "pageprep/frame_sources.h"

#include <gtest/gtest.h>

namespace {

using Sources = std::vector<std::string>;

TEST(FrameSources, TheFramesOfAFramesetInOrderMadeAbsolute) {
  const std::string page = "http://site/dir/frames.htm";
  const struct {
    const char* what;
    const char* html;
    Sources sources;
  } cases[] = {
      {"nested framesets in one page", "<html><FRAMESET cols=50%,50%><frameset rows='1,1'><frame src=a.htm>"
       "<FRAME SRC=\"b.htm\"></frameset><frame name=x src='../c.htm' /></FRAMESET></html>",
       {"http://site/dir/a.htm", "http://site/dir/b.htm", "http://site/c.htm"}},
      {"a frame without src, and one whose src is no web address",
       "<frameset><frame name=empty><frame src=\"javascript:''\"><frame src=/d.htm></frameset>",
       {"", "", "http://site/d.htm"}},
      {"references in a value", "<frameset><frame src=\"p.htm?a=1&amp;b=2&#38;c=&eacute;\"></frameset>",
       {"http://site/dir/p.htm?a=1&b=2&c=\xC3\xA9"}},
      {"only the first src counts", "<frameset><frame src=a.htm src=b.htm></frameset>", {"http://site/dir/a.htm"}},
      {"frames in comments, scripts and noframes are none",
       "<!-- <frame src=x.htm> --><script>document.write('<frame src=y.htm>')</script><frameset>"
       "<frame src=a.htm><noframes><frame src=z.htm></noframes></frameset>",
       {"http://site/dir/a.htm"}},
      {"a page cut short", "<frameset><frame src=a.htm><frame src=\"b.h", {"http://site/dir/a.htm", "http://site/dir/b.h"}},
      {"an unclosed comment", "<frameset><frame src=a.htm><!-- <frame src=b.htm>", {"http://site/dir/a.htm"}},
      {"no frames", "<html><body><p>Text with <framed> words</p></body></html>", {}},
  };
  // The cases use different case, quoting and nesting, which shows that tag and attribute names
  // are matched without regard to case and that nested framesets are flattened.
  for (const auto& c : cases) EXPECT_EQ(pq::FrameSourcesOf(c.html, page), c.sources) << c.what;
}

}  // namespace
