// What the user is told after a post with no reply that tells, through the whole program: a
// fault proxy on 127.0.0.1 in front of the site server delays, swallows, stores and then dies,
// or answers 503, and each case ends with the exact message and the page as the server holds
// it. No later publication calls the user's own bytes someone else's change.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "browse_e2e_support.h"
#include "e2e/publishing_e2e_support.h"
#include "main_window_point.h"
#include "shell/widgets/pagequill_app.h"
#include "support/fault_proxy.h"
#include "support/file_text.h"
#include "support/memory_settings.h"
#include "support/site_server.h"

namespace {

using namespace std::chrono_literals;
using pq::TabHeader;
using pq::ToolbarButton;
using pqtest::ClickWidget;
using pqtest::KeyNow;
using pqtest::Script;
using pqtest::TypeNow;
using pqtest::WindowTitled;

bool Shown(GtkWindow* w) { return w && gtk_widget_get_mapped(GTK_WIDGET(w)); }

// Short limits, so that each case ends in seconds: the post is given up after 5 s, and the
// website is looked at for 8 s more.
constexpr auto kPostTimeout = 5s;
constexpr auto kSiteTimeLimit = 8s;

constexpr const char* kPage = "<html><head><meta http-equiv=\"Content-Type\" "
                              "content=\"text/html; charset=utf-8\"><title>Outcomes</title></head>"
                              "<body>\n<p>Fresh bread every morning.</p>\n<p>Open nine to five.</p>\n"
                              "</body></html>\n";

class PublishOutcomes : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (!pqtest::BrowseE2E::Get().ok()) return;
    pqtest::SiteServer::Options o;
    o.backupDir = pqtest::BrowseE2E::Get().temp() + "/../outcome-backups";
    std::filesystem::create_directories(o.backupDir);
    site_ = new pqtest::SiteServer(o);
    if (!site_->ok()) return;
    settings_ = new pq::MemorySettings();
    settings_->SaveSetting("HideMsg", "DifferentLayout", "Y");
    settings_->SaveSetting("Publish", "PostTimeout", std::to_string(kPostTimeout.count()));
    settings_->SaveSetting("Publish", "SiteTimeLimit", std::to_string(kSiteTimeLimit.count()));
    home_ = site_->url() + "/index.htm";
    app_ = new pq::PagequillApp(*settings_, {home_.c_str(), nullptr});
    app_->Start();
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
    delete settings_;
    delete site_;
  }
  void SetUp() override {
    ASSERT_TRUE(pqtest::BrowseE2E::Get().ok()) << "no Xvfb display";
    ASSERT_TRUE(site_ && site_->ok()) << "the site server did not start";
    ASSERT_TRUE(pqtest::WaitFor([] { return !W().Form().FirstActivation(); }, 30s));
    ASSERT_TRUE(WaitReady());
    // Each case has a page of its own, as the website first has it.
    file_ = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".htm";
    std::ofstream(site_->root() + "/" + file_, std::ios::binary) << kPage;
    proxy_ = std::make_unique<pqtest::FaultProxy>(site_->url());
    if (W().State().CurrentTab != TabHeader::ImgBrowse)
      Click(W().Header(TabHeader::ImgBrowse).Widget(), 20, 10);
  }
  void TearDown() override {
    if (HasFailure()) pqtest::ShotOf("-failure");
    // Nothing the program still watches may outlive the case (it would be told of later).
    pqtest::WaitFor([] { return !Shown(WindowTitled("Publishing Result")); }, 1s);
    proxy_.reset();
  }

  static pq::MainFormWindow& W() { return app_->Window(); }
  std::string Stored() const { return pqtest::ReadFile(site_->root() + "/" + file_); }

  static void Xdo(const std::vector<std::string>& args) {
    pqtest::XdoNow(args);
    pqtest::Pump(150);
  }
  static void Click(GtkWidget* w, int x, int y) {
    const auto [sx, sy] = pqtest::MainWindowPoint(W(), w, x, y);
    Xdo({"mousemove", "--sync", std::to_string(sx + 1), std::to_string(sy)});
    Xdo({"mousemove", "--sync", std::to_string(sx), std::to_string(sy)});
    Xdo({"click", "1"});
  }
  static bool WaitReady() {
    return pqtest::WaitFor([] {
      return gtk_widget_get_sensitive(W().Header(TabHeader::ImgEdit).Widget()) &&
             !W().State().EditTabPreparing && !W().BrowsePaneWidget().View().Busy();
    }, 30s);
  }
  // Opens the case's page through the proxy, and types `text` where the caret starts.
  void OpenAndType(const std::string& text) {
    Click(W().Header(TabHeader::ImgBrowse).Widget(), 20, 10);
    Click(W().AddressBox().TextBox(), 20, 10);
    Xdo({"key", "ctrl+a"});
    Xdo({"type", "--delay", "5", proxy_->url() + "/" + file_});
    Xdo({"key", "Return"});
    ASSERT_TRUE(WaitReady());
    TypeMore(text);
  }
  static void TypeMore(const std::string& text) {
    // A click on the header of a window just drawn can be lost: repeated until the tab shows.
    for (int attempt = 0; attempt < 3 && W().State().CurrentTab != TabHeader::ImgEdit; ++attempt) {
      Click(W().Header(TabHeader::ImgEdit).Widget(), 40, 12);
      pqtest::WaitFor([] { return W().State().CurrentTab == TabHeader::ImgEdit; }, 3s);
    }
    ASSERT_EQ(W().State().CurrentTab, TabHeader::ImgEdit);
    pq::engine::WebView& view = W().EditPaneWidget().View();
    const auto& initial = W().EditPaneWidget().Control().InitialControl();
    ASSERT_TRUE(pqtest::WaitFor([&] {
      auto active = view.ActiveElement(initial.frame);
      return active && active->id == initial.id;
    }, 10s));
    Xdo({"type", "--delay", "20", text});
    const std::string word = text.substr(0, text.find(' '));
    ASSERT_TRUE(pqtest::WaitFor([&] {
      const auto span = view.ElementById(initial.frame, initial.id);
      return span && span->text.find(word) != std::string::npos;
    }, 10s)) << "the typed \"" << text << "\" did not reach the page";
    pqtest::Pump(300);
  }
  static void TypeThePassword() {
    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish")), "PasswordBox"));
    KeyNow("ctrl+a");
    TypeNow("demo");
    KeyNow("Return");
  }
  // A message box's words, without its button's.
  static std::string MessageOf(GtkWindow* box) {
    std::string text = pqtest::LabelTexts(GTK_WIDGET(box));
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "OK\n") == 0) text.resize(text.size() - 3);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // The words of the message box titled `title`, then its OK.
  static std::function<void()> ReadAndClose(const char* title, std::string& text) {
    return [title, &text] {
      text = MessageOf(WindowTitled(title));
      pqtest::ShotOf(std::string("-") + title);
      ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled(title)), "OKButton"));
    };
  }
  static void CancelThePasswordForm() {
    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish")), "CancelButton"));
  }
  // Presses Publish and expects it to complete: no conflict, no error.
  void PublishCompletes() {
    bool trouble = false;
    Script script;
    script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
        .Then("complete dialog shown",
              [&] {
                trouble = trouble || Shown(WindowTitled("Page Changed on the Website")) ||
                          Shown(WindowTitled("Error"));
                if (trouble) KeyNow("Escape");
                return Shown(WindowTitled("Publishing Complete"));
              },
              [] {
                ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publishing Complete")), "OKbutton"));
              });
    script.Start();
    Click(W().Buttons().Button(ToolbarButton::Publish).Widget(), 29, 25);
    EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
    EXPECT_FALSE(trouble) << "the user's own bytes were taken for someone else's change";
    pqtest::Pump(300);
  }

  static pqtest::SiteServer* site_;
  static pq::MemorySettings* settings_;
  static pq::PagequillApp* app_;
  static std::string home_;
  std::string file_;
  std::unique_ptr<pqtest::FaultProxy> proxy_;
};

