/*
 * Feeds JudgeSite a set of recorded site answers and checks the labelled lines and verdict it
 * derives, along with the aligned report from FormatReadiness. ReadySite is the baseline that
 * judges ready. Each case changes one or more answers, then names the line whose start must match
 * and says whether publishing stays possible. A passKey or version that is reset stands for a
 * request never answered.
 */
#include "publishing/site_readiness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pq::SiteAnswer;

// A reached answer with the given status code and body and no problem texts.
SiteAnswer Ok(const std::string& text, unsigned status = 200) { return {true, status, text, "", ""}; }

pq::SiteCheckAnswers ReadySite() {
  pq::SiteCheckAnswers a;
  a.scriptAddress = "https://shop.test/pagequill/";
  a.check = Ok("@@ok@@Y@@N@@Y@@");
  // A negative key is still a valid pass key.
  a.passKey = Ok("@@-12@@");
  a.version = Ok("@@ok@@pagequill-site 0.1@@");
  return a;
}

// The text after "label: " in the formatted report, or "<none>".
std::string Line(const pq::SiteReadiness& r, const std::string& label) {
  // Takes the first line with that label.
  for (const auto& [l, text] : r.lines)
    if (l == label) return text;
  return "<none>";
}

TEST(SiteReadiness, AReadySiteInWords) {
  const auto r = pq::JudgeSite(ReadySite());
  EXPECT_TRUE(r.ready);
  // Flag 2 being N shows as no password e-mail, and flag 3 being Y as pages editable unless
  // marked. Without a writable fact, the folders are reported as not tested.
  EXPECT_EQ(pq::FormatReadiness(r),
            "Site script:      https://shop.test/pagequill/\n"
            "Reached:          yes (HTTP 200)\n"
            "Set up:           yes, the site script answered the check\n"
            "Link texts:       may be changed\n"
            "Password e-mail:  not offered (flag 2 is N)\n"
            "Pages:            editable unless marked <meta name=\"pqedit\" content=\"n\">\n"
            "Folders:          not tested (this site script is older and does not test them)\n"
            "Pass key:         issued\n"
            "Version:          pagequill-site 0.1\n"
            "Ready to publish.\n");
  // A script that tests its folders says so; an older one is not taken to have done it.
  auto tested = ReadySite();
  tested.check = Ok("@@ok@@Y@@N@@Y@@writable=pages,backups,state@@");
  EXPECT_EQ(Line(pq::JudgeSite(tested), "Folders"),
            "the site script made and removed a probe file in each of: pages,backups,state");
}

TEST(SiteReadiness, WhatStopsPublishing) {
  // Several cases assign one answer to version, passKey and check in a single chain: each optional
  // assignment returns the optional, which is dereferenced for the next. The lambdas capture
  // nothing, so they convert to the plain function pointer.
  const struct {
    const char* name;
    void (*change)(pq::SiteCheckAnswers&);
    const char* label;
    const char* says;  // the start of that line
    bool ready;
  } cases[] = {
      {"no site script", [](auto& a) { a.check = Ok("<h1>Not Found</h1>", 404); a.passKey.reset(); a.version.reset(); },
       "Set up", "no. The site has no site script at /pagequill/ (HTTP 404)", false},
      {"an ordinary page answers", [](auto& a) { a.check = Ok("<html>Welcome</html>"); },
       "Set up", "no. The answer to the check is not a site script's: \"<html>Welcome</html>\"", false},
      {"the script refuses to run", [](auto& a) { a.check = Ok("@@The configuration file is world-readable@@"); },
       "Set up", "no. The site script says: The configuration file is world-readable", false},
      {"the same refusal to every request",
       [](auto& a) { a.check = *(a.passKey = *(a.version = Ok("@@The site script is not set up: no password@@"))); },
       "Pass key", "not issued: the site script gives the same answer as to the check", false},
      {"PHP not enabled: the source is sent",
       [](auto& a) { a.check = *(a.passKey = *(a.version = Ok("<?php\n// x\necho '@@ok@@' . $f[0] . '@@';"))); },
       "Set up", "no. The web server sent the site script's source code instead of running it", false},
      {"the script fails", [](auto& a) { a.check = *(a.passKey = Ok("", 500)); }, "Set up",
       "no. The site script at /pagequill/ exists but failed (HTTP 500) without saying why.", false},
      {"the script fails and says why",
       [](auto& a) { a.passKey = Ok("@@The site script failed: Call to undefined function flock()@@", 500); },
       "Pass key", "not issued: the site script failed (HTTP 500): \"The site script failed: Call", false},
      {"a folder the script cannot write", [](auto& a) { a.check = Ok("@@The site script cannot write in the backup folder /b@@"); },
       "Set up", "no. The site script says: The site script cannot write in the backup folder /b", false},
      {"the folders tested", [](auto& a) { a.check = Ok("@@ok@@Y@@N@@Y@@writable=pages,backups@@"); },
       "Folders", "the site script made and removed a probe file in each of: pages,backups", true},
      {"untrusted certificate",
       [](auto& a) {
         // Not reached: the problem text is shown as it is. When it is empty, as in the next case,
         // the last field is shown in brackets after "did not answer".
         a.check = {false, 0, "", "The website's certificate is not trusted: it has expired.", "TLS error"};
         a.passKey.reset();
         a.version.reset();
       },
       "Reached", "no. The website's certificate is not trusted: it has expired.", false},
      {"nothing listens", [](auto& a) { a.check = {false, 0, "", "", "Connection refused"}; a.passKey.reset(); },
       "Reached", "no. The website did not answer (Connection refused).", false},
      {"no pass key", [](auto& a) { a.passKey = Ok("@@abc@@"); }, "Pass key",
       "not issued. The site script says: \"abc\"", false},
      {"no pass key, no message", [](auto& a) { a.passKey = Ok("<p>hello</p>"); }, "Pass key",
       "not issued. The answer is not a site script's: \"<p>hello</p>\"", false},
      {"older script", [](auto& a) { a.version = Ok("@@Unknown request@@"); }, "Version", "not known", true},
      {"password right", [](auto& a) { a.verify = Ok("@@ok@@"); }, "Password", "right", true},
      {"password wrong", [](auto& a) { a.verify = Ok("@@Wrong password@@"); }, "Password",
       "refused: \"Wrong password\"", false},
      {"verify unknown (GET)", [](auto& a) { a.verify = Ok("@@Unknown request@@"); }, "Password",
       "not checked: this site script does not know the verify request", true},
      {"verify unknown (post)", [](auto& a) { a.verify = Ok("@@Incomplete request@@"); }, "Password",
       "not checked: this site script does not know the verify request", true},
      {"verify redirected elsewhere",
       [](auto& a) { a.verify = SiteAnswer{false, 307, "", "The website sent Pagequill's request on to another site.", ""}; },
       "Password", "not checked. The website sent", false},
  };
  // An unknown verify request leaves the password unchecked but the site ready, while a redirect
  // of it stops publishing.
  for (const auto& c : cases) {
    auto answers = ReadySite();
    // Each case starts from a fresh ReadySite, so no change carries over to the next case.
    c.change(answers);
    const auto r = pq::JudgeSite(answers);
    EXPECT_EQ(r.ready, c.ready) << c.name;
    EXPECT_EQ(Line(r, c.label).rfind(c.says, 0), 0u) << c.name << ": " << Line(r, c.label);
    EXPECT_EQ(r.verdict.rfind(c.ready ? "Ready" : "Not ready", 0), 0u) << c.name << ": " << r.verdict;
  }
}

}  // namespace
