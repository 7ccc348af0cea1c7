/*
 * Keeps device tokens as SHA-256 hashes in a map, each with its own pass-key store, wrong-password
 * count and back-off time, and mirrors the map to a text file of one line per token. Load fills
 * the map from the file, and Issue, IssueKey, Redeem, RecordWrong and RecordRight each take the
 * mutex and then work through Find, Add, Touch and Save. Find drops an expired token as it meets
 * it, and Save rewrites the whole file through a temporary file and a rename. Times go to the file
 * as whole seconds of the system clock.
 */
#include "site-script/device_tokens.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace pq::site {

namespace {

constexpr std::chrono::hours kSaveUseEvery{1};  // the unused time is kept to the hour
constexpr std::size_t kIdLength = 12;

std::string Hex(const unsigned char* bytes, std::size_t n) {
  // Each byte becomes two digits, high nibble first: 0xab gives "ab", so n bytes give 2n
  // characters.
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// Whole seconds since the system clock's epoch; any fraction of a second is dropped, so a time
// read back from the file may be slightly earlier than the one kept in memory.
long long Seconds(DeviceTokens::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// What a program may send as a token: a bounded run of URL-safe characters.
bool Plausible(const std::string& token) {
  // A RandomDeviceToken of 40 hex digits passes. Anything else is refused before it is hashed, so
  // odd input never costs a digest or a map lookup.
  if (token.size() < 16 || token.size() > 128) return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '-' || c == '_';
  });
}

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  return Hex(digest, n);
}

std::string RandomDeviceToken() {
  unsigned char bytes[20];
  std::size_t got = 0;
  // Loops until all 20 bytes are filled; a short read adds what it got, and a call returning 0 or
  // -1 is simply tried again.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  return Hex(bytes, sizeof bytes);
}

std::string DeviceTokens::IdOf(const std::string& token) {
  // The first 12 hex digits of the hash. Load matches revoke entries against the same prefix, and
  // Issue sets `id` from it.
  return Sha256Hex(token).substr(0, kIdLength);
}

DeviceTokens::DeviceTokens(Config config, std::filesystem::path file,
                           std::function<std::string()> newToken,
                           std::function<std::uint32_t(std::uint32_t)> random,
                           std::function<Clock::time_point()> now)
    : config_(config),
      file_(std::move(file)),
      newToken_(std::move(newToken)),
      random_(std::move(random)),
      now_(std::move(now)) {
  // Raised to at least 1, so Issue's eviction below always has a token to remove and a count of 0
  // never stalls it.
  config_.maxTokens = std::max<std::size_t>(config_.maxTokens, 1);
  config_.revokeAfter = std::max(config_.revokeAfter, 1);
}

DeviceTokens::Device& DeviceTokens::Add(const std::string& hash, Clock::time_point created,
                                        Clock::time_point used) {
  Device& d = devices_[hash];
  d.created = created;
  d.used = d.savedUse = used;
  // The token's own key space: its keys never meet the anonymous ones or another token's.
  d.keys = std::make_unique<PassKeyStore>(
      PassKeyStore::Config{config_.keysPerIssue, config_.keyLifetime, config_.liveIssues,
                           config_.liveIssues, config_.issuesPerMinute},
      random_, [this] {
        // The token's keys follow the same clock as the token.
        return PassKeyStore::Clock::time_point(std::chrono::duration_cast<PassKeyStore::Clock::duration>(
            now_().time_since_epoch()));
      });
  return d;
}

std::string DeviceTokens::Load(const std::vector<std::string>& revoke) {
  std::lock_guard lock(mutex_);
  devices_.clear();
  // With no file, the map stays empty and nothing is ever read or written.
  if (file_.empty()) return "";
  std::ifstream in(file_);
  if (!in) {
    std::error_code ec;
    // A file that does not exist is no error, only no tokens yet. A file that exists but cannot be
    // opened is reported.
    return std::filesystem::exists(file_, ec) ? "cannot read " + file_.string() : "";
  }
  const bool all = std::find(revoke.begin(), revoke.end(), "all") != revoke.end();
  const auto now = now_();
  bool dropped = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hash;
    long long created = 0, used = 0;
    int wrong = 0;
    // A line is "hash created used wrong". One with too few fields, non-numbers or a hash that is
    // not 64 characters is skipped silently and disappears at the next Save.
    if (!(fields >> hash >> created >> used >> wrong) || hash.size() != 64) continue;
    const Clock::time_point usedAt{std::chrono::seconds(used)};
    // A token goes when "all" is given, when its 12-digit id is listed, or when it has been unused
    // for unusedLifetime or longer.
    if (all || std::find(revoke.begin(), revoke.end(), hash.substr(0, kIdLength)) != revoke.end() ||
        now - usedAt >= config_.unusedLifetime) {
      dropped = true;
      continue;
    }
    Add(hash, Clock::time_point(std::chrono::seconds(created)), usedAt).wrong = wrong;
  }
  // Rewritten only when something was dropped, so revoked and expired tokens leave the file too.
  if (dropped) Save();
  return "";
}

