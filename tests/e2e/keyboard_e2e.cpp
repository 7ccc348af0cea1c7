// The real pagequill program driven by keys alone (xdotool, under openbox on Xvfb), the focused
// control read after each step through the accessibility tree inside a private D-Bus session.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "support/child_process.h"
#include "support/site_server.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;

// Starts openbox on the test display and returns true once `xdotool` finds an openbox window at
// the top level. It makes up to three attempts, and each attempt waits up to 10 seconds. Stopping
// first clears any openbox left from a previous attempt before a new one starts.
bool StartWindowManager(pqtest::ChildProcess& wm) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    wm.Stop();
    wm.Start({"openbox", "--sm-disable"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The wait ends early if openbox exits. The loop then moves on to the next attempt, or returns
    // false after the third.
    while (wm.Running() && std::chrono::steady_clock::now() < until) {
      auto r = pqtest::RunCommand({"xdotool", "search", "--maxdepth", "1", "--class", "openbox"});
      if (r.exitCode == 0 && !r.out.empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return false;
}

// Checks that the tools exist and sets up a private temp tree and environment. It then starts Xvfb
// and openbox and hands the whole key-driven session to `keyboard_drive.py`. The script's printed
// report decides the result.
TEST(KeyboardTest, OneFullCycleByKeysAlone) {
  for (const char* tool : {"/usr/bin/dbus-run-session", "/usr/bin/python3", "/usr/bin/xdotool",
                           "/usr/bin/openbox"})
    ASSERT_TRUE(fs::exists(tool)) << tool << " is missing: run scripts/setup.sh";
  ASSERT_EQ(pqtest::RunCommand({"/usr/bin/python3", "-c", "import pyatspi"}).exitCode, 0)
      << "python3-pyatspi is missing: run scripts/setup.sh";
  // `mkdtemp` rewrites the `XXXXXX` in place, so the template must be a writable array rather than
  // a string literal.
  char tmpl[] = "/tmp/pq-keys-XXXXXX";
  const std::string base = mkdtemp(tmpl);
  for (const char* d : {"temp", "config", "cache", "data"}) fs::create_directories(base + "/" + d);
  pqtest::SiteServer site;
  ASSERT_TRUE(site.ok());
  // Overwrite is 1 so the values from this run always replace inherited ones. The last two point
  // the program at the local site server instead of any real home page or check service.
  for (const auto& [k, v] : std::map<std::string, std::string>{
           {"TEMP", base + "/temp"},
           {"XDG_CONFIG_HOME", base + "/config"},
           {"XDG_CACHE_HOME", base + "/cache"},
           {"XDG_DATA_HOME", base + "/data"},
           {"PAGEQUILL_HOME", site.url() + "/index.htm"},
           {"PAGEQUILL_SERVICE_URL", site.url() + "/check.php"}})
    setenv(k.c_str(), v.c_str(), 1);
  // GTK skips the accessibility bridge when this variable is set, and the script reads the focused
  // control through that bridge.
  unsetenv("NO_AT_BRIDGE");
  pqtest::Xvfb xvfb;
  ASSERT_TRUE(xvfb.ok());
  pqtest::ChildProcess wm;
  ASSERT_TRUE(StartWindowManager(wm)) << "openbox did not take the screen";
  // `dbus-run-session` gives the program and the script their own bus, so the accessibility tree
  // is not shared with the host session. The run is capped at 300 seconds.
  const auto r = pqtest::RunCommand({"/usr/bin/dbus-run-session", "--", "/usr/bin/python3",
                                     std::string(PQ_SOURCE_DIR) + "/tests/e2e/keyboard_drive.py",
                                     std::string(PQ_BIN_DIR) + "/pagequill", "demo"},
                                    "", std::chrono::seconds(300));
  std::cout << r.out;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Any FAIL line fails the test. The closing step's ok line must also be present, so a script
  // that stopped part way does not pass.
  EXPECT_EQ(r.out.find("FAIL"), std::string::npos);
  EXPECT_NE(r.out.find("ok   Space on Close ends the program"), std::string::npos);
  if (HasFailure()) xvfb.Screenshot(pqtest::ScreenshotDir() + "/keyboard.png");
  wm.Stop();
  // The `error_code` overload keeps a failed removal from throwing at the end of the test.
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
