// The Password, Publish and Preview forms under Xvfb with real keys and clicks, against the
// site server: a page prepared from the server as the browse pane prepares it, spans edited as
// the edit pane would report them, and the files the server stores compared byte for byte.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "e2e/publishing_e2e_support.h"
#include "text/text_util.h"
#include "publishing/widgets/password_form.h"
#include "publishing/widgets/preview_form.h"
#include "publishing/widgets/preview_window.h"
#include "publishing/widgets/publish_form.h"
#include "support/fault_proxy.h"
#include "support/file_text.h"
#include "support/private_temp.h"
#include "support/site_server.h"

namespace {

// Registers the Xvfb and GTK environment once for the whole test program; googletest takes
// ownership of the object, and the constant exists only so the registration runs during static
// initialisation.
testing::Environment* const kEnv = testing::AddGlobalTestEnvironment(new pqtest::GtkOnXvfb);

using pqtest::ClickWidget;
using pqtest::FilesIn;
using pqtest::KeyNow;
using pqtest::Script;
using pqtest::TypeNow;
using pqtest::WindowTitled;

// Replaces only the first occurrence of `from`. If it is missing, the expectation fails with the
// missing text, and the text comes back unchanged, so the byte comparison that uses the result
// fails as well instead of passing by accident.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class PublishingDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own private temporary tree, so backups, mail and settings from one test
    // never reach another.
    backup = temp.path() + "/backups";
    std::filesystem::create_directories(backup);
    pqtest::SiteServer::Options o;
    o.backupDir = backup;
    o.flags = "YYY";
    // The server writes outgoing mail into a file under the temporary folder, which
    // ForgottenPasswordIsMailed reads back.
    o.extraArgs = {"--mail-file", temp.path() + "/mail.txt", "--mail-interval", "0"};
    site = std::make_unique<pqtest::SiteServer>(o);
    // Nothing below can run without the server, so a failed start stops the test here rather than
    // producing a cascade of failures.
    ASSERT_TRUE(site->ok());
    // The host's settings file lives in the temporary folder, so remembered passwords and device
    // tokens are written there and checked there.
    host = std::make_unique<pqtest::TestHost>(temp.path() + "/config/settings.ini");
  }
  void TearDown() override {
    // The screenshot is taken before any window is closed, so it shows what was on screen when the
    // test failed.
    if (HasFailure()) pqtest::Shot("-failure");
    // Preview windows outlive their forms, so they are closed here. The pump then lets GTK finish
    // tearing them down before the next test starts.
    pq::PreviewWindow::CloseAll();
    pqtest::Pump(200);
  }
  std::string Url(const std::string& file) const { return site->url() + "/" + file; }
  std::string Stored(const std::string& file) const { return pqtest::ReadFile(site->root() + "/" + file); }

  // Runs the Password form with a script that types the password and presses Enter.
  pq::Password::Result PublishWith(pq::Password& form, Script& script) {
    // The script has to be running before Run, because Run returns only with the form's result;
    // the script's steps fire while the form runs.
    script.Start();
    const auto result = form.Run();
    // If a step's condition never held, the pending step's name is reported, which shows where the
    // dialog flow stopped.
    EXPECT_TRUE(script.Done()) << "left at: " << script.Pending();
    return result;
  }
  // Mapped rather than merely visible: the window is actually on the X display, so clicks and keys
  // sent to it can land.
  static bool Shown(GtkWindow* w) { return w && gtk_widget_get_mapped(GTK_WIDGET(w)); }

  pqtest::PrivateTemp temp;
  std::string backup;
  std::unique_ptr<pqtest::SiteServer> site;
  std::unique_ptr<pqtest::TestHost> host;
};

