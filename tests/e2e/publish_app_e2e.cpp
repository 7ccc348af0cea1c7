// Publishing as the user does it in the program: the program object that main() runs, on a
// private Xvfb against the site server and a private copy of the demo site, with real keys and
// clicks. Text typed into the edit pane is published, and the files the server stores are
// compared byte for byte with the ones it had.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <map>
#include <optional>
#include <string>

#include "browse_e2e_support.h"
#include "e2e/publishing_e2e_support.h"
#include "main_window_point.h"
#include "text/text_util.h"
#include "publishing/widgets/preview_window.h"
#include "shell/widgets/pagequill_app.h"
#include "support/fault_proxy.h"
#include "support/file_text.h"
#include "support/site_server.h"
#include "support/test_authority.h"
#include "support/memory_settings.h"

namespace {

using namespace std::chrono_literals;
using pq::TabHeader;
using pq::ToolbarButton;
using pqtest::ClickWidget;
using pqtest::FilesIn;
using pqtest::KeyNow;
using pqtest::Script;
using pqtest::TypeNow;
using pqtest::WindowTitled;

bool Shown(GtkWindow* w) { return w && gtk_widget_get_mapped(GTK_WIDGET(w)); }

// The site's password: long enough for the PHP script, which refuses one under 8 characters.
constexpr const char* kPassword = "demo-pass";

class PublishApp : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // PQ_SITE_TLS=1: the site answers https with a certificate of an authority made now, which
    // the program is told to trust before it makes its first request.
    std::optional<pqtest::TestAuthority::Issued> tls;
    if (const char* v = std::getenv("PQ_SITE_TLS"); v && std::string(v) == "1") {
      authority_ = new pqtest::TestAuthority();
      if (!authority_->ok()) return;
      setenv("PAGEQUILL_EXTRA_CA", authority_->caFile().c_str(), 1);
      tls = authority_->IssueForThisMachine();
    }
    if (!pqtest::BrowseE2E::Get().ok()) return;
    backup_ = pqtest::BrowseE2E::Get().temp() + "/../backups";
    std::filesystem::create_directories(backup_);
    pqtest::SiteServer::Options o;
    o.backupDir = backup_;
    o.password = kPassword;
    o.php = pqtest::SiteServer::PhpRequested();
    if (tls) {
      o.tlsCert = tls->cert;
      o.tlsKey = tls->key;
    }
    site_ = new pqtest::SiteServer(o);
    if (!site_->ok()) return;
    settings_ = new pq::MemorySettings();
    settings_->SaveSetting("HideMsg", "DifferentLayout", "Y");
    settings_->SaveSetting("HideMsg", "LinkAmend", "Y");
    // A post the website may still store is looked at for 6 s, not the usual half minute.
    settings_->SaveSetting("Publish", "SiteTimeLimit", "6");
    home_ = site_->url() + "/index.htm";
    service_ = site_->url() + "/check.php";
    app_ = new pq::PagequillApp(*settings_, {home_.c_str(), service_.c_str()});
    app_->Ended = [](int code) { ended_ = code; };
    app_->Start();
  }
  static void TearDownTestSuite() {
    pq::PreviewWindow::CloseAll();
    delete app_;
    app_ = nullptr;
    delete settings_;
    delete site_;
    delete authority_;
  }
  void SetUp() override {
    if (pqtest::SiteServer::PhpRequested() && !std::filesystem::exists("/usr/bin/php"))
      GTEST_SKIP() << "php-cli is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(pqtest::BrowseE2E::Get().ok()) << "no Xvfb display";
    ASSERT_TRUE(site_ && site_->ok()) << "the site server did not start";
    ASSERT_TRUE(pqtest::WaitFor([] { return !W().Form().FirstActivation(); }, 30s));
    ASSERT_TRUE(WaitReady());
    if (W().State().CurrentTab != TabHeader::ImgBrowse) Click(W().Header(TabHeader::ImgBrowse).Widget(), 20, 10);
  }
  void TearDown() override {
    if (HasFailure()) pqtest::ShotOf("-failure");
  }

  static pq::MainFormWindow& W() { return app_->Window(); }
  static std::string Url(const std::string& path) { return site_->url() + "/" + path; }
  static std::string Stored(const std::string& file) { return pqtest::ReadFile(site_->root() + "/" + file); }

  static void Xdo(const std::vector<std::string>& args) {
    pqtest::XdoNow(args);
    pqtest::Pump(150);
  }
  static std::pair<int, int> ScreenPoint(GtkWidget* w, int x, int y) { return pqtest::MainWindowPoint(W(), w, x, y); }
  static void Click(GtkWidget* w, int x, int y) {
    const auto [sx, sy] = ScreenPoint(w, x, y);
    Xdo({"mousemove", "--sync", std::to_string(sx + 1), std::to_string(sy)});
    Xdo({"mousemove", "--sync", std::to_string(sx), std::to_string(sy)});
    Xdo({"click", "1"});
  }
  static void ClickButton(ToolbarButton b) { Click(W().Buttons().Button(b).Widget(), 29, 25); }
  static bool WaitReady() {
    return pqtest::WaitFor([] {
      return gtk_widget_get_sensitive(W().Header(TabHeader::ImgEdit).Widget()) &&
             !W().State().EditTabPreparing && !W().BrowsePaneWidget().View().Busy();
    }, 30s);
  }
  static void Open(const std::string& file) { OpenAddress(Url(file)); }
  static void OpenAddress(const std::string& url) {
    Click(W().AddressBox().TextBox(), 20, 10);
    Xdo({"key", "ctrl+a"});
    Xdo({"type", "--delay", "5", url});
    Xdo({"key", "Return"});
    ASSERT_TRUE(WaitReady());
  }
  static std::string SiteRoot() { return site_->root(); }
  static const std::string& BackupFolder() { return backup_; }
  // Switches to the Edit tab and waits for the caret in the first editable span.
  // The site's password into the Publish form, then Enter.
  static void TypeThePassword() {
    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish")), "PasswordBox"));
    KeyNow("ctrl+a");
    TypeNow(kPassword);
    KeyNow("Return");
  }
  static void EditTab() {
    // A click on the header of a busy window can be lost: repeated until the tab shows.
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
  }
  // Opens the page, types "Unsaved " where the caret starts on the Edit tab and returns that
  // span (its frame and id).
  static std::pair<pq::FramePath, std::string> TypeUnpublished(const std::string& file) {
    Open(file);
    EditTab();
    const auto& initial = W().EditPaneWidget().Control().InitialControl();
    std::pair<pq::FramePath, std::string> span{initial.frame, initial.id};
    Xdo({"type", "--delay", "20", "Unsaved "});
    return span;
  }
  // Presses Publish and answers the forms: the password, then OK on the complete dialog.
  static void Publish(const std::string& password, bool expectComplete = true) {
    Script script;
    script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, [&] {
      GtkWidget* box = pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish")), "PasswordBox");
      ClickWidget(box);
      KeyNow("ctrl+a");
      TypeNow(password);
      pqtest::ShotOf("-password");
      KeyNow("Return");
    });
    if (expectComplete)
      script.Then("publishing form shown", [] { return Shown(WindowTitled("Publish Changes")); },
                  [] {
                    pqtest::Pump(1000);
                    pqtest::ShotOf("-publishing");
                  });
    if (expectComplete)
      script.Then("complete dialog shown", [] { return Shown(WindowTitled("Publishing Complete")); },
                  [] {
                    pqtest::Pump(800);
                    pqtest::ShotOf("-complete");
                    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publishing Complete")),
                                                   "OKbutton"));
                  });
    script.Start();
    ClickButton(ToolbarButton::Publish);
    EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
    pqtest::Pump(300);
  }
  // The source range of a span of the page in the edit pane.
  static std::pair<std::size_t, std::size_t> SourceRange(const std::string& id) {
    for (const auto& s : W().BrowsePaneWidget().Control().Record.page.edit.layout.spans)
      if (s.Id() == id) return {s.sourceBegin, s.sourceEnd};
    ADD_FAILURE() << "no span " << id;
    return {0, 0};
  }

  static pqtest::TestAuthority* authority_;
  static pqtest::SiteServer* site_;
  static pq::MemorySettings* settings_;
  static pq::PagequillApp* app_;
  static std::string home_, service_, backup_;
  static int ended_;
};