void DeviceTokens::Save() {
  if (file_.empty()) return;
  std::string text = "# pagequill-site device tokens: sha256 of the token, created, last used, wrong passwords\n";
  for (const auto& [hash, d] : devices_) {
    text += hash + " " + std::to_string(Seconds(d.created)) + " " + std::to_string(Seconds(d.used)) +
            " " + std::to_string(d.wrong) + "\n";
  }
  // Written beside the file and renamed over it: a crash leaves the old list or the new one.
  const std::string temp = file_.string() + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  // Loops over short writes. A write returning 0 or -1 ends the loop with ok false.
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // The close result counts even after an earlier failure, so the descriptor is closed whenever
  // open succeeded.
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), file_.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    std::fprintf(stderr, "pagequill-site: cannot write the device tokens to %s\n", file_.c_str());
  }
  // From here Touch waits another kSaveUseEvery before writing the use times again.
  for (auto& [hash, d] : devices_) d.savedUse = d.used;
}

DeviceTokens::Device* DeviceTokens::Find(const std::string& token, Clock::time_point now) {
  if (!Plausible(token)) return nullptr;
  const auto it = devices_.find(Sha256Hex(token));
  if (it == devices_.end()) return nullptr;
  // Expiry is checked against the in-memory use time, which may be newer than the one in the file.
  // An expired token is erased and saved at once.
  if (now - it->second.used >= config_.unusedLifetime) {
    devices_.erase(it);
    Save();
    return nullptr;
  }
  return &it->second;
}

void DeviceTokens::Touch(Device& d, Clock::time_point now) {
  d.used = now;
  // A use is written at most once an hour, so each key request does not rewrite the file. After a
  // crash the kept use time can be up to an hour old.
  if (now - d.savedUse >= kSaveUseEvery) Save();
}

std::string DeviceTokens::Issue(const std::string& held, std::string* id) {
  std::lock_guard lock(mutex_);
  const auto now = now_();
  if (Device* d = Find(held, now)) {
    // A live held token is saved at once rather than through Touch, so a fresh proof of the
    // password always reaches the file.
    d->used = now;
    Save();
    if (id) *id = IdOf(held);
    return held;
  }
  std::string token = newToken_();
  if (devices_.size() >= config_.maxTokens) {
    // Evicts the entry with the oldest `used` time. Ties go to the smallest hash, the first one
    // met in the map.
    const auto oldest = std::min_element(devices_.begin(), devices_.end(), [](const auto& a, const auto& b) {
      return a.second.used < b.second.used;
    });
    devices_.erase(oldest);
  }
  const std::string hash = Sha256Hex(token);
  Add(hash, now, now);
  Save();
  if (id) *id = hash.substr(0, kIdLength);
  return token;
}

DeviceTokens::KeyAnswer DeviceTokens::IssueKey(const std::string& token) {
  std::lock_guard lock(mutex_);
  const auto now = now_();
  Device* d = Find(token, now);
  if (!d) return {};
  Touch(*d, now);
  const auto key = d->keys->Issue();
  // An empty optional from the token's store becomes Refused, and the caller should not fall back
  // to anonymous keys.
  if (!key) return {KeyOutcome::Refused, 0};
  return {KeyOutcome::Issued, *key};
}

DeviceTokens::Verdict DeviceTokens::Redeem(const std::string& token, long key) {
  std::lock_guard lock(mutex_);
  const auto now = now_();
  Device* d = Find(token, now);
  if (!d) return Verdict::UnknownToken;
  // Checked before the key is redeemed, so a try that is too soon does not use up a key.
  if (now < d->nextAllowed) return Verdict::TooSoon;
  if (!d->keys->Redeem(key)) return Verdict::NotItsKey;
  Touch(*d, now);
  return Verdict::Allowed;
}

bool DeviceTokens::RecordWrong(const std::string& token) {
  std::lock_guard lock(mutex_);
  const auto now = now_();
  // Looks up the hash directly without Find's expiry check, so a token counts wrong passwords even
  // if it went stale between Redeem and here.
  const auto it = Plausible(token) ? devices_.find(Sha256Hex(token)) : devices_.end();
  if (it == devices_.end()) return false;
  Device& d = it->second;
  if (++d.wrong >= config_.revokeAfter) {
    devices_.erase(it);
    Save();
    return true;
  }
  if (d.wrong >= config_.slowAfter) {
    // The wait doubles with each further miss and stops growing at 64 s. With slowAfter 3, the
    // third miss waits 1 s, the fourth 2 s and the ninth 64 s. A tenth miss with revokeAfter 10
    // revokes the token instead.
    d.nextAllowed = now + std::chrono::seconds(1 << std::min(d.wrong - config_.slowAfter, 6));
  }
  Save();
  return false;
}

void DeviceTokens::RecordRight(const std::string& token) {
  std::lock_guard lock(mutex_);
  const auto it = Plausible(token) ? devices_.find(Sha256Hex(token)) : devices_.end();
  // Nothing is saved when the count is already 0, so a run of correct posts writes nothing.
  if (it == devices_.end() || it->second.wrong == 0) return;
  it->second.wrong = 0;
  it->second.nextAllowed = {};
  Save();
}

std::size_t DeviceTokens::size() {
  std::lock_guard lock(mutex_);
  return devices_.size();
}

}  // namespace pq::site