TEST_F(PublishingDialogs, EditedSpanIsStoredAndNothingElseChanges) {
  const std::string before = Stored("index.htm");
  // The page is prepared from the server with no child frames, the same way the browse pane
  // prepares it.
  ASSERT_TRUE(host->Prepare({Url("index.htm"), {}}));
  // An empty frame path means the top document; the span's new text is given as the edit pane
  // would report it.
  host->live().Edit({}, "ZZZEDIT2", "Fresh bread every morning");

  pq::Password form(nullptr, *host);
  std::chrono::steady_clock::time_point publishShown;
  Script script;
  script
      .Then("password form shown", [&] { return Shown(form.Window()); },
            [&] {
              // The prompt names the site's address, so the check proves the form was built for
              // this server.
              EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(form.Label1))),
                        "Please enter password for " + site->url());
              ClickWidget(form.PasswordBox);
              TypeNow("demo");
            })
      .Then("password typed",
            [&] { return std::string(gtk_entry_get_text(GTK_ENTRY(form.PasswordBox))) == "demo"; },
            [&] {
              pqtest::Shot("-password");
              KeyNow("Return");
            })
      .Then("publishing form shown", [&] { return Shown(WindowTitled("Publish Changes")); },
            [&] { publishShown = std::chrono::steady_clock::now(); })
      .Then("animation running", [&] {
              // This waits about a second after the Publish form appears, so the screenshot below
              // catches its animation mid-run.
              return std::chrono::steady_clock::now() - publishShown > std::chrono::milliseconds(900);
            },
            [&] { pqtest::Shot("-publishing"); });
  EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
  // Measured after Run returns: this covers the whole time the Publish form was up.
  const auto shownFor = std::chrono::steady_clock::now() - publishShown;
  EXPECT_EQ(host->completed, 1);
  EXPECT_EQ(host->refreshes, 1);
  // The 100 ms below six seconds allows for the gap between the form mapping and the script step
  // noticing it.
  EXPECT_GE(shownFor, std::chrono::milliseconds(5900)) << "the form stays at least six seconds";

  // The whole stored file is compared: only the edited span's text may differ from the bytes
  // served before.
  EXPECT_EQ(Stored("index.htm"),
            Replaced(before, "Welcome to the Lindenhof Bakery", "Fresh bread every morning"));
  // The server keeps exactly one backup per stored page, so one file here means one store.
  EXPECT_EQ(FilesIn(backup), 1);
  EXPECT_EQ(host->dropped, std::vector<std::string>{Url("index.htm")});
}

TEST_F(PublishingDialogs, Latin1PageStaysLatin1) {
  const std::string before = Stored("history.htm");
  ASSERT_TRUE(host->Prepare({Url("history.htm"), {}}));
  EXPECT_EQ(host->Record().page.source.charset, "windows-1252");
  // The new text is given in UTF-8.
  host->live().Edit({}, "ZZZEDIT2", "Notre histoire \xC3\xA9 \xE2\x82\xAC");
  pq::Password form(nullptr, *host);
  Script script;
  script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
    ClickWidget(form.PasswordBox);
    TypeNow("demo");
    KeyNow("Return");
  });
  EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
  // The page stays in its own single-byte charset: one character is stored as one byte, and one it
  // cannot hold is stored as a numeric character reference.
  EXPECT_EQ(Stored("history.htm"), Replaced(before, "Our history", "Notre histoire \xE9 &#8364;"));
}

// A publication whose reply is lost or cut short after the page was stored is neither
// "failed" nor guessed: the website is asked, and the very bytes posted mean published.
TEST_F(PublishingDialogs, AReplyLostAfterTheStoreIsReportedAsPublished) {
  // Each round stores a page, so the next round's expected file must start from the heading text
  // the previous round left behind.
  std::string was = "This week";
  for (const auto fault : {pqtest::FaultProxy::Fault::LoseReply, pqtest::FaultProxy::Fault::CutShort}) {
    SCOPED_TRACE(fault == pqtest::FaultProxy::Fault::LoseReply ? "reply lost" : "reply cut short");
    pqtest::FaultProxy proxy(site->url());
    proxy.SetFault(fault);
    const std::string before = Stored("index.htm");
    // A fresh host for each round, so counters such as `completed` start from zero and nothing
    // carries over from the previous publication.
    host = std::make_unique<pqtest::TestHost>(temp.path() + "/config/settings.ini");
    ASSERT_TRUE(host->Prepare({proxy.url() + "/index.htm", {}}));
    const std::string typed = fault == pqtest::FaultProxy::Fault::LoseReply ? "Lost reply" : "Short reply";
    host->live().Edit({}, "ZZZEDIT6", typed);
    pq::Password form(nullptr, *host);
    Script script;
    script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
      ClickWidget(form.PasswordBox);
      TypeNow("demo");
      KeyNow("Return");
    });
    EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
    // Exactly one publication passed the proxy, so the lost or cut reply was settled by asking the
    // website, not by posting again.
    EXPECT_EQ(proxy.Publications(), 1);
    EXPECT_EQ(host->completed, 1);
    // Both fault kinds must end with the typed text stored, proving the post reached the server
    // before the reply failed.
    EXPECT_EQ(Stored("index.htm"), Replaced(before, "<h2>" + was, "<h2>" + typed));
    was = typed;
  }
}

