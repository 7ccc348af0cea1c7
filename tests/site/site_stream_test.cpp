// A post read as it arrives: the request head as the gate sees it, the form decoded in pieces
// of any size, and the pass key and hash checked before the page is read.
#include <gtest/gtest.h>

#include <random>

#include "site-script/request_form.h"
#include "site-script/request_head.h"
#include "site-script/streamed_post.h"
#include "site-script/url_decoding.h"

namespace {

using namespace pq::site;

TEST(RequestHead, AWorkerGetsARequestOnlyOnceItsHeadAndBodyStartHaveCome) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ready;
  };
  const std::string post = "POST /pagequill/ HTTP/1.1\r\nHost: x\r\n";
  const Case cases[] = {
      {"head cut short", "GET / HTTP/1.1\r\nHost: x\r\n", false},
      {"head without a body", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
      {"head with bare line feeds", "GET / HTTP/1.1\nHost: x\n\n", true},
      {"small body half there", post + "Content-Length: 10\r\n\r\n12345", false},
      {"small body whole", post + "Content-Length: 10\r\n\r\n1234567890", true},
      {"name in any case, blanks around", post + "content-LENGTH:   3 \r\n\r\nabc", true},
      {"large body: its first bytes suffice", post + "Content-Length: 99999999\r\n\r\n" +
                                                  std::string(64, 'a'), true},
      {"large body: not enough yet", post + "Content-Length: 99999999\r\n\r\n" +
                                         std::string(63, 'a'), false},
      {"length beyond any number", post + "Content-Length: 99999999999999999999999\r\n\r\n" +
                                       std::string(64, 'a'), true},
      {"length not a number: the library refuses it", post + "Content-Length: x\r\n\r\n", true},
      {"chunked, last chunk come", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       true},
      {"chunked, empty", post + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", true},
      {"chunked, more to come", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", false},
  };
  // The 64 passed in is how many body bytes must have arrived before a request with a long body is
  // handed on. A shorter body must arrive whole, while a chunked body is ready only once its
  // terminating zero chunk has come. A length too large to parse counts as long. A length that is
  // not a number counts as ready, so that the library can refuse it.
  for (const auto& tc : cases) EXPECT_EQ(RequestReady(tc.bytes, 64), tc.ready) << tc.what;

  // Only the head has arrived. bodyWanted still reports the 5 announced bytes, and expectsContinue
  // shows that the client waits before sending them.
  const RequestHead waits = InspectRequestHead(post + "Expect: 100-continue\r\nContent-Length: 5\r\n\r\n", 64);
  EXPECT_TRUE(waits.expectsContinue);
  EXPECT_EQ(waits.bodyWanted, 5u);
  // The 43 bytes are "Expect: 100-continue\r\n" (22), "Content-Length: 5\r\n" (19) and the blank
  // "\r\n" (2). So size covers the head up to and including the blank line.
  EXPECT_EQ(waits.size, post.size() + 43);
}

// Decoding in pieces gives what decoding the whole body gives, wherever the pieces are cut.
TEST(UrlEncodedStream, AnyCutGivesTheFieldsOfTheWholeBody) {
  // A fixed seed makes the 3000 random bodies the same on every run.
  std::mt19937 random(19);
  // The alphabet mixes separators, "+", hex digits and "%", so that escapes come out valid,
  // truncated or bad, and fields come out empty or without "=". "%" appears twice so that it is
  // drawn more often.
  const std::string alphabet = "ab=&%%2041F+z";
  for (int round = 0; round < 3000; ++round) {
    // Every body starts with the key and hash, so the check callback has something to run on.
    std::string body = "passkey=1&hash=2&";
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) body += alphabet[random() % alphabet.size()];
    std::vector<FormField> whole;
    // Parsing the whole body at once gives the reference: the fields, and a problem text that is
    // empty when the body is well formed.
    const std::string problem = ParseQuery(body, whole);

    int checks = 0;
    // The callback expects exactly the key and hash from the fixed prefix, and returns an empty
    // string to let the post in.
    StreamedPost post({}, [&](const std::string& passkey, const std::string& hash) {
      ++checks;
      EXPECT_EQ(passkey, "1");
      EXPECT_EQ(hash, "2");
      return std::string();
    });
    UrlEncodedStream form(post);
    bool ok = true;
    for (std::size_t at = 0; ok && at < body.size();) {
      // Pieces are 1 to 5 bytes long. substr clamps the last piece at the end of the body. Feeding
      // stops at the first false.
      const std::size_t n = 1 + random() % 5;
      ok = form.Feed(std::string_view(body).substr(at, n));
      at += n;
    }
    ok = ok && form.End();
    post.Finish();
    ASSERT_EQ(ok, problem.empty()) << body;
    if (!ok) {
      // The expected text may come from the decoder, for a malformed escape, or from the post, for
      // a form-rule refusal; either way it is the whole-body problem wrapped in "@@".
      EXPECT_EQ(form.malformed() ? form.problem() : post.refusal(), "@@" + problem + "@@") << body;
      continue;
    }
    // The key and hash are checked exactly once, however the body is cut.
    EXPECT_EQ(checks, 1) << body;
    ASSERT_EQ(post.fields().size(), whole.size()) << body;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(post.fields()[i].name, whole[i].name) << body;
      EXPECT_EQ(post.fields()[i].value, whole[i].value) << body;
    }
  }
}

