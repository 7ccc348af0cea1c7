/*
 * Drives RevisionRequests against a fake site whose GET and POST callbacks record every address
 * and form body and hand back fixed replies. Each List, Restore or Fetch first asks for a pass
 * key, then posts a form that carries the key one above the reply and the MD5 of the password
 * followed by that key. The cases check this order, where the optional device token goes, and
 * which failures stop before anything is posted.
 */
#include "publishing/revision_requests.h"

#include <gtest/gtest.h>

#include "publishing/md5.h"

namespace {

using pq::RevisionsAnswer;

// A site script of a table: the pass-key reply, and the reply to every post (recorded).
struct FakeSite {
  // Replies with 41, so every post is expected to carry passkey=42 and the hash of pw42.
  std::string passKeyReply = "@@41@@";
  pq::PostedReply postReply{true, "@@ok@@", ""};
  std::vector<std::string> urls, bodies;

  pq::RevisionRequests Requests() {
    return pq::RevisionRequests(
        "http://127.0.0.1:8080", "a.htm",
        [this](const std::string& url, const std::function<bool()>&) {
          urls.push_back(url);
          return pq::FetchedPage(passKeyReply);
        },
        [this](const std::string& url, const pq::FormFields& fields, const std::function<bool()>&) {
          urls.push_back(url);
          bodies.push_back(fields.Body());
          return postReply;
        });
  }
};

TEST(RevisionRequests, EachPostTakesTheNextPassKeyOfItsOwnIssue) {
  FakeSite site;
  // A listing of one revision named r, its fields inside the markers separated by |.
  site.postReply.bytes = "@@ok@@r|2026-01-01T00:00:00Z|5@@";
  auto requests = site.Requests();
  const auto listed = requests.List("pw");
  EXPECT_EQ(listed.answer, RevisionsAnswer::Listed);
  ASSERT_EQ(listed.revisions.size(), 1u);
  // For Restore, the Updated marker alone is enough for the answer to count as Listed.
  site.postReply.bytes = "@@Updated@@";
  EXPECT_EQ(requests.Restore("pw", "r").answer, RevisionsAnswer::Listed);
  // Two calls, each a pass-key GET then a POST, give four recorded addresses; urls[0] has only its
  // prefix checked because its now value varies.
  ASSERT_EQ(site.urls.size(), 4u);
  EXPECT_EQ(site.urls[0].rfind("http://127.0.0.1:8080/pagequill/?type=passkey&now=", 0), 0u);
  EXPECT_EQ(site.urls[1], "http://127.0.0.1:8080/pagequill/");
  EXPECT_EQ(site.bodies[0], "passkey=42&hash=" + pq::MD5Hex("pw42") + "&action=revisions&file=a.htm");
  EXPECT_EQ(site.bodies[1],
            "passkey=42&hash=" + pq::MD5Hex("pw42") + "&action=restore&file=a.htm&revision=r");
}

TEST(RevisionRequests, TheDeviceTokenGoesWithTheKeyRequestAndFirstInThePost) {
  FakeSite site;
  auto requests = site.Requests();
  const std::string token(40, 'a');
  requests.SetDeviceToken(token);
  requests.List("pw");
  ASSERT_EQ(site.urls.size(), 2u);
  EXPECT_NE(site.urls[0].find("&device=" + token), std::string::npos) << site.urls[0];
  EXPECT_EQ(site.bodies[0],
            "device=" + token + "&passkey=42&hash=" + pq::MD5Hex("pw42") + "&action=revisions&file=a.htm");
}

TEST(RevisionRequests, FailuresBeforeTheReply) {
  // An empty pass-key reply and a key of 32767 both end the call as Refused before any post. The
  // other cases post once: a post whose first field is false reads as Unreadable, a problem text
  // as Refused, and Unknown request as TooOld.
  const struct {
    const char* passKeyReply;
    pq::PostedReply post;
    RevisionsAnswer answer;
    bool posted;
    const char* words;  // found in what the user is told
  } cases[] = {
      {"", {true, "@@ok@@", ""}, RevisionsAnswer::Refused, false, "did not answer"},
      {"@@32767@@", {true, "@@ok@@", ""}, RevisionsAnswer::Refused, false, "pass key"},
      {"@@1@@", {false, "", ""}, RevisionsAnswer::Unreadable, true, "did not answer"},
      {"@@1@@", {true, "", "The certificate is not trusted."}, RevisionsAnswer::Refused, true,
       "certificate"},
      {"@@1@@", {true, "@@Unknown request@@", ""}, RevisionsAnswer::TooOld, true, "too old"},
      {"@@1@@", {true, "@@Wrong password@@", ""}, RevisionsAnswer::Refused, true, "Wrong password"},
  };
  for (const auto& c : cases) {
    FakeSite site;
    site.passKeyReply = c.passKeyReply;
    site.postReply = c.post;
    auto requests = site.Requests();
    const auto r = requests.Fetch("pw", "r");
    EXPECT_EQ(r.answer, c.answer) << c.passKeyReply << " " << c.post.bytes;
    EXPECT_EQ(site.bodies.size(), c.posted ? 1u : 0u) << c.passKeyReply;
    // Turns the answer and the message into what the user is told; each case only needs its words
    // to appear somewhere in it.
    const std::string told = pq::RevisionsProblemText(r.answer, r.message);
    EXPECT_NE(told.find(c.words), std::string::npos) << told;
  }
}

}  // namespace