// Cancel while the website holds the pass-key request, the post, or the post's reply: the
// transfer is aborted, the form goes at once, and the user is told what became of the page (a
// post that may have been stored is checked on the website).
TEST_F(PublishingDialogs, CancelWhileTheWebsiteHoldsARequestSaysWhatBecameOfThePage) {
  using Fault = pqtest::FaultProxy::Fault;
  // Only the case held after the store expects a publication; its message stays empty because its
  // path never reads one.
  const struct {
    const char* name;
    Fault fault;
    bool stored;
    std::string told;  // what the cancel says when nothing was seen stored
  } cases[] = {
      {"pass-key request held", Fault::HoldPassKey, false,
       "Publishing was cancelled. Nothing was published.\n\n"
       "These pages were not published: index.htm."},
      // The post was on its way: the website might still store it, so one look is not final.
      {"post held before the server", Fault::HoldPost, false,
       "Publishing was cancelled.\n\nThese pages are not on the website yet, but the website may "
       "still store them: index.htm. Pagequill keeps looking for up to "},
      {"reply held after the store", Fault::HoldReply, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pqtest::FaultProxy proxy(site->url());
    proxy.SetFault(c.fault);
    const std::string before = Stored("index.htm");
    host = std::make_unique<pqtest::TestHost>(temp.path() + "/config/settings.ini");
    ASSERT_TRUE(host->Prepare({proxy.url() + "/index.htm", {}}));
    const std::string typed = std::string("Cancelled: ") + c.name;
    host->live().Edit({}, "ZZZEDIT6", typed);
    pq::Password form(nullptr, *host);
    // The moments Cancel was clicked and the Publish form went, as the display saw them.
    gint64 clicked = 0, gone = 0;
    std::string message;
    GtkWindow* box = nullptr;
    Script script;
    script
        .Then("password form shown", [&] { return Shown(form.Window()); },
              [&] {
                ClickWidget(form.PasswordBox);
                TypeNow("demo");
                KeyNow("Return");
              })
        .Then("request held by the website",
              [&] { return proxy.Held() == 1 && Shown(WindowTitled("Publish Changes")); },
              [&] {
                GtkWindow* publish = WindowTitled("Publish Changes");
                // The unmap handler stamps the moment the Publish form left the screen, measured
                // on the same monotonic clock as the click.
                g_signal_connect(publish, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer at) {
                                   *static_cast<gint64*>(at) = g_get_monotonic_time();
                                 }),
                                 &gone);
                pqtest::Shot("-held");
                ClickWidget(pqtest::FindByName(GTK_WIDGET(publish), "CancelButton"));
                clicked = g_get_monotonic_time();
              });
    // In the held-reply case the page is already on the website, so the cancel ends as a
    // publication and no outcome box appears.
    if (c.stored) {
      EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
      EXPECT_EQ(host->completed, 1) << "the check found the page stored";
      // As after any publication: the page is marked published and the browse pane reloaded.
      EXPECT_EQ(host->refreshes, 1);
      EXPECT_EQ(Stored("index.htm"), Replaced(before, "<h2>This week", "<h2>" + typed));
    } else {
      // More steps are appended to the same script before it runs, so the flow continues through
      // the outcome box and back to the password form.
      script
          .Then("outcome shown", [&] { return Shown(box = WindowTitled("Publishing Cancelled")); },
                [&] {
                  message = pqtest::LabelTexts(GTK_WIDGET(box));
                  pqtest::Shot("-outcome");
                  ClickWidget(pqtest::FindByName(GTK_WIDGET(box), "OKButton"));
                })
          .Then("back at the password form",
                [&] { return !Shown(WindowTitled("Publishing Cancelled")) && Shown(form.Window()); },
                [&] { ClickWidget(form.CancelButton); });
      EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Cancelled);
      // A substring search: in the held-post case the expected text ends at "up to ", so the time
      // limit that follows is not checked.
      EXPECT_NE(message.find(c.told), std::string::npos) << message;
      EXPECT_EQ(host->completed, 0);
      EXPECT_EQ(host->refreshes, 0);
      // The post never got past the proxy, so the stored file must still be the one read before
      // this round.
      EXPECT_EQ(Stored("index.htm"), before) << "the post never reached the website";
      EXPECT_EQ(proxy.Publications(), 0);
    }
    // In every case exactly one request was held, which shows Cancel arrived while the website
    // held it.
    EXPECT_EQ(proxy.Held(), 1);
    ASSERT_NE(gone, 0) << "the Publish form never closed";
    // The click's own tool returns after the press, so the form may already have gone.
    EXPECT_LT(gone - clicked, G_TIME_SPAN_SECOND) << "the form closes within a second";
    // The held request is let go before the proxy goes out of scope at the end of the round.
    proxy.Release();
  }
}