pqtest::TestAuthority* PublishApp::authority_ = nullptr;
pqtest::SiteServer* PublishApp::site_ = nullptr;
pq::MemorySettings* PublishApp::settings_ = nullptr;
pq::PagequillApp* PublishApp::app_ = nullptr;
std::string PublishApp::home_, PublishApp::service_, PublishApp::backup_;
int PublishApp::ended_ = -1;

TEST_F(PublishApp, TypedTextIsPublishedAndNothingElseChanges) {
  Open("index.htm");
  const std::string before = Stored("index.htm");
  const int backups = FilesIn(backup_);
  EditTab();
  const std::string id = W().EditPaneWidget().Control().InitialControl().id;
  const auto [from, to] = SourceRange(id);
  Xdo({"type", "--delay", "20", "Fresh "});
  Publish(kPassword);
  const std::string after = Stored("index.htm");
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.substr(0, from), before.substr(0, from));
  EXPECT_EQ(after.substr(after.size() - (before.size() - to)), before.substr(to));
  EXPECT_NE(after.substr(from, after.size() - before.size() + to - from).find("Fresh"),
            std::string::npos);
  EXPECT_EQ(FilesIn(backup_), backups + 1);
  // The browse pane shows the new text.
  EXPECT_TRUE(pqtest::WaitFor([] {
    return W().BrowsePaneWidget().View().OuterHTML().find("Fresh") != std::string::npos;
  }, 10s));
}

// The page's own script would rewrite the span in the edit pane, and its text would then be
// published as the user's; the event-handler attribute inside the span must survive publishing.
TEST_F(PublishApp, AnEditedSpanKeepsItsSourceAndItsEventHandlers) {
  const std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<title>Handlers</title></head><body>\n"
      "<p id=\"s\">Point at <b onmouseover=\"this.title='bread'\">our bread</b> today.</p>\n"
      "<script>var s = document.getElementById('s').firstChild;"
      " s.innerHTML = s.innerHTML.replace('today', 'by script');</script>\n"
      "<p>More text.</p>\n</body></html>\n";
  {
    std::ofstream out(site_->root() + "/handlers.htm", std::ios::binary);
    out << page;
  }
  Open("handlers.htm");
  // The browse pane runs the page's script.
  EXPECT_TRUE(pqtest::WaitFor([] {
    return W().BrowsePaneWidget().View().OuterHTML().find("by script") != std::string::npos;
  }, 10s));
  EditTab();
  Xdo({"type", "--delay", "20", "Fresh "});
  Publish(kPassword);
  const std::string after = Stored("handlers.htm");
  EXPECT_NE(after.find("Fresh"), std::string::npos) << after;
  EXPECT_NE(after.find("<b onmouseover=\"this.title='bread'\">our bread</b> today.</p>"), std::string::npos)
      << after;
  EXPECT_EQ(after.find("by script</p>"), std::string::npos) << after;
  // Nothing outside the edited paragraph changed.
  const std::size_t end = page.find("</p>") + 4;
  EXPECT_EQ(after.substr(after.size() - (page.size() - end)), page.substr(end));
  EXPECT_EQ(after.substr(0, page.find("<p id")), page.substr(0, page.find("<p id")));
}

