/*
 * Runs the built pqtool binary as a child process and checks its exit code, standard output and
 * standard error for each command. Page commands get their page on standard input, and their
 * output is compared with the same library calls made in this process, so the tool must match the
 * library byte for byte. Network commands run against local canned or site servers, with https
 * served under a test authority that PAGEQUILL_EXTRA_CA adds. The install step, the help text and
 * the wrong-call messages are checked as well.
 */
#include <gtest/gtest.h>

#include "pageprep/add_spans.h"
#include "publishing/md5.h"
#include "support/canned_http_server.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/private_temp.h"
#include "support/site_server.h"
#include "support/test_authority.h"

#include <fstream>

namespace {

using pqtest::RunCommand;

// PQ_BIN_DIR comes from the build, so the tests run the pqtool binary built alongside them.
const std::string kTool = std::string(PQ_BIN_DIR) + "/pqtool";

// The tool path goes in front of the arguments, so callers pass only the command and its
// arguments; input is fed to the child's standard input and is empty by default.
pqtest::RunResult Tool(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), kTool);
  return RunCommand(args, input);
}

TEST(Pqtool, PageOperationsReadStandardInput) {
  const std::string page = "<html><body><p>Hello <b>world</b></p><a href=x>link</a></body></html>";
  auto r = Tool({"addspans"}, page);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, pq::AddSpans(page));

  r = Tool({"strip-markers"}, "<html><!--OrigURL=\"u\"--><SPAN ID=\"ZZZEDIT1\">a</SPAN></html>");
  EXPECT_EQ(r.out, "<html>a</html>");

  // edit-flag is one of the commands that ends its output with a newline; the page's lowercase n
  // comes back as N.
  EXPECT_EQ(Tool({"edit-flag"}, "<meta name=pqedit content=n>").out, "N\n");
  // With a TEXT argument, the argument is hashed and standard input is ignored.
  EXPECT_EQ(Tool({"md5", "abc"}).out, "900150983cd24fb0d6963f7d28e17f72\n");
  // Standard input is hashed as raw bytes, here a two-byte UTF-8 sequence.
  EXPECT_EQ(Tool({"md5"}, "\xC3\xA9").out, pq::MD5Hex("\xC3\xA9") + "\n");
}

TEST(Pqtool, UrlOperations) {
  // The path is dropped, while the host's letter case and the port are kept.
  EXPECT_EQ(Tool({"site-root", "http://Host:81/a/b.htm"}).out, "http://Host:81\n");
  // The %20 comes back as a space, and the path is given below the root with no leading slash.
  EXPECT_EQ(Tool({"relative-path", "http://h/news/a%20b.htm", "http://h"}).out, "news/a b.htm\n");
  const auto stamp = Tool({"stamp"}).out;
  // Fourteen digits plus the newline make 15 characters, so the first non-digit sits at index 14.
  EXPECT_EQ(stamp.size(), 15u);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), 14u);
}