TEST_F(PublishingDialogs, UntouchedPagePostsNothingAndCompletes) {
  const std::string before = Stored("index.htm");
  ASSERT_TRUE(host->Prepare({Url("index.htm"), {}}));
  pq::Password form(nullptr, *host);
  Script script;
  script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
    // With nothing changed nothing is sent, so no password is needed.
    ClickWidget(form.OKButton);
  });
  EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
  EXPECT_EQ(host->completed, 1);
  EXPECT_EQ(Stored("index.htm"), before);
  // No backup means the server stored nothing.
  EXPECT_EQ(FilesIn(backup), 0) << "nothing was posted";
  EXPECT_TRUE(host->dropped.empty());
}

TEST_F(PublishingDialogs, WrongPasswordShowsTheErrorAndTheRightOneThenPublishes) {
  const std::string before = Stored("index.htm");
  ASSERT_TRUE(host->Prepare({Url("index.htm"), {}}));
  host->live().Edit({}, "ZZZEDIT6", "Next week");
  pq::Password form(nullptr, *host);
  GtkWindow* errorBox = nullptr;
  Script script;
  script
      .Then("password form shown", [&] { return Shown(form.Window()); },
            [&] {
              ClickWidget(form.PasswordBox);
              TypeNow("wrong");
              KeyNow("Return");
            })
      .Then("error box shown", [&] { return Shown(errorBox = WindowTitled("Error")); },
            [&] {
              EXPECT_TRUE(pqtest::HasLabel(GTK_WIDGET(errorBox), "Wrong password"));
              pqtest::Shot("-error");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(errorBox), "OKButton"));
            })
      .Then("back at the password form",
            [&] { return !Shown(WindowTitled("Error")) && Shown(form.Window()); },
            [&] {
              // After a wrong password there is still no backup, so the rejected attempt stored
              // nothing.
              EXPECT_EQ(FilesIn(backup), 0);
              // The error box hands focus back to the password box, which is why the keys that
              // follow go straight into it.
              EXPECT_TRUE(gtk_widget_has_focus(form.PasswordBox));
              // Selecting everything first makes the typed password replace "wrong" instead of
              // being appended to it.
              KeyNow("ctrl+a");
              TypeNow("demo");
              KeyNow("Return");
            });
  EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
  EXPECT_EQ(host->completed, 1);
  EXPECT_EQ(Stored("index.htm"), Replaced(before, "<h2>This week", "<h2>Next week"));
}

TEST_F(PublishingDialogs, RememberedPasswordIsOfferedAndUntickingForgetsIt) {
  ASSERT_TRUE(host->Prepare({Url("index.htm"), {}}));
  // Passwords are kept under the site's address in lower case, so the lookups below use the same
  // key.
  const std::string key = pq::AsciiLower(site->url());
  {
    pq::Password form(nullptr, *host);
    Script script;
    script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
      // No password has been stored for this site yet, so the box starts unticked.
      EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(form.RememberCheckbox)));
      ClickWidget(form.RememberCheckbox);
      ClickWidget(form.PasswordBox);
      TypeNow("demo");
      KeyNow("Return");
    });
    EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
  }
  EXPECT_EQ(host->UserSettings().GetSetting("passwords", key), "demo");
  struct stat st {};
  ASSERT_EQ(stat((temp.path() + "/config/settings.ini").c_str(), &st), 0);
  // Only the owner may read or write the settings file, since it now holds a password.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    pq::Password form(nullptr, *host);
    Script script;
    script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
      // The second form comes up with the remembered password filled in and the box ticked.
      EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(form.PasswordBox))), "demo");
      EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(form.RememberCheckbox)));
      ClickWidget(form.RememberCheckbox);
      ClickWidget(form.OKButton);
    });
    EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
  }
  EXPECT_EQ(host->UserSettings().GetSetting("passwords", key, "absent"), "");
}