TEST_F(PublishApp, WrongPasswordThenTheRightOneAndThePublishedPageInAPreviewWindow) {
  Open("monthly%20offers.htm");
  const std::string before = Stored("monthly offers.htm");
  EditTab();
  Xdo({"type", "--delay", "20", "Today "});
  std::string error;
  Script script;
  script
      .Then("password form shown", [] { return Shown(WindowTitled("Publish")); },
            [] {
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish")), "PasswordBox"));
              KeyNow("ctrl+a");
              KeyNow("BackSpace");
              KeyNow("Return");  // no password: nothing is sent
            })
      .Then("asked for a password", [] { return Shown(WindowTitled("Password Needed")); },
            [] {
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Password Needed")), "OKButton"));
            })
      .Then("back for the password", [] { return !Shown(WindowTitled("Password Needed")); },
            [] {
              TypeNow("wrong");
              KeyNow("Return");
            })
      .Then("error box shown", [] { return Shown(WindowTitled("Error")); },
            [&] {
              error = pqtest::LabelTexts(GTK_WIDGET(WindowTitled("Error")));
              pqtest::Pump(500);
              pqtest::ShotOf("-error");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Error")), "OKButton"));
            })
      .Then("back at the password form", [] { return !Shown(WindowTitled("Error")); },
            [] {
              // The wrong password is selected: typing replaces it.
              TypeNow(kPassword);
              KeyNow("Return");
            })
      .Then("complete dialog shown", [] { return Shown(WindowTitled("Publishing Complete")); },
            [] {
              pqtest::Pump(300);
              ClickWidget(pqtest::LabelHolding(GTK_WIDGET(WindowTitled("Publishing Complete")),
                                               "monthly"));
            });
  script.Start();
  ClickButton(ToolbarButton::Publish);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  EXPECT_NE(error.find("Wrong password"), std::string::npos) << error;
  EXPECT_NE(Stored("monthly offers.htm"), before);
  EXPECT_NE(Stored("monthly offers.htm").find("Today "), std::string::npos);
  // The address of the complete dialog opened the published page in a preview window.
  pq::PreviewWindow* window = nullptr;
  ASSERT_TRUE(pqtest::WaitFor([&] {
    window = pq::PreviewWindow::Newest();
    return window && gtk_widget_get_mapped(GTK_WIDGET(window->Window())) &&
           window->View().OuterHTML().find("Today ") != std::string::npos;
  }, 20s));
  EXPECT_EQ(window->View().LocationURL(), Url("monthly%20offers.htm"));
  pq::PreviewWindow::CloseAll();
}

TEST_F(PublishApp, FramesetSendsOnlyTheFrameTypedIn) {
  Open("frames.htm");
  std::map<std::string, std::string> before;
  for (const char* f : {"frames.htm", "frame-menu.htm", "frame-inner.htm", "frame-news.htm",
                        "frame-hours.htm"})
    before[f] = Stored(f);
  const int backups = FilesIn(backup_);
  EditTab();
  // The news frame's heading: the right-hand column (180 pixels on), top row.
  Click(W().EditPaneWidget().Widget(), 180 + 60, 42);
  pq::engine::WebView& view = W().EditPaneWidget().View();
  std::optional<pq::ElementInfo> active;
  ASSERT_TRUE(pqtest::WaitFor([&] {
    active = view.ActiveElement({1, 0});
    return active && active->id.rfind("ZZZEDIT", 0) == 0;
  }, 10s)) << "the caret is not in the news frame";
  Xdo({"type", "--delay", "20", "Big "});
  Publish(kPassword);
  for (const auto& [file, bytes] : before) {
    if (file == "frame-news.htm") {
      EXPECT_NE(Stored(file).find("Big "), std::string::npos);
      EXPECT_EQ(Stored(file).size(), bytes.size() + 4);
    } else {
      EXPECT_EQ(Stored(file), bytes) << file;
    }
  }
  EXPECT_EQ(FilesIn(backup_), backups + 1);
}

TEST_F(PublishApp, Latin1PageStaysLatin1) {
  Open("history.htm");
  const std::string before = Stored("history.htm");
  EditTab();
  const std::string id = W().EditPaneWidget().Control().InitialControl().id;
  const auto [from, to] = SourceRange(id);
  // Typed as the toolkit's input method takes any character: Ctrl+Shift+U, its code, space.
  for (const char* code : {"e9", "20ac"}) {
    Xdo({"key", "ctrl+shift+u"});
    Xdo({"type", "--delay", "40", code});
    Xdo({"key", "space"});
  }
  pqtest::Pump(300);
  const auto live = W().EditPaneWidget().View().ElementById(
      W().EditPaneWidget().Control().InitialControl().frame, id);
  ASSERT_TRUE(live);
  EXPECT_NE(live->html.find("\xC3\xA9\xE2\x82\xAC"), std::string::npos) << live->html;
  Publish(kPassword);
  const std::string after = Stored("history.htm");
  EXPECT_EQ(after.substr(0, from), before.substr(0, from));
  EXPECT_EQ(after.substr(after.size() - (before.size() - to)), before.substr(to));
  const std::string span = after.substr(from, after.size() - before.size() + to - from);
  EXPECT_NE(span.find("\xE9"), std::string::npos) << "[" << span << "] " << from << "-" << to;
  EXPECT_NE(span.find("&#8364;"), std::string::npos) << span;
}

TEST_F(PublishApp, AnUntouchedPagePostsNothingAndCompletes) {
  Open("about.htm");
  const std::string before = Stored("about.htm");
  const int backups = FilesIn(backup_);
  EditTab();
  Publish(kPassword);
  EXPECT_EQ(Stored("about.htm"), before);
  EXPECT_EQ(FilesIn(backup_), backups);
}

TEST_F(PublishApp, PreviewShowsTheTypedTextBeforeAnythingIsPosted) {
  Open("products.htm");
  const std::string before = Stored("products.htm");
  EditTab();
  Xdo({"type", "--delay", "20", "Previewed "});
  pqtest::Pump(300);
  ClickButton(ToolbarButton::Preview);
  ASSERT_TRUE(pqtest::WaitFor([] { return pq::PreviewWindow::Count() > 0; }, 20s));
  pq::PreviewWindow* preview = nullptr;
  ASSERT_TRUE(pqtest::WaitFor([&] {
    preview = pq::PreviewWindow::Newest();
    return preview && gtk_widget_get_mapped(GTK_WIDGET(preview->Window()));
  }, 20s));
  EXPECT_NE(preview->View().OuterHTML().find("Previewed"), std::string::npos);
  pqtest::Pump(800);
  pqtest::ShotOf("-preview");
  EXPECT_EQ(Stored("products.htm"), before);
  pq::PreviewWindow::CloseAll();

  // The change is not published: browsing elsewhere asks first, and Leave lets it go.
  Click(W().Header(TabHeader::ImgBrowse).Widget(), 20, 10);
  Script script;
  script.Then("question asked", [] { return Shown(WindowTitled("Unpublished Changes")); }, [] {
    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Unpublished Changes")), "YesButton"));
  });
  script.Start();
  Open("about.htm");
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 20s)) << script.Pending();
  EXPECT_EQ(W().BrowsePaneWidget().Control().WebURL(), Url("about.htm"));
  EXPECT_EQ(Stored("products.htm"), before);
}