pqtest::SiteServer* PublishOutcomes::site_ = nullptr;
pq::MemorySettings* PublishOutcomes::settings_ = nullptr;
pq::PagequillApp* PublishOutcomes::app_ = nullptr;
std::string PublishOutcomes::home_;

// The website stores the post 3 s after the program stopped waiting for its reply: the form
// says the changes are not on the website yet, looks again, and ends as any publication.
TEST_F(PublishOutcomes, APostStoredAfterTheDeadlineIsFoundAndCompletes) {
  proxy_->SetFault(pqtest::FaultProxy::Fault::LateStore);
  proxy_->SetDelay(kPostTimeout + 3s);
  OpenAndType("Late ");
  std::string meanwhile;
  Script script;
  script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("not on the website yet",
            [] {
              return pqtest::LabelHolding(GTK_WIDGET(WindowTitled("Publish Changes")),
                                          "not on the website yet") != nullptr;
            },
            [&] {
              meanwhile = pqtest::LabelTexts(GTK_WIDGET(WindowTitled("Publish Changes")));
              pqtest::ShotOf("-looking-again");
            })
      .Then("complete dialog shown", [] { return Shown(WindowTitled("Publishing Complete")); },
            [] {
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publishing Complete")), "OKbutton"));
            });
  script.Start();
  Click(W().Buttons().Button(ToolbarButton::Publish).Widget(), 29, 25);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  EXPECT_TRUE(std::regex_search(meanwhile, std::regex("Your changes are not on the website yet\\. The "
                                                      "website may still store them: Pagequill looks "
                                                      "again for up to [0-9]+ seconds\\.")))
      << meanwhile;
  EXPECT_EQ(proxy_->LateStores(), 1);
  EXPECT_NE(Stored().find("Late Fresh bread"), std::string::npos) << Stored();

  proxy_->SetFault(pqtest::FaultProxy::Fault::None);
  TypeMore("Later ");
  PublishCompletes();
  EXPECT_NE(Stored().find("Late Later Fresh bread"), std::string::npos) << Stored();
}

