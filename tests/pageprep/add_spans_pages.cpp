/*
 * Builds HTML-like inputs for comparing pq::AddSpans with its reference scan: random pages
 * assembled from fixed token lists, short random strings over a small alphabet, and the fixture
 * pages read from disk. Pick draws uniformly from any token array. RandomPage picks a token count,
 * then a category per token by a 0–99 roll, and may append an unfinished ending and truncate the
 * result. All randomness comes from the caller's engine, so a seed always yields the same inputs.
 */
#include "add_spans_pages.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "support/file_text.h"

namespace pqtest {
namespace {

// Case variants and forms with attributes or inner spaces sit beside the exact tags; the repeated
// "<i>", "</i>" and "<b>" entries are drawn more often.
constexpr std::array<std::string_view, 38> kFormatAndLineBreaks{
    "<b>", "</b>", "<B>", "</B>", "<strong>", "</strong>", "<STRONG>", "</Strong>",
    "<i>", "</i>", "<I>", "</I>", "<u>", "</u>", "<U>", "</U>", "<em>", "</em>",
    "<EM>", "</EM>", "<cite>", "</cite>", "<CITE>", "</Cite>", "<br>", "<BR>",
    "<Br>", "<BR/>", "<br />", "<br clear=all>", "<b class=x>", "<font face=Arial>",
    "</font>", "<b >", "</b >", "<i>", "</i>", "<b>"};

// Several entries put ">" or "<" inside quoted values, and one leaves a quote unclosed, to test
// where a tag really ends.
constexpr std::array<std::string_view, 40> kStructural{
    "<p>", "</p>", "<P>", "<td>", "</td>", "<TD>", "<tr>", "</tr>", "<table border=1>",
    "</table>", "<div class=\"box\">", "</div>", "<DIV>", "<h1>", "</h1>", "<li>",
    "<img src=\"a.gif\" alt=\"a > b\">", "<img src='x.gif' alt='>>'>",
    "<input type=text value=\">\">", "<img alt = \"it's > that\">",
    "<font face='Arial>Stray", "<span title=\"<b>x</b>\">", "</span>", "<hr>", "<HR>",
    "<body bgcolor=white>", "</body>", "<html>", "</html>", "<head>", "</head>",
    "<form action=\"/x\">", "</form>", "<frame src=a.htm>", "<option>", "<center>",
    "</center>", "<meta content=\"a>b\" name=x>", "<td onclick=\"if(a<b)x()\">",
    "<p title='don>t'>"};

// Openers are split by newline, tab or CR, and "</a>" appears inside quoted values and a comment,
// where it must not end a link.
constexpr std::array<std::string_view, 16> kLinks{
    "<a href=x.htm>", "<A HREF=\"y.htm\">", "<a\nhref=z.htm>", "<a\thref='q>r.htm'>",
    "<a\rname=top>", "<a>", "<A>", "</a>", "</A>", "</a>", "<a href=\"</a>\">",
    "<a title=\"a > b\" href=u>", "<a  href=v>", "</a >", "<img alt=\"</a>\">",
    "<!-- </a> -->"};

// Elements and markup whose content the scan steps over, some holding "</a>" or "</p>" that must
// stay inert.
constexpr std::array<std::string_view, 27> kSkipped{
    "<title>", "</title>", "<TITLE>Page</TITLE>", "<script>", "</script>",
    "<SCRIPT language=javascript>if (a < b) x = '</p>';</SCRIPT>", "<style>", "</style>",
    "<style>p { color: red }</style>", "<select>", "</select>",
    "<select name=s><option>One<option>Two</select>", "<!--", "-->", "<!-- note -->",
    "<!-- a <b>bold</b> -->", "<!>", "<!DOCTYPE html>",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", "<!-->", "<!--->", "<![CDATA[x]]>",
    "<!-- <!--DeletedText--> -->", "<?xml version=\"1.0\"?>",
    "<script>var s = \"</a>\";</script>", "<textarea>x</a></textarea>", "<title>A</a></title>"};

// Text includes strings that spell the scan's own temporary markers, bytes that are not valid
// UTF-8, and a NUL.
constexpr std::array<std::string_view, 34> kText{
    "Hello", "world", "Price:", "x", " ", " ", "  ", "\n", "\t", "\r\n", " \n ",
    "&nbsp;", "&nbsp;", "&amp;", "<!--DeletedText-->", "<!--DeletedText-->", "don't",
    "a > b", ">", "'", "\"", "=", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",
    "\xE2\x80\xA2 item", "Ma\xC3\x9F", "ESPN> ", "</SPANX>", "ZZXDELETEDZTEXTXXZ", "<",
    "One two three.", "\xFF\xFE", std::string_view("\0", 1), "<SPAN ID=\"ZZZEDIT9\">"};

// Each ending leaves a tag, comment or element unfinished, so it runs to the end of the page.
constexpr std::array<std::string_view, 10> kEndings{
    "<a ", "<", "<title>never closed", "<!-- open", "<script>var a;", "<a href=x>open",
    "<b", "<style>", "<select><option>x", "text at the end"};

template <std::size_t N>
std::string_view Pick(std::mt19937& rng, const std::array<std::string_view, N>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

}  // namespace

std::string RandomPage(std::mt19937& rng) {
  std::string page;
  std::uniform_int_distribution<int> kind(0, 99);
  // One page in ten draws up to 400 tokens, the others up to 60; a count of zero gives an empty
  // page.
  const int tokens = std::uniform_int_distribution<int>(0, kind(rng) < 10 ? 400 : 60)(rng);
  for (int k = 0; k < tokens; ++k) {
    // Rolls 0–29 give text, 30–54 format tags, 55–77 structural tags, 78–89 links, and 90–99
    // skipped markup.
    const int roll = kind(rng);
    if (roll < 30) page += Pick(rng, kText);
    else if (roll < 55) page += Pick(rng, kFormatAndLineBreaks);
    else if (roll < 78) page += Pick(rng, kStructural);
    else if (roll < 90) page += Pick(rng, kLinks);
    else page += Pick(rng, kSkipped);
  }
  if (kind(rng) < 20) page += Pick(rng, kEndings);
  // The emptiness check keeps the bound size-1 from wrapping; cutting to at most size-1 always
  // drops the last byte.
  if (kind(rng) < 10 && !page.empty())  // cut anywhere, even inside a tag or a UTF-8 sequence
    page.resize(std::uniform_int_distribution<std::size_t>(0, page.size() - 1)(rng));
  return page;
}

std::string RandomBytes(std::mt19937& rng) {
  // Repeated "<" and ">" make them the likeliest characters.
  static constexpr std::string_view kAlphabet = "<<<>>ab/!-- \n\t\"'=xriAB</b><br>";
  std::string s(std::uniform_int_distribution<int>(0, 24)(rng), ' ');
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  for (char& c : s) c = kAlphabet[pick(rng)];
  return s;
}

std::vector<std::pair<std::string, std::string>> FixturePages() {
  std::vector<std::pair<std::string, std::string>> pages;
  const std::filesystem::path dir = std::filesystem::path(PQ_SOURCE_DIR) / "tests/fixtures/pages";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    pages.emplace_back(entry.path().filename().string(), pqtest::ReadFile(entry.path().string()));
  }
  // Directory order is unspecified; sorting by name keeps the test order and its reports the same
  // from run to run.
  std::sort(pages.begin(), pages.end());
  return pages;
}

}  // namespace pqtest