// A colleague publishes the page while it is open here. Publishing posts nothing over it;
// Reload shows the colleague's version with the typed words put back (their text is unchanged
// there), and publishing again keeps both editors' work. A second Publish without typing posts
// nothing. `site` is the address the page is opened at; `proxy`, when given, stands between.
void SecondEditorsChangeIsKept(const std::string& site, pqtest::FaultProxy* proxy) {
  const std::string mine =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<title>Hours</title></head><body>\n<p>Welcome to the bakery.</p>\n"
      "<p>Open nine to five.</p>\n</body></html>\n";
  const std::string theirs =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<title>Hours</title></head><body>\n<p>Welcome to the bakery.</p>\n"
      "<p>Open eight to six.</p>\n</body></html>\n";
  auto store = [&](const std::string& text) {
    std::ofstream out(PublishApp::SiteRoot() + "/hours.htm", std::ios::binary);
    out << text;
  };
  store(mine);
  PublishApp::OpenAddress(site + "/hours.htm");
  PublishApp::EditTab();
  PublishApp::Xdo({"type", "--delay", "20", "Fresh "});
  pqtest::Pump(300);
  store(theirs);  // the colleague's publication
  const int backups = FilesIn(PublishApp::BackupFolder());

  Script script;
  script.Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, PublishApp::TypeThePassword);
  script.Then("conflict shown", [] { return Shown(WindowTitled("Page Changed on the Website")); }, [] {
    pqtest::Pump(500);
    pqtest::ShotOf("-conflict");
    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Page Changed on the Website")), "YesButton"));
  });
  script.Then("reloaded", [] { return Shown(WindowTitled("Page Reloaded")); }, [] {
    pqtest::Pump(500);
    pqtest::ShotOf("-reloaded");
    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Page Reloaded")), "OKButton"));
  });
  script.Start();
  PublishApp::ClickButton(ToolbarButton::Publish);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  EXPECT_EQ(PublishApp::Stored("hours.htm"), theirs) << "the colleague's page was overwritten";
  EXPECT_EQ(FilesIn(PublishApp::BackupFolder()), backups);
  if (proxy) {
    EXPECT_EQ(proxy->Publications(), 0) << "nothing may reach the site script";
  }
  // The edit pane shows their hours with the typed words back on top.
  ASSERT_TRUE(pqtest::WaitFor([] {
    const std::string html = PublishApp::W().EditPaneWidget().View().OuterHTML();
    return html.find("eight to six") != std::string::npos && html.find("Fresh") != std::string::npos;
  }, 20s));

  PublishApp::Publish(kPassword);
  const std::string both = PublishApp::Stored("hours.htm");
  EXPECT_NE(both.find("Fresh"), std::string::npos) << both;
  EXPECT_NE(both.find("Open eight to six."), std::string::npos) << both;
  EXPECT_EQ(both.size(), theirs.size() + 6) << both;
  // The site script never saw the field that would have let it compare.
  if (proxy) {
    EXPECT_EQ(proxy->BasesDropped(), proxy->Publications());
  }

  // Nothing typed since: the second Publish posts nothing and completes.
  const int after = FilesIn(PublishApp::BackupFolder());
  PublishApp::Publish(kPassword);
  EXPECT_EQ(PublishApp::Stored("hours.htm"), both);
  EXPECT_EQ(FilesIn(PublishApp::BackupFolder()), after);
}

TEST_F(PublishApp, ASecondEditorsChangeIsNeverOverwritten) { SecondEditorsChangeIsKept(site_->url(), nullptr); }

// The same with a site script that does not know the "base" field: the program's own look at
// the page just before posting is what keeps the colleague's change.
TEST_F(PublishApp, ASecondEditorsChangeIsNeverOverwrittenByAScriptWithoutBase) {
  if (site_->url().rfind("http://", 0) != 0) GTEST_SKIP() << "the fault proxy speaks plain http";
  pqtest::FaultProxy proxy(site_->url());
  proxy.SetFault(pqtest::FaultProxy::Fault::DropBase);
  SecondEditorsChangeIsKept(proxy.url(), &proxy);
  EXPECT_GE(proxy.BasesDropped(), 1);
}