// The post never reaches the site script: "not published" only once the site script's time
// limit has passed, and publishing again is no conflict.
TEST_F(PublishOutcomes, APostNeverStoredIsNotPublishedOnlyAfterTheTimeLimit) {
  proxy_->SetFault(pqtest::FaultProxy::Fault::HoldPost);
  OpenAndType("Lost ");
  std::string error;
  gint64 clicked = 0, told = 0;
  Script script;
  script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("error shown", [] { return Shown(WindowTitled("Error")); },
            [&] {
              told = g_get_monotonic_time();
              ReadAndClose("Error", error)();
            })
      .Then("back at the password form", [] { return !Shown(WindowTitled("Error")); },
            CancelThePasswordForm);
  script.Start();
  clicked = g_get_monotonic_time();
  Click(W().Buttons().Button(ToolbarButton::Publish).Widget(), 29, 25);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  EXPECT_EQ(error,
            "The website did not answer the post of your changes in time. Pagequill looked at the "
            "page again until the website's time for storing it had passed, and the website still "
            "has it as it was: your changes were not published.");
  EXPECT_GE(told - clicked, (kPostTimeout + kSiteTimeLimit).count() * G_TIME_SPAN_SECOND);
  EXPECT_EQ(Stored(), kPage);
  proxy_->Release();

  proxy_->SetFault(pqtest::FaultProxy::Fault::None);
  PublishCompletes();
  EXPECT_NE(Stored().find("Lost Fresh bread"), std::string::npos) << Stored();
}

// Cancel while the post is held; the website stores it 6 s later. The Cancel is answered at
// once with "not on the website yet", and the late store is reported when it is seen.
TEST_F(PublishOutcomes, CancelMidPostWithALateStoreIsReportedWhenSeen) {
  proxy_->SetFault(pqtest::FaultProxy::Fault::LateStore);
  proxy_->SetDelay(4s);
  OpenAndType("Cancelled ");
  std::string cancelled, result;
  gint64 clicked = 0, gone = 0;
  Script script;
  script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("post held", [&] { return proxy_->Held() == 1 && Shown(WindowTitled("Publish Changes")); },
            [&] {
              GtkWindow* publish = WindowTitled("Publish Changes");
              g_signal_connect(publish, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer at) {
                                 *static_cast<gint64*>(at) = g_get_monotonic_time();
                               }),
                               &gone);
              ClickWidget(pqtest::FindByName(GTK_WIDGET(publish), "CancelButton"));
              clicked = g_get_monotonic_time();
            })
      .Then("outcome shown", [] { return Shown(WindowTitled("Publishing Cancelled")); },
            ReadAndClose("Publishing Cancelled", cancelled))
      .Then("back at the password form", [] { return !Shown(WindowTitled("Publishing Cancelled")); },
            CancelThePasswordForm)
      .Then("the late store reported", [] { return Shown(WindowTitled("Publishing Result")); },
            ReadAndClose("Publishing Result", result));
  script.Start();
  Click(W().Buttons().Button(ToolbarButton::Publish).Widget(), 29, 25);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  ASSERT_NE(gone, 0) << "the Publish form never closed";
  EXPECT_LT(gone - clicked, 3 * G_TIME_SPAN_SECOND) << "the Cancel is answered within 3 s";
  EXPECT_TRUE(std::regex_match(cancelled, std::regex(
                  "Publishing was cancelled\\.\n\nThese pages are not on the website yet, but the "
                  "website may still store them: [A-Za-z]+\\.htm\\. Pagequill keeps looking for up "
                  "to [0-9]+ seconds and will tell you what became of them\\.")))
      << cancelled;
  EXPECT_EQ(result, "Your changes to " + file_ +
                        " were published after all: the website has stored them.");
  EXPECT_EQ(proxy_->LateStores(), 1);
  EXPECT_NE(Stored().find("Cancelled Fresh bread"), std::string::npos) << Stored();

  proxy_->SetFault(pqtest::FaultProxy::Fault::None);
  TypeMore("Again ");
  PublishCompletes();
  EXPECT_NE(Stored().find("Cancelled Again Fresh bread"), std::string::npos) << Stored();
}

