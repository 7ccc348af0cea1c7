#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "site-script/pass_keys.h"

namespace pq::site {

// Device tokens: a program that proved the password once is given a token, and its later key
// requests and posts that carry it are served from the token's own budget (its own pass keys,
// its own rate, its own count of wrong passwords), whatever strangers do to the anonymous one.
// Only a hash of each token is kept, in a file, so tokens outlive a restart. A token unused
// for `unusedLifetime`, or with `revokeAfter` wrong passwords in a row, is gone. Thread-safe.
class DeviceTokens {
 public:
  using Clock = std::chrono::system_clock;  // the times kept in the file outlive the process
  struct Config {
    std::chrono::seconds unusedLifetime{std::chrono::hours(24 * 90)};
    int slowAfter = 3;     // wrong passwords with a token before each next try must wait
    int revokeAfter = 10;  // wrong passwords in a row that revoke it
    std::size_t maxTokens = 256;  // beyond this the least recently used goes
    // Its own key slots: a few live issues (a new one replaces its own oldest), a rate.
    int keysPerIssue = 200;
    std::chrono::seconds keyLifetime{600};
    std::size_t liveIssues = 8;
    std::size_t issuesPerMinute = 60;
  };
  // file: where the hashes are kept ("" keeps them in memory only); newToken() makes a fresh
  // random token; random(n) and now() as for PassKeyStore.
  DeviceTokens(Config config, std::filesystem::path file, std::function<std::string()> newToken,
               std::function<std::uint32_t(std::uint32_t)> random,
               std::function<Clock::time_point()> now = Clock::now);

  // Reads the kept tokens, dropping those whose id is in `revoke` ("all": every one). Returns
  // what went wrong, "" when nothing did (a missing file is no token yet).
  std::string Load(const std::vector<std::string>& revoke = {});

  // After the password was proven: `held` itself when it is a live token (its unused time
  // starts again), else a new token. `id` is set to the token's short public name.
  std::string Issue(const std::string& held, std::string* id = nullptr);

  enum class KeyOutcome { UnknownToken, Issued, Refused };
  struct KeyAnswer {
    KeyOutcome outcome = KeyOutcome::UnknownToken;
    std::int16_t key = 0;
  };
  // A pass key from the token's own slots. UnknownToken: not a live token (the caller serves
  // the request as an anonymous one); Refused: the token asked too often.
  KeyAnswer IssueKey(const std::string& token);

  enum class Verdict { UnknownToken, NotItsKey, TooSoon, Allowed };
  // Before the hash is looked at: Allowed marks the key used in the token's own slots.
  // UnknownToken and NotItsKey leave the post to the anonymous path; TooSoon: the token's
  // own wrong passwords make it wait.
  Verdict Redeem(const std::string& token, long key);
  // The hash that followed an Allowed redeem. A wrong one counts against the token alone;
  // true when that revoked it.
  bool RecordWrong(const std::string& token);
  void RecordRight(const std::string& token);

  std::size_t size();
  // The short public name of a token, as the log and the revoke option give it.
  static std::string IdOf(const std::string& token);

 private:
  struct Device {
    Clock::time_point created{};
    Clock::time_point used{};
    Clock::time_point savedUse{};  // `used` as last written to the file
    int wrong = 0;
    Clock::time_point nextAllowed{};
    std::unique_ptr<PassKeyStore> keys;
  };
  using Devices = std::map<std::string, Device>;  // by the hash of the token
  // The live device of a token (expired ones are dropped); nullptr when none.
  Device* Find(const std::string& token, Clock::time_point now);
  Device& Add(const std::string& hash, Clock::time_point created, Clock::time_point used);
  void Touch(Device& d, Clock::time_point now);
  void Save();

  Config config_;
  std::filesystem::path file_;
  std::function<std::string()> newToken_;
  std::function<std::uint32_t(std::uint32_t)> random_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  Devices devices_;
};

// A token of 160 random bits from the operating system, as 40 lower-case hex digits.
std::string RandomDeviceToken();
// SHA-256 of the bytes, lower-case hex.
std::string Sha256Hex(const std::string& bytes);

}  // namespace pq::site