// A site whose post is sent on to another site (another port: another origin). The other site
// is the real site script, which would store the post if it came, with the pass key the
// program was given through the front site.
class ForwardingSite {
 public:
  explicit ForwardingSite(const std::string& realSite) : real_(realSite) {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // Pages and site-script requests come from the real site, as they are.
      httplib::Client client(real_);
      client.set_read_timeout(20);
      if (auto r = client.Get(req.target)) {
        res.status = r->status;
        res.set_content(r->body, r->get_header_value("Content-Type"));
      } else {
        res.status = 502;
      }
    });
    server_.Post(".*", [this](const httplib::Request&, httplib::Response& res) {
      posts_++;
      res.status = 307;
      res.set_header("Location", real_ + "/pagequill/");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ForwardingSite() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int posts() const { return posts_; }

 private:
  std::string real_;
  httplib::Server server_;
  int port_ = 0;
  std::atomic<int> posts_{0};
  std::thread thread_;
};

TEST_F(PublishApp, APostSentOnToAnotherSiteIsRefusedAndNothingIsStored) {
  if (site_->url().rfind("http://", 0) != 0) GTEST_SKIP() << "the forwarding site speaks plain http";
  ForwardingSite front(site_->url());
  const std::string before = Stored("about.htm");
  const int backups = FilesIn(backup_);
  Click(W().AddressBox().TextBox(), 20, 10);
  Xdo({"key", "ctrl+a"});
  Xdo({"type", "--delay", "5", front.url() + "/about.htm"});
  Xdo({"key", "Return"});
  ASSERT_TRUE(WaitReady());
  EditTab();
  Xdo({"type", "--delay", "20", "Moved "});
  std::string error;
  Script script;
  script
      .Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("error box shown", [] { return Shown(WindowTitled("Error")); },
            [&] {
              error = pqtest::LabelTexts(GTK_WIDGET(WindowTitled("Error")));
              pqtest::Pump(500);
              pqtest::ShotOf("-error");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Error")), "OKButton"));
            })
      .Then("back at the password form", [] { return !Shown(WindowTitled("Error")); },
            [] { ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish")), "CancelButton")); });
  script.Start();
  ClickButton(ToolbarButton::Publish);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  pqtest::Pump(300);
  EXPECT_EQ(front.posts(), 1);
  EXPECT_NE(error.find("another site (" + site_->url() + ")"), std::string::npos) << error;
  EXPECT_NE(error.find("was not sent on"), std::string::npos) << error;
  EXPECT_EQ(Stored("about.htm"), before);
  EXPECT_EQ(FilesIn(backup_), backups);
  EXPECT_FALSE(Shown(WindowTitled("Publishing Complete")));
  // The typed text is still there to publish another time.
  const auto& initial = W().EditPaneWidget().Control().InitialControl();
  auto span = W().EditPaneWidget().View().ElementById(initial.frame, initial.id);
  ASSERT_TRUE(span);
  EXPECT_NE(span->text.find("Moved"), std::string::npos) << span->text;
  // Taken out again, so that the next case can leave the page without being asked.
  for (int i = 0; i < 6; ++i) Xdo({"key", "BackSpace"});
  span = W().EditPaneWidget().View().ElementById(initial.frame, initial.id);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->text.find("Moved"), std::string::npos) << span->text;
}

// Two publications, then the Edit tab's "Earlier versions…": the password, the list with
// times and sizes, a preview of the first publication, a restore of the page as it was, and
// the restore undone.
TEST_F(PublishApp, EarlierVersionsListPreviewRestoreAndUndo) {
  const std::string original =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<title>Versions</title></head><body>\n<p>Opening hours: nine to five.</p>\n</body></html>\n";
  {
    std::ofstream out(site_->root() + "/versions.htm", std::ios::binary);
    out << original;
  }
  Open("versions.htm");
  EditTab();
  EXPECT_TRUE(gtk_widget_get_visible(W().EarlierVersionsButton()));
  EXPECT_TRUE(gtk_widget_get_sensitive(W().EarlierVersionsButton()));
  Xdo({"type", "--delay", "20", "First "});
  Publish(kPassword);
  const std::string first = Stored("versions.htm");
  ASSERT_NE(first.find("First "), std::string::npos);
  Open("versions.htm");
  EditTab();
  Xdo({"type", "--delay", "20", "Second "});
  Publish(kPassword);
  ASSERT_NE(Stored("versions.htm").find("Second "), std::string::npos);

  std::vector<std::string> rows;
  std::string previewed, previewTitle, question, notice, compareTitle, earlierText, currentText;
  // The restore's question, then its notice, each answered by its button.
  auto answerRestore = [&](Script& s) -> Script& {
    return s
        .Then("restore asked", [] { return Shown(WindowTitled("Restore Version")); },
              [&] {
                GtkWidget* box = GTK_WIDGET(WindowTitled("Restore Version"));
                question = pqtest::LabelTexts(box);
                pqtest::Pump(300);
                pqtest::ShotOf("-restore-question");
                ClickWidget(pqtest::FindByName(box, "YesButton"));
              })
        .Then("restored notice", [] { return Shown(WindowTitled("Version Restored")); },
              [&] {
                GtkWidget* box = GTK_WIDGET(WindowTitled("Version Restored"));
                notice = pqtest::LabelTexts(box);
                ClickWidget(pqtest::FindByName(box, "OKButton"));
              });
  };
  Script script;
  script
      .Then("password form shown", [] { return Shown(WindowTitled("Earlier Versions - Password")); },
            [] {
              GtkWidget* form = GTK_WIDGET(WindowTitled("Earlier Versions - Password"));
              ClickWidget(pqtest::FindByName(form, "PasswordBox"));
              KeyNow("ctrl+a");
              TypeNow(kPassword);
              KeyNow("Return");
            })
      .Then("list shown", [] { return Shown(WindowTitled("Earlier Versions")); },
            [&] {
              GtkWidget* dialog = GTK_WIDGET(WindowTitled("Earlier Versions"));
              GtkTreeView* list = GTK_TREE_VIEW(pqtest::FindByName(dialog, "List"));
              GtkTreeModel* model = gtk_tree_view_get_model(list);
              GtkTreeIter row;
              for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
                   more = gtk_tree_model_iter_next(model, &row)) {
                gchar* time = nullptr;
                gchar* size = nullptr;
                gtk_tree_model_get(model, &row, 0, &time, 1, &size, -1);
                rows.push_back(std::string(time) + " | " + size);
                g_free(time);
                g_free(size);
              }
              pqtest::Pump(500);
              pqtest::ShotOf("-list");
              // The newest earlier version is the first publication: preview it.
              ClickWidget(pqtest::FindByName(dialog, "PreviewButton"));
            })
      .Then("preview shown",
            [&] {
              pq::PreviewWindow* w = pq::PreviewWindow::Newest();
              if (!w || !gtk_widget_get_mapped(GTK_WIDGET(w->Window()))) return false;
              previewed = w->View().OuterHTML();
              previewTitle = gtk_window_get_title(w->Window());
              return previewed.find("First") != std::string::npos;
            },
            [&] {
              pqtest::Pump(500);
              pqtest::ShotOf("-preview");
              // In front of the dialog, which stays under it.
              pq::PreviewWindow* w = pq::PreviewWindow::Newest();
              EXPECT_EQ(gtk_window_get_transient_for(w->Window()), WindowTitled("Earlier Versions"));
              // Esc closes it (it covers the dialog on this display without a window manager).
              ClickWidget(w->View().Widget());
              pqtest::Pump(200);
              KeyNow("Escape");
            })
      .Then("preview closed", [] { return pq::PreviewWindow::Count() == 0; },
            [] {
              // The same version beside the page now.
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Earlier Versions")), "CompareButton"));
            })
      .Then("comparison shown",
            [] {
              for (GList* l = gtk_window_list_toplevels(), *i = l; i; i = i->next)
                if (gtk_widget_get_mapped(GTK_WIDGET(i->data)) &&
                    std::string(gtk_widget_get_name(GTK_WIDGET(i->data))) == "CompareVersions") {
                  g_list_free(l);
                  return true;
                }
              return false;
            },
            [&] {
              GtkWidget* compare = nullptr;
              for (GList* l = gtk_window_list_toplevels(), *i = l; i; i = i->next)
                if (gtk_widget_get_mapped(GTK_WIDGET(i->data)) &&
                    std::string(gtk_widget_get_name(GTK_WIDGET(i->data))) == "CompareVersions")
                  compare = GTK_WIDGET(i->data);
              compareTitle = gtk_window_get_title(GTK_WINDOW(compare));
              auto text = [](GtkWidget* view) {
                GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
                GtkTextIter start, end;
                gtk_text_buffer_get_bounds(b, &start, &end);
                // The marked words in brackets, to see which are marked.
                std::string out;
                GtkTextTag* tag = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(b), "changed");
                for (GtkTextIter i = start; !gtk_text_iter_equal(&i, &end); gtk_text_iter_forward_char(&i)) {
                  if (gtk_text_iter_starts_tag(&i, tag)) out += "[";
                  out += static_cast<char>(gtk_text_iter_get_char(&i));
                  GtkTextIter next = i;
                  gtk_text_iter_forward_char(&next);
                  if (gtk_text_iter_ends_tag(&next, tag)) out += "]";
                }
                return out;
              };
              std::vector<GtkWidget*> views;
              std::function<void(GtkWidget*)> collect = [&](GtkWidget* w) {
                if (GTK_IS_TEXT_VIEW(w)) views.push_back(w);
                if (!GTK_IS_CONTAINER(w)) return;
                GList* children = gtk_container_get_children(GTK_CONTAINER(w));
                for (GList* c = children; c; c = c->next) collect(GTK_WIDGET(c->data));
                g_list_free(children);
              };
              collect(compare);
              if (views.size() == 2) {
                earlierText = text(views[0]);
                currentText = text(views[1]);
              }
              pqtest::Pump(300);
              pqtest::ShotOf("-compare");
              ClickWidget(pqtest::FindByName(compare, "CloseButton"));
            })
      .Then("comparison closed",
            [] {
              bool open = false;
              GList* l = gtk_window_list_toplevels();
              for (GList* i = l; i; i = i->next)
                open = open || (gtk_widget_get_mapped(GTK_WIDGET(i->data)) &&
                                std::string(gtk_widget_get_name(GTK_WIDGET(i->data))) == "CompareVersions");
              g_list_free(l);
              return !open;
            },
            [] {
              // The oldest: the page as it was before either publication.
              GtkWidget* dialog = GTK_WIDGET(WindowTitled("Earlier Versions"));
              GtkTreeView* list = GTK_TREE_VIEW(pqtest::FindByName(dialog, "List"));
              const int count = gtk_tree_model_iter_n_children(gtk_tree_view_get_model(list), nullptr);
              GtkTreePath* last = gtk_tree_path_new_from_indices(count - 1, -1);
              gtk_tree_selection_select_path(gtk_tree_view_get_selection(list), last);
              gtk_tree_path_free(last);
              ClickWidget(pqtest::FindByName(dialog, "RestoreButton"));
            });
  answerRestore(script);
  script.Start();
  ClickWidget(W().EarlierVersionsButton());
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 90s)) << script.Pending();
  pq::PreviewWindow::CloseAll();

  // Both replaced versions are listed, newest first, with a readable time and the size.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_NE(rows[0].find(" | " + std::to_string(first.size()) + " bytes"), std::string::npos) << rows[0];
  EXPECT_NE(rows.back().find(" | " + std::to_string(original.size()) + " bytes"), std::string::npos)
      << rows.back();
  EXPECT_NE(rows[0].find(", "), std::string::npos) << rows[0];
  EXPECT_EQ(previewed.find("Second"), std::string::npos);
  // The preview says which version it shows; the comparison marks the words that differ.
  EXPECT_EQ(previewTitle.rfind("Version of ", 0), 0u) << previewTitle;
  EXPECT_EQ(compareTitle.rfind("Compare Version of ", 0), 0u) << compareTitle;
  // (the newest earlier version is the first publication: the word typed second is new)
  EXPECT_EQ(earlierText.find("Second"), std::string::npos) << earlierText;
  EXPECT_TRUE(std::regex_search(currentText, std::regex("\\[[^\\]]*Second[^\\]]*\\]"))) << currentText;
  EXPECT_NE(currentText.find("hours: nine to five."), std::string::npos) << currentText;
  EXPECT_EQ(currentText.find("[hours"), std::string::npos) << currentText;
  // The restore was asked, with its time, and its end told.
  EXPECT_EQ(question.rfind("Put back the version of ", 0), 0u) << question;
  EXPECT_NE(question.find("? The page as it is now is kept as an earlier version."), std::string::npos)
      << question;
  EXPECT_NE(notice.find("has been restored"), std::string::npos) << notice;
  // The page on the website is the original again, and the program shows it.
  EXPECT_TRUE(pqtest::WaitFor([&] { return Stored("versions.htm") == original; }, 20s));
  EXPECT_TRUE(pqtest::WaitFor([&] {
    return WaitReady() && W().BrowsePaneWidget().Control().Record.OriginalHTML() == original &&
           W().BrowsePaneWidget().View().OuterHTML().find("Second") == std::string::npos;
  }, 30s));
  EXPECT_FALSE(Shown(WindowTitled("Earlier Versions")));

  // The restore is undone the same way: the version it replaced is now the newest earlier one.
  ASSERT_EQ(Stored("versions.htm"), original);
  if (W().State().CurrentTab != TabHeader::ImgEdit) Click(W().Header(TabHeader::ImgEdit).Widget(), 40, 12);
  ASSERT_TRUE(pqtest::WaitFor([] {
    return gtk_widget_get_mapped(W().EarlierVersionsButton()) &&
           gtk_widget_get_sensitive(W().EarlierVersionsButton());
  }, 10s));
  Script undo;
  undo.Then("password form shown again",
            [] { return Shown(WindowTitled("Earlier Versions - Password")); },
            [] {
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Earlier Versions - Password")),
                                             "PasswordBox"));
              KeyNow("ctrl+a");
              TypeNow(kPassword);
              KeyNow("Return");
            })
      .Then("list shown again", [] { return Shown(WindowTitled("Earlier Versions")); },
            [] {
              // The newest is selected when the list opens.
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Earlier Versions")),
                                             "RestoreButton"));
            });
  answerRestore(undo);
  undo.Start();
  ClickWidget(W().EarlierVersionsButton());
  EXPECT_TRUE(pqtest::WaitFor([&] { return undo.Done(); }, 90s)) << undo.Pending();
  EXPECT_TRUE(pqtest::WaitFor([&] { return Stored("versions.htm").find("Second ") != std::string::npos; }, 20s));
  EXPECT_TRUE(pqtest::WaitFor([&] {
    return WaitReady() &&
           W().BrowsePaneWidget().Control().Record.OriginalHTML().find("Second ") != std::string::npos;
  }, 30s));
}