// A key request from a loopback address of its own, as a stranger would send it; its reply.
std::string KeyRequestFrom(const std::string& source, const std::string& url) {
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  // Binding to another 127.x address makes the request come from its own source address instead of
  // the host's.
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  // The five-second receive limit ends the read loop even if the server never closes the
  // connection.
  timeval limit{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string reply;
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    const std::string request = "GET /pagequill/?type=passkey&now=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buf[4096];
      // Reads until the server closes the connection (the request asks for that), the limit
      // expires, or an error occurs.
      for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  // The headers are dropped and only the body is returned. If no blank line is found, the whole
  // reply is returned, including an empty one when the connection failed.
  return reply.substr(reply.find("\r\n\r\n") == std::string::npos ? 0 : reply.find("\r\n\r\n") + 4);
}

TEST_F(PublishingDialogs, TheFirstPublicationBringsADeviceTokenThatKeepsTheOwnerIn) {
  // The requests below are raw socket text, so they only work against a plain-http server.
  if (site->url().rfind("http://", 0) != 0) GTEST_SKIP() << "the strangers speak plain http";
  const std::string before = Stored("index.htm");
  const auto publish = [&](const std::string& text) {
    EXPECT_TRUE(host->Prepare({Url("index.htm"), {}}));
    host->live().Edit({}, "ZZZEDIT2", text);
    pq::Password form(nullptr, *host);
    Script script;
    script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
      ClickWidget(form.PasswordBox);
      TypeNow("demo");
      KeyNow("Return");
    });
    return PublishWith(form, script);
  };
  ASSERT_EQ(publish("First"), pq::Password::Result::Published);
  // The first publication leaves a device token stored under the site's lower-case address.
  const std::string kept = host->UserSettings().GetSetting("devices", pq::AsciiLower(site->url()));
  // The token's shape is digits, a colon, then forty lower-case hex digits.
  EXPECT_TRUE(std::regex_match(kept, std::regex("[0-9]+:[0-9a-f]{40}"))) << kept;

  // Strangers on 300 addresses take every anonymous pass key.
  int refused = 0;
  // This uses 300 source addresses: third octet 10 for i below 200 and 11 after, fourth octet 1 to
  // 200. For example, i = 250 gives 127.0.11.51.
  for (int i = 0; i < 300; ++i)
    refused += KeyRequestFrom("127.0." + std::to_string(10 + i / 200) + "." + std::to_string(1 + i % 200),
                              site->url())
                   .find("Too many pass keys") != std::string::npos;
  // At least one refusal shows the strangers used up the anonymous pass keys.
  EXPECT_GT(refused, 0);
  // Even the host's own address is refused without a token.
  EXPECT_NE(KeyRequestFrom("127.0.0.1", site->url()).find("Too many pass keys"), std::string::npos)
      << "without the token the owner would be kept out";
  // This second publication succeeding is what shows the kept token lets the owner in.
  ASSERT_EQ(publish("Second"), pq::Password::Result::Published);
  // Compared with the original bytes: "Second" fully replaces the span, and nothing of "First" is
  // left.
  EXPECT_EQ(Stored("index.htm"), Replaced(before, "Welcome to the Lindenhof Bakery", "Second"));
}

TEST_F(PublishingDialogs, CancelPublishesNothing) {
  const std::string before = Stored("index.htm");
  ASSERT_TRUE(host->Prepare({Url("index.htm"), {}}));
  host->live().Edit({}, "ZZZEDIT2", "Never sent");
  pq::Password form(nullptr, *host);
  Script script;
  script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
    ClickWidget(form.CancelButton);
  });
  // Cancel on the password form posts nothing, so there is no completion and the stored page is
  // unchanged.
  EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Cancelled);
  EXPECT_EQ(host->completed, 0);
  EXPECT_EQ(Stored("index.htm"), before);
}