// The server stores the post and goes down before it replies: the state cannot be known, and
// the user is told how to check. Once it is back, the page it stored is the user's own.
TEST_F(PublishOutcomes, KilledAfterTheStoreTheStateIsUnknownAndThenOurOwn) {
  proxy_->SetFault(pqtest::FaultProxy::Fault::StoreThenDie);
  OpenAndType("Killed ");
  std::string error;
  Script script;
  script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("error shown", [] { return Shown(WindowTitled("Error")); }, ReadAndClose("Error", error))
      .Then("back at the password form", [] { return !Shown(WindowTitled("Error")); },
            CancelThePasswordForm);
  script.Start();
  Click(W().Buttons().Button(ToolbarButton::Publish).Widget(), 29, 25);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  EXPECT_TRUE(std::regex_match(error, std::regex(
                  "The website's reply to the post of your changes (broke off \\(.+\\)|was empty|was "
                  "cut short or was not the Pagequill script's reply)\\. Pagequill could not check "
                  "whether your changes were published\\. Open the page to see which version the "
                  "website has\\.")))
      << error;
  EXPECT_NE(Stored().find("Killed Fresh bread"), std::string::npos) << "stored before the end";

  proxy_->Revive();
  proxy_->SetFault(pqtest::FaultProxy::Fault::None);
  TypeMore("Revived ");
  PublishCompletes();
  EXPECT_NE(Stored().find("Killed Revived Fresh bread"), std::string::npos) << Stored();
}

// The check just before posting gets a 503: a failed check of its own, never a conflict.
TEST_F(PublishOutcomes, AnErrorPageOnTheCheckIsAFailedCheckNotAConflict) {
  OpenAndType("Busy ");
  proxy_->SetFault(pqtest::FaultProxy::Fault::PagesUnavailable);
  std::string error;
  Script script;
  script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("error shown", [] { return Shown(WindowTitled("Error")); }, ReadAndClose("Error", error))
      .Then("back at the password form", [] { return !Shown(WindowTitled("Error")); },
            CancelThePasswordForm);
  script.Start();
  Click(W().Buttons().Button(ToolbarButton::Publish).Widget(), 29, 25);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  EXPECT_EQ(error, "Pagequill could not check " + file_ +
                       " on the website before publishing: the website answered with an error "
                       "(HTTP 503) instead of the page. Nothing was published; please try again "
                       "in a moment.");
  EXPECT_EQ(proxy_->Publications(), 0);
  EXPECT_EQ(Stored(), kPage);

  proxy_->SetFault(pqtest::FaultProxy::Fault::None);
  PublishCompletes();
  EXPECT_NE(Stored().find("Busy Fresh bread"), std::string::npos) << Stored();
}