// A site script that does not know the requests: the command is refused once, then stays
// disabled for that site, saying why; another site's is not affected.
TEST_F(PublishApp, EarlierVersionsDisabledWhereTheSiteScriptIsTooOld) {
  pqtest::FaultProxy old(site_->url());
  old.SetFault(pqtest::FaultProxy::Fault::UnknownAction);
  Click(W().AddressBox().TextBox(), 20, 10);
  Xdo({"key", "ctrl+a"});
  Xdo({"type", "--delay", "5", old.url() + "/about.htm"});
  Xdo({"key", "Return"});
  ASSERT_TRUE(WaitReady());
  EditTab();
  GtkWidget* button = W().EarlierVersionsButton();
  ASSERT_TRUE(gtk_widget_get_sensitive(button));
  std::string told;
  Script script;
  script
      .Then("password form shown", [] { return Shown(WindowTitled("Earlier Versions - Password")); },
            [] {
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Earlier Versions - Password")),
                                             "PasswordBox"));
              KeyNow("ctrl+a");
              TypeNow(kPassword);
              KeyNow("Return");
            })
      .Then("told the script is too old", [] { return Shown(WindowTitled("Earlier Versions")); },
            [&] {
              told = pqtest::LabelTexts(GTK_WIDGET(WindowTitled("Earlier Versions")));
              pqtest::ShotOf("-too-old");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Earlier Versions")), "OKButton"));
            });
  script.Start();
  ClickWidget(button);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  pqtest::Pump(300);
  EXPECT_NE(told.find("too old"), std::string::npos) << told;
  EXPECT_FALSE(gtk_widget_get_sensitive(button));
  gchar* tip = gtk_widget_get_tooltip_text(button);
  const std::string tooltip = tip ? tip : "";
  g_free(tip);
  EXPECT_NE(tooltip.find("site script on this website is too old"), std::string::npos) << tooltip;
  // Loaded again, the page of that site keeps the command disabled; the other site's has it.
  Click(W().Header(TabHeader::ImgBrowse).Widget(), 20, 10);
  W().BrowsePaneWidget().Control().refresh();
  ASSERT_TRUE(WaitReady());
  EXPECT_FALSE(gtk_widget_get_sensitive(button));
  Open("about.htm");
  EXPECT_TRUE(gtk_widget_get_sensitive(button));
}