// A post its key and hash would not let in is read to its end (so that a missing field is
// still what it is refused for), keeping only the start of each field.
TEST(StreamedPost, APostNotLetInKeepsOnlyTheStartOfEachField) {
  int checks = 0;
  // The 4 keeps only the first 4 bytes of each field once the post has been refused. For example,
  // "<p>a page</p>" keeps "<p>a".
  StreamedPost post({64 * 1024, 4}, [&](const std::string&, const std::string&) {
    ++checks;
    return std::string("@@Pass key not valid@@");
  });
  EXPECT_TRUE(post.BeginField("passkey") && post.Append("12"));
  EXPECT_TRUE(post.BeginField("hash") && post.Append("ab") && post.Append("cd"));
  EXPECT_EQ(checks, 0) << "the hash may still be arriving";
  EXPECT_TRUE(post.BeginField("html")) << "looked at as soon as the next field begins";
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(post.peekRefusal(), "@@Pass key not valid@@");
  EXPECT_TRUE(post.Append("<p>a page</p>"));
  EXPECT_TRUE(post.BeginField("action") && post.Append("revisions"));
  post.Finish();
  // Finish does not run the check a second time.
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(post.refusal().empty());
  ASSERT_EQ(post.fields().size(), 4u);
  // "12" and "abcd" fit in 4 bytes and are kept whole; only the longer fields are cut.
  EXPECT_EQ(post.fields()[2].value, "<p>a") << "only the start of a field";
  EXPECT_EQ(post.fields()[3].value, "revi");
}

TEST(StreamedPost, FieldsFollowTheFormRules) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    const char* refusal;
  };
  // Seventeen identical names are refused as a repeat, because the second "x" repeats a name
  // before any count is reached. Sixteen distinct names are allowed.
  const Case cases[] = {
      {"a field twice", {"passkey", "hash", "file", "file"}, "@@Bad request - a field is given twice@@"},
      {"a field twice before the key", {"html", "html"}, "@@Bad request - a field is given twice@@"},
      {"too many fields", std::vector<std::string>(17, "x"), "@@Bad request - a field is given twice@@"},
      {"sixteen fields are fine", {"passkey", "hash", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
                                   "k", "l", "m", "n"}, ""},
  };
  for (const auto& tc : cases) {
    StreamedPost post({}, [](const std::string&, const std::string&) { return std::string(); });
    bool ok = true;
    for (const auto& name : tc.names) ok = ok && post.BeginField(name) && post.Append("1");
    EXPECT_EQ(post.refusal(), tc.refusal) << tc.what;
    EXPECT_EQ(ok, std::string(tc.refusal).empty()) << tc.what;
  }
  StreamedPost many({}, [](const std::string&, const std::string&) { return std::string(); });
  bool ok = true;
  // Seventeen distinct names pass the repeat rule, so the count limit of 16 is what refuses them.
  for (int i = 0; i < 17; ++i) ok = ok && many.BeginField("f" + std::to_string(i));
  EXPECT_FALSE(ok);
  EXPECT_EQ(many.refusal(), "@@Bad request - too many fields@@");
}

TEST(StreamedPost, APageBeforeThePassKeyIsHeldOnlyUpToTheLimit) {
  // The first limit, 1000, caps what a page may hold before the key has been checked. Here 900 +
  // 200 = 1100 bytes exceeds it.
  StreamedPost post({1000, 16}, [](const std::string&, const std::string&) { return std::string(); });
  EXPECT_TRUE(post.BeginField("html"));
  EXPECT_TRUE(post.Append(std::string(900, 'a')));
  EXPECT_FALSE(post.Append(std::string(200, 'a')));
  EXPECT_NE(post.refusal().find("pass key and hash must come first"), std::string::npos);

  StreamedPost small({1000, 16}, [](const std::string&, const std::string&) { return std::string(); });
  for (const char* name : {"file", "html", "passkey", "hash"}) {
    ASSERT_TRUE(small.BeginField(name) && small.Append("x"));
  }
  // No field follows the hash, so the check runs at Finish. peeked() shows it has run, and its
  // answer is empty.
  small.Finish();
  EXPECT_TRUE(small.peeked() && small.peekRefusal().empty())
      << "a small post in another order still goes through";
}

}  // namespace