// A restore of an earlier version that the website holds without answering: Close stops it at
// once, and the user is told it may or may not have happened.
TEST_F(PublishOutcomes, AStalledRestoreIsStoppedByClose) {
  OpenAndType("Versioned ");
  PublishCompletes();  // the page as first written is now an earlier version
  const std::string published = Stored();
  ASSERT_NE(published.find("Versioned "), std::string::npos);
  proxy_->SetFault(pqtest::FaultProxy::Fault::HoldRestore);
  // The message box has the dialog's title: it is told apart by its words.
  const auto stoppedMessage = [] {
    GList* all = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* w = all; w && !found; w = w->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
          pqtest::LabelHolding(GTK_WIDGET(w->data), "The restore was stopped"))
        found = GTK_WINDOW(w->data);
    g_list_free(all);
    return found;
  };
  std::string told;
  gint64 closed = 0, shown = 0;
  Script script;
  script
      .Then("password form shown", [] { return Shown(WindowTitled("Earlier Versions - Password")); },
            [] {
              GtkWidget* form = GTK_WIDGET(WindowTitled("Earlier Versions - Password"));
              ClickWidget(pqtest::FindByName(form, "PasswordBox"));
              KeyNow("ctrl+a");
              TypeNow("demo");
              KeyNow("Return");
            })
      .Then("list shown", [] { return Shown(WindowTitled("Earlier Versions")); },
            [] {
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Earlier Versions")), "RestoreButton"));
            })
      .Then("restore asked", [] { return Shown(WindowTitled("Restore Version")); },
            [] { ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Restore Version")), "YesButton")); })
      .Then("restore held", [&] { return proxy_->Held() == 1; },
            [&] {
              pqtest::ShotOf("-restore-held");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Earlier Versions")), "CloseButton"));
              closed = g_get_monotonic_time();
            })
      .Then("told", [&] { return stoppedMessage() != nullptr; },
            [&] {
              shown = g_get_monotonic_time();
              told = MessageOf(stoppedMessage());
              ClickWidget(pqtest::FindByName(GTK_WIDGET(stoppedMessage()), "OKButton"));
            });
  script.Start();
  ClickWidget(W().EarlierVersionsButton());
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  EXPECT_LT(shown - closed, 3 * G_TIME_SPAN_SECOND) << "Close never waits for the website";
  EXPECT_EQ(told, "The restore was stopped before the website answered, so the version may or may "
                  "not have been restored. Pagequill reloads the page to show what the website "
                  "holds now.");
  EXPECT_TRUE(pqtest::WaitFor([] { return !Shown(WindowTitled("Earlier Versions")); }, 5s));
  EXPECT_EQ(Stored(), published) << "the held restore never reached the server";
  proxy_->Release();
  EXPECT_TRUE(WaitReady());
}

// After the user's own publication a colleague changes another paragraph: the conflict's Reload
// carries the edits made since the publication, counted from what was published, and puts them
// back; publishing again keeps the colleague's change.
TEST_F(PublishOutcomes, ReloadAfterTheUsersOwnPublicationPutsTheEditsBack) {
  OpenAndType("Mine ");
  PublishCompletes();
  ASSERT_NE(Stored().find("Mine Fresh bread"), std::string::npos) << Stored();
  TypeMore("More ");
  {
    std::string page = Stored();
    page.replace(page.find("Open nine to five."), 18, "Open eight to six.");
    std::ofstream(site_->root() + "/" + file_, std::ios::binary) << page;
  }
  std::string conflict, reloaded;
  Script script;
  script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("conflict shown", [] { return Shown(WindowTitled("Page Changed on the Website")); },
            [&] {
              conflict = MessageOf(WindowTitled("Page Changed on the Website"));
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Page Changed on the Website")), "YesButton"));
            })
      .Then("reloaded", [] { return Shown(WindowTitled("Page Reloaded")); },
            ReadAndClose("Page Reloaded", reloaded));
  script.Start();
  Click(W().Buttons().Button(ToolbarButton::Publish).Widget(), 29, 25);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  EXPECT_EQ(conflict.rfind("This page was changed on the website since you opened it: " + file_, 0), 0u)
      << conflict;
  EXPECT_EQ(reloaded, "The page now shows what is on the website, with your changes put back. Check "
                      "it, then publish again.");
  ASSERT_TRUE(WaitReady());
  PublishCompletes();
  const std::string stored = Stored();
  EXPECT_NE(stored.find("Open eight to six."), std::string::npos) << stored;
  EXPECT_NE(stored.find("More "), std::string::npos) << stored;
  EXPECT_NE(stored.find("Mine "), std::string::npos) << stored;
}

}  // namespace