// The real program with a post the website holds without answering: Cancel aborts it, the
// Publish form goes at once, the outcome is stated, and the page on the website is unchanged.
TEST_F(PublishApp, APostTheWebsiteHoldsIsCancelledAtOnceAndTheOutcomeStated) {
  if (site_->url().rfind("http://", 0) != 0) GTEST_SKIP() << "the fault proxy speaks plain http";
  pqtest::FaultProxy proxy(site_->url());
  proxy.SetFault(pqtest::FaultProxy::Fault::HoldPost);
  const std::string before = Stored("about.htm");
  const int backups = FilesIn(backup_);
  Click(W().AddressBox().TextBox(), 20, 10);
  Xdo({"key", "ctrl+a"});
  Xdo({"type", "--delay", "5", proxy.url() + "/about.htm"});
  Xdo({"key", "Return"});
  ASSERT_TRUE(WaitReady());
  EditTab();
  Xdo({"type", "--delay", "20", "Held "});
  gint64 clicked = 0, gone = 0;
  std::string outcome, result;
  Script script;
  script
      .Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("post held by the website",
            [&] { return proxy.Held() == 1 && Shown(WindowTitled("Publish Changes")); },
            [&] {
              GtkWindow* publish = WindowTitled("Publish Changes");
              g_signal_connect(publish, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer at) {
                                 *static_cast<gint64*>(at) = g_get_monotonic_time();
                               }),
                               &gone);
              pqtest::ShotOf("-held");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(publish), "CancelButton"));
              clicked = g_get_monotonic_time();
            })
      .Then("outcome shown", [] { return Shown(WindowTitled("Publishing Cancelled")); },
            [&] {
              outcome = pqtest::LabelTexts(GTK_WIDGET(WindowTitled("Publishing Cancelled")));
              pqtest::Pump(300);
              pqtest::ShotOf("-outcome");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publishing Cancelled")),
                                             "OKButton"));
            })
      .Then("back at the password form", [] { return !Shown(WindowTitled("Publishing Cancelled")); },
            [] { ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish")), "CancelButton")); })
      // The website is looked at until its time for storing the post has passed.
      .Then("the final state reported", [] { return Shown(WindowTitled("Publishing Result")); },
            [&] {
              result = pqtest::LabelTexts(GTK_WIDGET(WindowTitled("Publishing Result")));
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publishing Result")), "OKButton"));
            });
  script.Start();
  ClickButton(ToolbarButton::Publish);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  pqtest::Pump(300);
  ASSERT_NE(gone, 0) << "the Publish form never closed";
  EXPECT_LT(gone - clicked, G_TIME_SPAN_SECOND) << "the form closes within a second";
  RecordProperty("formGoneAfterClickMs", std::to_string((gone - clicked) / 1000));
  // One look at the old page is not final: the website might still store the post.
  EXPECT_NE(outcome.find("Publishing was cancelled.\n\nThese pages are not on the website yet, "
                         "but the website may still store them: about.htm. Pagequill keeps "
                         "looking for up to "),
            std::string::npos)
      << outcome;
  EXPECT_EQ(result.rfind("Your changes to about.htm were not published: the website still has the "
                         "page as it was, and the time the website takes to store a page has "
                         "passed.\n",
                         0),
            0u)
      << result;
  EXPECT_EQ(proxy.Publications(), 0);
  EXPECT_EQ(Stored("about.htm"), before);
  EXPECT_EQ(FilesIn(backup_), backups);
  EXPECT_FALSE(Shown(WindowTitled("Publishing Complete")));
  proxy.Release();
  // The typed text is kept, then taken out so that the next case can leave the page unasked.
  const auto& initial = W().EditPaneWidget().Control().InitialControl();
  auto span = W().EditPaneWidget().View().ElementById(initial.frame, initial.id);
  ASSERT_TRUE(span);
  EXPECT_NE(span->text.find("Held"), std::string::npos) << span->text;
  for (int i = 0; i < 5; ++i) Xdo({"key", "BackSpace"});
}

// A Cancel during the post that the website stored all the same: the check finds the page
// stored, and it ends as any publication does. It is complete, the page is marked published (a
// second Publish posts nothing, and leaving the page asks nothing), and the browse pane shows
// the page as the website serves it now.
TEST_F(PublishApp, ACancelledPostTheWebsiteStoredEndsAsAnyPublication) {
  if (site_->url().rfind("http://", 0) != 0) GTEST_SKIP() << "the fault proxy speaks plain http";
  pqtest::FaultProxy proxy(site_->url());
  proxy.SetFault(pqtest::FaultProxy::Fault::HoldReply);
  const std::string before = Stored("about.htm");
  OpenAddress(proxy.url() + "/about.htm");
  EditTab();
  Xdo({"type", "--delay", "20", "Stored "});
  pqtest::Pump(300);
  Script script;
  script
      .Then("password form shown", [] { return Shown(WindowTitled("Publish")); }, TypeThePassword)
      .Then("reply held by the website",
            [&] { return proxy.Held() == 1 && Shown(WindowTitled("Publish Changes")); },
            [] {
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publish Changes")), "CancelButton"));
            })
      .Then("complete dialog shown", [] { return Shown(WindowTitled("Publishing Complete")); },
            [] {
              pqtest::ShotOf("-stored-after-cancel");
              ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Publishing Complete")), "OKbutton"));
            });
  script.Start();
  ClickButton(ToolbarButton::Publish);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 60s)) << script.Pending();
  pqtest::Pump(300);
  proxy.Release();
  const std::string stored = Stored("about.htm");
  EXPECT_NE(stored, before);
  EXPECT_NE(stored.find("Stored "), std::string::npos);
  EXPECT_EQ(proxy.Publications(), 1);
  // The browse pane was reloaded: it shows the page as stored.
  EXPECT_TRUE(pqtest::WaitFor([] {
    return !W().BrowsePaneWidget().View().Busy() &&
           W().BrowsePaneWidget().View().OuterHTML().find("Stored ") != std::string::npos;
  }, 20s));

  proxy.SetFault(pqtest::FaultProxy::Fault::None);
  Publish(kPassword);
  EXPECT_EQ(proxy.Publications(), 1) << "a second Publish without typing posts nothing";
  EXPECT_EQ(Stored("about.htm"), stored);

  bool asked = false;
  Script leave;
  leave.Then("unpublished-changes question", [] { return Shown(WindowTitled("Unpublished Changes")); },
             [&] {
               asked = true;
               ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Unpublished Changes")), "YesButton"));
             });
  leave.Start();
  Click(W().Header(TabHeader::ImgBrowse).Widget(), 20, 10);
  Open("index.htm");
  EXPECT_TRUE(pqtest::WaitFor([] {
    return W().BrowsePaneWidget().Control().WebURL() == Url("index.htm") && WaitReady();
  }, 30s));
  EXPECT_FALSE(asked) << "the published page has no unpublished changes";
}