TEST_F(PublishingDialogs, ForgottenPasswordIsMailed) {
  ASSERT_TRUE(host->Prepare({Url("index.htm"), {}}));
  host->emailAllowed = true;
  pq::Password form(nullptr, *host);
  GtkWindow* notice = nullptr;
  Script script;
  script
      .Then("password form shown", [&] { return Shown(form.Window()); },
            [&] { ClickWidget(form.LabelForgot); })
      .Then("notice shown", [&] { return Shown(notice = WindowTitled("Forgotten Password")); },
            [&] { ClickWidget(pqtest::FindByName(GTK_WIDGET(notice), "OKButton")); })
      .Then("back at the password form",
            [&] { return !Shown(WindowTitled("Forgotten Password")); },
            [&] { ClickWidget(form.CancelButton); });
  EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Cancelled);
  // The mail the server wrote to the file carries the password.
  EXPECT_NE(pqtest::ReadFile(temp.path() + "/mail.txt").find("demo"), std::string::npos);
}

TEST_F(PublishingDialogs, ForgottenPasswordIsOfferedOnlyWhereTheSiteAllowsIt) {
  ASSERT_TRUE(host->Prepare({Url("index.htm"), {}}));
  for (const bool allowed : {false, true}) {
    host->emailAllowed = allowed;
    pq::Password form(nullptr, *host);
    // Starts as the opposite of the expected value, so a step that never ran fails the check
    // below.
    bool visible = !allowed;
    Script script;
    script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
      visible = gtk_widget_get_visible(form.LabelForgot);
      ClickWidget(form.CancelButton);
    });
    EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Cancelled);
    EXPECT_EQ(visible, allowed) << "second flag " << (allowed ? "Y" : "N");
  }
}

TEST_F(PublishingDialogs, FramesetSendsOnlyTheEditedFrame) {
  // The tree is a top frameset holding a menu and an inner frameset, and the inner one holds news
  // and hours. The path {1, 0} below is the inner frameset's first frame, frame-news.htm.
  const pqtest::FrameShape shape{
      Url("frames.htm"),
      {{Url("frame-menu.htm"), {}},
       {Url("frame-inner.htm"), {{Url("frame-news.htm"), {}}, {Url("frame-hours.htm"), {}}}}}};
  std::map<std::string, std::string> before;
  for (const char* f : {"frames.htm", "frame-menu.htm", "frame-inner.htm", "frame-news.htm",
                        "frame-hours.htm"})
    before[f] = Stored(f);
  ASSERT_TRUE(host->Prepare(shape));
  host->live().Edit({1, 0}, "ZZZEDIT1", "News of the week");
  pq::Password form(nullptr, *host);
  Script script;
  script.Then("password form shown", [&] { return Shown(form.Window()); }, [&] {
    ClickWidget(form.PasswordBox);
    TypeNow("demo");
    KeyNow("Return");
  });
  EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Published);
  // Every file of the frameset is compared: only frame-news.htm may differ.
  for (const auto& [file, bytes] : before) {
    if (file == "frame-news.htm")
      EXPECT_EQ(Stored(file), Replaced(bytes, "This week at the Lindenhof", "News of the week"));
    else
      EXPECT_EQ(Stored(file), bytes) << file;
  }
  EXPECT_EQ(FilesIn(backup), 1);
  // Only the edited frame was stored, and its single backup above matches this.
  EXPECT_EQ(host->storedFiles, std::vector<std::string>{"frame-news.htm"});
}