TEST(Pqtool, FetchAndFullPathOverHttp) {
  pqtest::CannedHttpServer server;
  // Both the folder and its index.htm are served, so full-path can resolve "/" to the index page.
  server.Set("/", {200, "text/html", "home"});
  server.Set("/index.htm", {200, "text/html", "home"});
  server.Set("/latin.htm", {200, "text/html; charset=iso-8859-1", "gr\xFC\xDF"});
  // The bytes sent under a Latin-1 header come out UTF-8 encoded.
  EXPECT_EQ(Tool({"fetch", server.url() + "/latin.htm"}).out, "gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(Tool({"full-path", server.url() + "/"}).out, server.url() + "/index.htm\n");

  auto r = Tool({"full-path", "https://secure/"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no page file"), std::string::npos);
  // Nothing listens on an unused port, so the connection itself fails and the tool exits 1.
  r = Tool({"fetch", "http://127.0.0.1:" + std::to_string(pqtest::UnusedPort()) + "/"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("could not fetch"), std::string::npos);
  r = Tool({"fetch", server.url() + "/missing.htm"});  // the canned server answers 404
  EXPECT_EQ(r.exitCode, 1);
  // On an error status, no body reaches standard output.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("answered 404"), std::string::npos) << r.err;
}

TEST(Pqtool, PublishableGivesTheBytesPublishingWouldSend) {
  pqtest::PrivateTemp temp;
  const std::string latin = temp.path() + "/latin.htm";
  // The page declares ISO-8859-1 and holds raw 0x93 and 0x94 bytes as well as entities, so a
  // byte-exact result shows that nothing outside the edited span is re-encoded.
  const std::string page =
      "<html><head><meta charset=\"ISO-8859-1\"></head><body>\r\n<p>Caf\xE9 &amp; cr&egrave;me</p>"
      "<p>\x93Old\x94 text</p><a href=\"x.htm\">Link</a></body></html>";
  std::ofstream(latin, std::ios::binary) << page;

  // Untouched: nothing would be sent.
  auto r = Tool({"publishable", latin});
  // With no edits, publishing would send nothing, so the output is empty and the exit status is
  // still 0.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");

  // One span edited: only its text changes, in the page's own character set.
  r = Tool({"publishable", latin, "--span", "ZZZEDIT2=New \xC3\xA9 \xE2\x82\xAC"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string want = page;
  // 10 is the byte length of the old text: one byte, three letters, one byte, a space and four
  // letters.
  want.replace(want.find("\x93Old\x94 text"), 10, "New \xE9 &#8364;");
  EXPECT_EQ(r.out, want);

  // Anchor edits replace only the link text; 6 is the length of ">Link<".
  r = Tool({"publishable", latin, "--span", "ZZZANCHOR1=Other"});
  want = page;
  want.replace(want.find(">Link<"), 6, ">Other<");
  EXPECT_EQ(r.out, want);

  // A span id the page lacks is an operation failure (exit 1), not a wrong call.
  r = Tool({"publishable", latin, "--span", "ZZZEDIT9=x"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no span ZZZEDIT9"), std::string::npos);

  // Read in another set than the page declares.
  r = Tool({"publishable", "-", "--charset", "koi8-r", "--span", "ZZZEDIT1=\xD0\x9C"},
           "<p>\xF0</p>");
  EXPECT_EQ(r.out, "<p>\xED</p>");
}

TEST(Pqtool, PublishableRefusesUtf16Pages) {
  // The explicit length of 9 is needed because the UTF-16LE bytes after the FF FE mark contain
  // NULs.
  const auto r = Tool({"publishable", "-"}, std::string("\xFF\xFE<\0p\0>\0x\0", 9));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("UTF-16"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(Pqtool, PublishableFromAnAddress) {
  pqtest::CannedHttpServer server;
  server.Set("/a.htm", {200, "text/html; charset=windows-1251", "<p>\xCF</p><p>\xE2</p>"});
  const auto r = Tool({"publishable", "--url", server.url() + "/a.htm", "--span",
                       "ZZZEDIT2=\xD0\xBC \xE2\x82\xAC"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The edited second paragraph is written in windows-1251, the euro sign included as a single
  // byte.
  EXPECT_EQ(r.out, "<p>\xCF</p><p>\xEC \x88</p>");
}

// pqtool trusts what the program trusts: the system's authorities, and those PAGEQUILL_EXTRA_CA
// adds.
TEST(Pqtool, HttpsWithTheExtraAuthorityAndNoOther) {
  pqtest::TestAuthority authority;
  // The test stops here when the openssl command could not create the authority.
  ASSERT_TRUE(authority.ok()) << "the openssl command could not make an authority";
  const auto issued = authority.IssueForThisMachine();
  pqtest::SiteServer::Options o;
  o.tlsCert = issued.cert;
  o.tlsKey = issued.key;
  pqtest::SiteServer site(o);
  ASSERT_TRUE(site.ok());
  const std::string page = site.url() + "/about.htm";
  const std::string trust = std::string("PAGEQUILL_EXTRA_CA=") + authority.caFile();
  auto with = [&](const std::string& env, std::vector<std::string> args) {
    // env first removes any PAGEQUILL_EXTRA_CA inherited from the test's own environment, so only
    // the given setting counts.
    args.insert(args.begin(), {"env", "-u", "PAGEQUILL_EXTRA_CA", env, kTool});
    return RunCommand(args);
  };

  auto r = with(trust, {"fetch", page});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, pqtest::ReadFile(site.root() + "/about.htm"));
  // A file named relative to the working folder.
  const std::string folder = authority.caFile().substr(0, authority.caFile().rfind('/'));
  const std::string name = authority.caFile().substr(folder.size() + 1);
  // env -C changes the working folder, so the bare file name only resolves relative to it.
  r = RunCommand({"env", "-C", folder, "PAGEQUILL_EXTRA_CA=" + name, kTool, "fetch", page});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A relative CA file name must be accepted without any warning on standard error.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(with(trust, {"site-root", page}).out, site.url() + "\n");
  r = with(trust, {"publishable", "--url", page, "--span", "ZZZEDIT1=Over https"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Over https"), std::string::npos);
  r = with(trust, {"check-site", page});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(site.url() + "/pagequill/"), std::string::npos) << r.out;

  // Without the authority, or with a file that holds none: refused, with the reason.
  const std::string unknown = "The website's certificate is not trusted: it was issued by an authority";
  // Three refusals: no variable at all, a file holding no certificates, and a file that does not
  // exist.
  for (const std::string& env : {std::string("PQ_NOTHING=1"), "PAGEQUILL_EXTRA_CA=" + site.root() + "/index.htm",
                                 std::string("PAGEQUILL_EXTRA_CA=/nonexistent/ca.pem")}) {
    SCOPED_TRACE(env);
    r = with(env, {"fetch", page});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(unknown), std::string::npos) << r.err;
    // Only when the variable was set must the message name it.
    if (env.rfind("PAGEQUILL_EXTRA_CA", 0) == 0) {
      EXPECT_NE(r.err.find("PAGEQUILL_EXTRA_CA names"), std::string::npos) << r.err;
    }
    r = with(env, {"check-site", page});
    EXPECT_EQ(r.exitCode, 1);
    // check-site reports its verdict on standard output, not on standard error.
    EXPECT_NE(r.out.find(unknown), std::string::npos) << r.out;
  }
}

// The designers' help page tells them to run pqtool: it is installed beside the program, and
// says so itself.
TEST(Pqtool, IsInstalledWithTheProgram) {
  pqtest::PrivateTemp temp;
  const std::string prefix = temp.path() + "/prefix";
  // The build tree is installed into a private prefix, so the test checks the installed files
  // rather than the build outputs.
  const auto install = RunCommand({"cmake", "--install", std::string(PQ_BIN_DIR) + "/..", "--prefix", prefix});
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  for (const char* program : {"pagequill", "pagequill-site", "pqtool"})
    EXPECT_TRUE(std::ifstream(prefix + "/bin/" + program).good()) << program;
  const auto help = RunCommand({prefix + "/bin/pqtool", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Installed with Pagequill"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("check-site URL"), std::string::npos) << help.out;
}

TEST(Pqtool, WrongCallsSayWhatWasWrongThenPrintUsageAndExitTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "pqtool: no command given\n"},
      {{"nonsense"}, "pqtool: unknown command \"nonsense\"\n"},
      {{"fetch"}, "pqtool: fetch takes one URL (got 0 arguments)\n"},
      {{"md5", "a", "b"}, "pqtool: md5 takes at most one TEXT (got 2 arguments)\n"},
      {{"relative-path", "x"}, "pqtool: relative-path takes URL and ROOT (got 1 argument)\n"},
      {{"addspans", "x"}, "pqtool: addspans takes no arguments (got 1 argument)\n"},
      {{"--help", "x"}, "pqtool: --help takes no arguments (got 1 argument)\n"},
      {{"publishable"}, "pqtool: publishable takes a FILE, - or --url URL (got 0 arguments)\n"},
      {{"publishable", "a", "--url", "u"}, "pqtool: publishable takes either a FILE"},
      {{"publishable", "a", "--span", "x"}, "pqtool: --span takes ID=HTML"},
  };
  // Every wrong call must exit 2, print nothing on standard output, and begin standard error with
  // its own problem.
  for (const auto& [args, problem] : cases) {
    const auto r = Tool(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind(problem, 0), 0u) << r.err;  // the problem first
    // The usage text is searched only after the problem, so it must come second.
    EXPECT_NE(r.err.find("usage: pqtool", problem.size()), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const auto help = Tool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("addspans"), std::string::npos);
}

}  // namespace