// Runs last: the close image with changes that are not published.
// A link in a frame of the browse pane would prepare the frameset again over the edit pane:
// with unpublished changes the user is asked first, and staying keeps the page and the changes
// as they were. Both a link into another frame and one to the whole window.
TEST_F(PublishApp, AFrameLinkWithUnpublishedChangesAsksAndStayingKeepsThem) {
  const auto [frame, id] = TypeUnpublished("frames.htm");
  Click(W().Header(TabHeader::ImgBrowse).Widget(), 20, 10);
  pq::engine::WebView& browse = W().BrowsePaneWidget().View();
  // Clicks a link of the menu frame and answers the question with the button named.
  const auto follow = [&](int link, const char* button) {
    const auto rect = browse.Evaluate("(() => { const r = window.frames[0].document.links[" + std::to_string(link) +
                                      "].getBoundingClientRect(); return {x: r.left + 8, y: r.top + r.height / 2}; })()");
    ASSERT_TRUE(rect && !(*rect)["x"].IsNull()) << "the menu frame's link " << link << " was not found";
    Script script;
    script.Then("question asked", [] { return Shown(WindowTitled("Unpublished Changes")); }, [button] {
      pqtest::ShotOf("-frame-link-question");
      ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Unpublished Changes")), button));
    });
    script.Start();
    Click(browse.Widget(), static_cast<int>((*rect)["x"].number) + 2, static_cast<int>((*rect)["y"].number) + 2);
    EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 20s)) << "link " << link << ": " << script.Pending();
  };
  // The menu frame's "This week" (into the news frame) and "Back to the home page" (_top).
  for (const int link : {0, 2}) {
    follow(link, "NoButton");
    pqtest::Pump(1000);
    EXPECT_EQ(browse.LocationURL(), Url("frames.htm")) << link;
    const auto span = W().EditPaneWidget().View().ElementById(frame, id);
    ASSERT_TRUE(span) << link;
    EXPECT_NE(span->text.find("Unsaved"), std::string::npos) << link << ": " << span->text;
    EXPECT_FALSE(W().State().EditTabPreparing) << link;
  }
  // Leaving by the link to the whole window: the home page comes, prepared as any other.
  follow(2, "YesButton");
  ASSERT_TRUE(pqtest::WaitFor([&] { return browse.LocationURL() == Url("index.htm"); }, 20s)) << browse.LocationURL();
  EXPECT_TRUE(WaitReady());
}

TEST_F(PublishApp, ZClosingWithUnpublishedChangesAsksAndStayingKeepsThem) {
  const auto [frame, id] = TypeUnpublished("index.htm");
  pq::skin::SkinImage* close = W().Skin().Image("ImgClose");
  ASSERT_TRUE(close);
  Script script;
  script.Then("question asked", [] { return Shown(WindowTitled("Unpublished Changes")); }, [] {
    pqtest::ShotOf("-question");
    ClickWidget(pqtest::FindByName(GTK_WIDGET(WindowTitled("Unpublished Changes")), "NoButton"));
  });
  script.Start();
  Click(close->Widget(), 10, 10);
  EXPECT_TRUE(pqtest::WaitFor([&] { return script.Done(); }, 20s)) << script.Pending();
  pqtest::Pump(300);
  EXPECT_EQ(ended_, -1) << "the program ended";
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(W().Window())));
  const auto span = W().EditPaneWidget().View().ElementById(frame, id);
  ASSERT_TRUE(span);
  EXPECT_NE(span->text.find("Unsaved"), std::string::npos) << span->text;
}

}  // namespace