TEST_F(PublishingDialogs, CancelBetweenSubmissionsTellsWhatWasAlreadyStored) {
  const pqtest::FrameShape shape{
      Url("frames.htm"),
      {{Url("frame-menu.htm"), {}},
       {Url("frame-inner.htm"), {{Url("frame-news.htm"), {}}, {Url("frame-hours.htm"), {}}}}}};
  const std::string menu = Stored("frame-menu.htm"), news = Stored("frame-news.htm");
  ASSERT_TRUE(host->Prepare(shape));
  // Two frames are edited, so publishing needs two submissions: the menu at {0} and the news at
  // {1, 0}.
  host->live().Edit({0}, "ZZZEDIT1", "Menu of the week");
  host->live().Edit({1, 0}, "ZZZEDIT1", "News of the week");
  pq::Password form(nullptr, *host);
  // The user presses Cancel while the first frame is being sent.
  host->afterSubmission = [&](const std::string&) {
    if (host->dropped.size() != 1) return;
    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish Changes")), "CancelButton"));
    // The pump lets the click be processed before the publishing code goes on to the next
    // submission.
    pqtest::Pump(300);
  };
  GtkWindow* errorBox = nullptr;
  std::string message;
  Script script;
  script
      .Then("password form shown", [&] { return Shown(form.Window()); },
            [&] {
              ClickWidget(form.PasswordBox);
              TypeNow("demo");
              KeyNow("Return");
            })
      .Then("outcome shown", [&] { return Shown(errorBox = WindowTitled("Publishing Cancelled")); },
            [&] {
              message = pqtest::LabelTexts(GTK_WIDGET(errorBox));
              pqtest::Shot("-cancelled");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(errorBox), "OKButton"));
            })
      .Then("back at the password form",
            [&] { return !Shown(WindowTitled("Publishing Cancelled")); },
            [&] { ClickWidget(form.CancelButton); });
  EXPECT_EQ(PublishWith(form, script), pq::Password::Result::Cancelled);
  EXPECT_NE(message.find("Publishing was cancelled. These pages were already published: "
                         "frame-menu.htm.\n\nThese pages were not published: frame-news.htm."),
            std::string::npos)
      << message;
  EXPECT_EQ(host->completed, 0);
  // The menu was stored before Cancel took effect, while the news frame never left.
  EXPECT_NE(Stored("frame-menu.htm"), menu);
  EXPECT_EQ(Stored("frame-news.htm"), news);
  // One backup: the menu's store.
  EXPECT_EQ(FilesIn(backup), 1);
}

TEST_F(PublishingDialogs, PreviewShowsTheEditedTextBeforeAnythingIsPosted) {
  const std::string before = Stored("index.htm");
  ASSERT_TRUE(host->Prepare({Url("index.htm"), {}}));
  host->live().Edit({}, "ZZZEDIT2", "Previewed headline");
  pq::Preview form(nullptr, *host);
  const auto start = std::chrono::steady_clock::now();
  Script script;
  script.Then("preview form shown", [&] { return Shown(form.Window()); },
              [&] { pqtest::Shot("-preparing"); });
  script.Start();
  // Run returns the preview window, which stays open after the form has gone.
  pq::PreviewWindow* window = form.Run();
  EXPECT_TRUE(script.Done());
  ASSERT_NE(window, nullptr);
  // Preparing a preview keeps the form up for at least three and a half seconds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
  EXPECT_TRUE(pqtest::WaitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(window->Window())); }));
  EXPECT_NE(window->View().OuterHTML().find("Previewed headline"), std::string::npos);
  pqtest::Pump(500);
  pqtest::Shot("-window");
  // A preview only prepares copies; the server's file and its backups stay untouched.
  EXPECT_EQ(Stored("index.htm"), before);
  EXPECT_EQ(FilesIn(backup), 0);
  // The window outlives the form and reports its closing.
  bool quit = false;
  // The window reports its closing through Quit, which is set here so Close can be observed.
  window->Quit = [&] { quit = true; };
  window->Close();
  EXPECT_TRUE(quit);
}

TEST_F(PublishingDialogs, FramesetPreviewShowsEachFrameFromItsCopy) {
  const pqtest::FrameShape shape{
      Url("frames.htm"),
      {{Url("frame-menu.htm"), {}},
       {Url("frame-inner.htm"), {{Url("frame-news.htm"), {}}, {Url("frame-hours.htm"), {}}}}}};
  ASSERT_TRUE(host->Prepare(shape));
  host->live().Edit({1, 0}, "ZZZEDIT1", "Framed preview news");
  pq::Preview form(nullptr, *host);
  pq::PreviewWindow* window = form.Run();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(pqtest::WaitFor([&] {
    // The edited frame's preview is loaded asynchronously, so this waits until the edited text
    // appears in it.
    return window->View().OuterHTML({1, 0}).find("Framed preview news") != std::string::npos;
  }));
  // Each frame shows its preview copy, the untouched ones too.
  EXPECT_NE(window->View().FrameLocation({0}).value_or("").find("frmpreview"), std::string::npos);
  // The untouched menu frame still shows its own content from its preview copy.
  EXPECT_NE(window->View().OuterHTML({0}).find("Weekly news"), std::string::npos);
  // The host's frame entry 1 has a preview file recorded.
  EXPECT_FALSE(host->Frames()[1].PreviewFile.empty());
  // The pause gives every frame time to render before the screenshot.
  pqtest::Pump(1500);
  pqtest::Shot("-frames");
}

}  // namespace
