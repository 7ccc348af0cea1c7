/*
 * Answers the site script's requests: GET requests are routed by Answer, and a post is handled in
 * two calls, Authenticate then Act. Authenticate checks a decimal pass key and an MD5 hash of
 * password plus pass key, first through a device token's own slots and throttle when the post
 * carries one, else through the anonymous throttle and pass-key store. Act then writes a page,
 * lists, fetches or restores revisions, or issues a device token. authMutex_ serialises password
 * checks so the throttle counts see every outcome in turn, and writeMutex_ serialises page reads,
 * comparisons and writes.
 */
#include "site-script/site_script.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "publishing/md5.h"
#include "site-script/page_writer.h"
#include "site-script/revisions.h"
#include "site-script/site_paths.h"

namespace pq::site {

namespace {

// Returns the first field with that name, so later values of a repeated field are ignored; nullptr
// when absent.
const std::string* FindField(const std::vector<FormField>& fields, const char* name) {
  for (const auto& f : fields) {
    if (f.name == name) return &f.value;
  }
  return nullptr;
}

// The pass key as the program sends it: plain decimal, "-" before a negative value.
std::optional<long> ParsePassKey(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The round trip through to_string refuses any text that is not exactly the canonical decimal:
  // "0042" parses to 42 but prints "42", so it is refused, as are "-0", a leading space or
  // trailing bytes.
  if (ec != std::errc() || ptr != end || std::to_string(value) != text) return std::nullopt;
  // Values outside the 16-bit signed range are refused even though long holds them.
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// The whole file, or nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unopenable file and a read error both give nullopt; an empty file gives an empty
  // string.
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// In the state folder: the hashes of the device tokens.
constexpr const char* kDevicesFile = "devices";

void Log(const std::string& requester, const std::string& what) {
  // Lines go to standard error as "pagequill-site: <requester>: <message>".
  std::fprintf(stderr, "pagequill-site: %s: %s\n", requester.c_str(), what.c_str());
}

}  // namespace

bool ConstantTimeEquals(const std::string& a, const std::string& b) {
  // Different lengths return at once, so only the length can show in timing; equal lengths always
  // visit every byte, OR-ing the XOR of each pair into diff.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

// keys_ and devices_ take the same issue size and lifetime; devices_ reuses slowAfter and
// lockoutAfter as its own slow-down and revoke limits. An empty stateDir passes an empty path as
// the devices file.
SiteScript::SiteScript(const SiteOptions& options)
    : options_(options),
      root_(options.root),
      keys_({options.keysPerIssue, std::chrono::seconds(options.keyLifetimeSeconds)},
            SystemRandom()),
      throttle_({options.slowAfter, options.lockoutAfter,
                 std::chrono::seconds(options.lockoutSeconds), options.siteSlowAfter,
                 std::chrono::seconds(options.siteMaxDelaySeconds)}),
      mailer_(options.mailCommand, options.mailFile,
              std::chrono::seconds(options.mailIntervalSeconds)),
      devices_({.slowAfter = options.slowAfter,
                .revokeAfter = options.lockoutAfter,
                .keysPerIssue = options.keysPerIssue,
                .keyLifetime = std::chrono::seconds(options.keyLifetimeSeconds)},
               options.stateDir.empty() ? std::filesystem::path()
                                        : std::filesystem::path(options.stateDir) / kDevicesFile,
               RandomDeviceToken, SystemRandom()) {
  // A load error does not stop the start; it is only logged.
  if (const std::string error = devices_.Load(options.revokeDevices); !error.empty()) {
    Log("start", error + "; earlier device tokens are not known");
  }
  if (!options.revokeDevices.empty()) Log("start", "device tokens revoked as asked");
}

std::string SiteScript::Check() const {
  const std::string& f = options_.flags;
  // Reads flags[0] to flags[2], so flags must hold at least three characters; with the default
  // "YNY" the reply is "@@ok@@Y@@N@@Y@@".
  return "@@ok@@" + std::string(1, f[0]) + "@@" + f[1] + "@@" + f[2] + "@@";
}

std::string SiteScript::PassKey(const std::string& requester, const std::string& device) {
  // A device answer other than Issued or Refused falls through to the anonymous store below.
  if (!device.empty()) {
    const DeviceTokens::KeyAnswer answer = devices_.IssueKey(device);
    if (answer.outcome == DeviceTokens::KeyOutcome::Issued) return Reply(std::to_string(answer.key));
    if (answer.outcome == DeviceTokens::KeyOutcome::Refused) {
      Log(requester, "refused: too many pass keys asked for with one device token");
      return Reply("Too many pass keys were asked for - please try again in a few minutes");
    }
    // Not a live token: served as anyone is, never a refusal that locks the owner out.
  }
  // keys_.Issue gets the requester's address and returns nullopt when it refuses; the key is sent
  // as plain decimal, the form ParsePassKey accepts.
  const auto key = keys_.Issue(requester);
  if (!key) {
    Log(requester, "refused: too many pass keys asked for");
    return Reply("Too many pass keys were asked for - please try again in a few minutes");
  }
  return Reply(std::to_string(*key));
}

std::string SiteScript::Email(const std::string& host, const std::string& requester) {
  // The second flag must be exactly 'Y'; any other character turns mail off. An empty host is
  // named "this website" in the message.
  if (options_.flags[1] != 'Y') return Reply("Password e-mail is not allowed on this site");
  switch (mailer_.Send(options_.password, host.empty() ? "this website" : host, requester)) {
    case PasswordMailer::Outcome::Sent:
      Log(requester, "password e-mailed to the site owner");
      return Reply("Sent");
    case PasswordMailer::Outcome::NotConfigured:
      return Reply("Password e-mail is not set up on this server");
    case PasswordMailer::Outcome::TooSoon:
      return Reply("The password was e-mailed a moment ago - please wait before asking again");
    case PasswordMailer::Outcome::Failed:
      // Failed reaches the log line and error reply after the switch.
      break;
  }
  Log(requester, "the password e-mail could not be sent");
  return Reply("The password e-mail could not be sent");
}

std::string SiteScript::Answer(const std::string& type, const std::string& host,
                               const std::string& requester,
                               const std::vector<FormField>& params) {
  if (type == "check") return Check();
  // A missing device field becomes the empty string, which PassKey and Authenticate treat as no
  // device token.
  const std::string* device = FindField(params, "device");
  const std::string deviceToken = device ? *device : "";
  if (type == "passkey") return PassKey(requester, deviceToken);
  if (type == "email") return Email(host, requester);
  if (type == "verify") {
    return Verify(FindField(params, "passkey"), FindField(params, "hash"), requester, deviceToken);
  }
  if (type == "device") {
    return Device(FindField(params, "passkey"), FindField(params, "hash"), requester, deviceToken);
  }
  return Reply("Unknown request");
}

std::string SiteScript::Verify(const std::string* passkey, const std::string* hash,
                               const std::string& requester, const std::string& device) {
  // Missing fields are refused before Authenticate, so no throttle count or pass key is spent on
  // them.
  if (!passkey || !hash) return Reply("Incomplete request");
  const std::string refusal = Authenticate(*passkey, *hash, requester, device);
  return refusal.empty() ? Reply("ok") : refusal;
}

std::string SiteScript::Device(const std::string* passkey, const std::string* hash,
                               const std::string& requester, const std::string& device) {
  if (!passkey || !hash) return Reply("Incomplete request");
  const std::string refusal = Authenticate(*passkey, *hash, requester, device);
  // A token is issued only after a successful check; a refusal is passed through unchanged.
  return refusal.empty() ? DeviceTokenReply(requester, device) : refusal;
}

std::string SiteScript::DeviceTokenReply(const std::string& requester, const std::string& device) {
  std::string id;
  const std::string token = devices_.Issue(device, &id);
  // Issue hands back the same token when the one presented is still live, so equality tells a
  // confirmation from a new issue; only the id is logged, never the token.
  Log(requester, (token == device ? "device token " + id + " confirmed"
                                  : "device token " + id + " issued"));
  // Built directly rather than with Reply, since the token is a second field after "ok".
  return "@@ok@@" + token + "@@";
}

std::optional<std::string> SiteScript::AuthenticateDevice(long key, const std::string& passkey,
                                                          const std::string& hash,
                                                          const std::string& requester,
                                                          const std::string& device) {
  // UnknownToken and NotItsKey give nullopt, leaving the decision to the anonymous path in
  // Authenticate; TooSoon refuses outright.
  switch (devices_.Redeem(device, key)) {
    case DeviceTokens::Verdict::UnknownToken:
    case DeviceTokens::Verdict::NotItsKey:
      return std::nullopt;
    case DeviceTokens::Verdict::TooSoon:
      return Reply("Too many wrong passwords - please wait a moment and try again");
    case DeviceTokens::Verdict::Allowed:
      break;
  }
  // The expected hash is the MD5 hex of the password followed by the pass key's text; the sent
  // hash is lowercased first, so uppercase hex also matches.
  if (!ConstantTimeEquals(Lower(hash), MD5Hex(options_.password + passkey))) {
    // RecordWrong reports whether this wrong password revoked the token, which only changes the
    // log line.
    const bool revoked = devices_.RecordWrong(device);
    Log(requester, revoked ? "refused: wrong password; device token " + DeviceTokens::IdOf(device) +
                                 " revoked after too many"
                           : "refused: wrong password (device token " +
                                 DeviceTokens::IdOf(device) + ")");
    return Reply("Wrong password");
  }
  // The anonymous counts stay as they are: the owner's publications give guessers no fresh start.
  devices_.RecordRight(device);
  return std::string();
}

std::string SiteScript::Authenticate(const std::string& passkey, const std::string& hash,
                                     const std::string& requester, const std::string& device) {
  // The lock covers the device path, the throttle and the key redemption together, so two posts
  // cannot both pass a count that allows only one.
  std::lock_guard lock(authMutex_);
  if (!device.empty()) {
    // The device path is tried only with a token and a well-formed key; an unparseable key goes
    // straight to the anonymous checks, which refuse it.
    if (const auto key = ParsePassKey(passkey)) {
      if (auto outcome = AuthenticateDevice(*key, passkey, hash, requester, device)) return *outcome;
    }
  }
  // The throttle is asked before the key is redeemed, so a request refused here does not use up
  // its pass key.
  switch (throttle_.Check(requester)) {
    case PasswordThrottle::Verdict::Allowed:
      break;
    case PasswordThrottle::Verdict::TooSoon:
      return Reply("Too many wrong passwords - please wait a moment and try again");
    case PasswordThrottle::Verdict::LockedOut:
      return Reply("Too many wrong passwords - publishing is blocked for a while");
    case PasswordThrottle::Verdict::SiteTooSoon:
      return Reply("Too many wrong passwords on this site - please wait a moment and try again");
  }
  const auto key = ParsePassKey(passkey);
  if (!key || !keys_.Redeem(*key)) {
    // Only the first 8 characters of the sent pass key are logged, keeping long junk out of the
    // log.
    Log(requester, "refused: pass key " + passkey.substr(0, 8) + " not valid");
    return Reply("Pass key not valid");
  }
  // Redeem has already used the key up, so a wrong password here still costs the key.
  if (!ConstantTimeEquals(Lower(hash), MD5Hex(options_.password + passkey))) {
    throttle_.RecordWrong(requester);
    Log(requester, "refused: wrong password");
    return Reply("Wrong password");
  }
  throttle_.RecordRight(requester);
  // The empty string tells the caller the post may go on to Act.
  return "";
}

// Act expects Authenticate to have returned "" for this post; it checks no password itself.
std::string SiteScript::Act(const std::vector<FormField>& fields, const std::string& requester) {
  const std::string* action = FindField(fields, "action");
  // A verify post has nothing left to do and a device post only needs its token, so both answer
  // before the action field is looked at.
  if (const std::string* type = FindField(fields, "type"); type && *type == "verify") {
    return Reply("ok");
  } else if (type && *type == "device") {
    const std::string* device = FindField(fields, "device");
    return DeviceTokenReply(requester, device ? *device : "");
  }
  // No action field means a publication.
  if (!action) return StorePage(fields, requester);
  if (*action == "revisions" || *action == "restore" || *action == "fetch") {
    return Revisions(fields, requester);
  }
  return Reply("Unknown request");
}

std::string SiteScript::StorePage(const std::vector<FormField>& fields,
                                  const std::string& requester) {
  const std::string* file = FindField(fields, "file");
  const std::string* html = FindField(fields, "html");
  const std::string* base = FindField(fields, "base");
  // base is optional: without it, or when it is empty, the page is written without a conflict
  // check.
  if (!file || !html) return Reply("Incomplete request");
  const auto target = ResolvePublishTarget(root_, *file);
  if (!target) {
    Log(requester, "refused: file not allowed");
    return Reply("File not allowed");
  }
  std::string error;
  {
    std::lock_guard lock(writeMutex_);
    // The page must still be the one the edit was made on; a new page counts as empty.
    if (base && !base->empty() &&
        !ConstantTimeEquals(Lower(*base), MD5HexOfBytes(ReadWholeFile(*target).value_or("")))) {
      Log(requester, "refused: page changed since it was opened: " + target->string());
      return kConflict;
    }
    // WritePage gets the backup folder and the number of revisions to keep; a non-empty result is
    // an error message sent back as the reply.
    error = WritePage(root_, *target, *html, options_.backupDir,
                      static_cast<std::size_t>(options_.revisions));
  }
  if (!error.empty()) {
    Log(requester, error + ": " + target->string());
    return Reply(error);
  }
  Log(requester, "updated " + target->string());
  return Reply("Updated");
}

std::string SiteScript::Revisions(const std::vector<FormField>& fields,
                                  const std::string& requester) {
  // Act calls here only with action set to one of three words, so action is not null.
  const std::string* action = FindField(fields, "action");
  const std::string* file = FindField(fields, "file");
  if (!file) return Reply("Incomplete request");
  const auto target = ResolvePublishTarget(root_, *file);
  if (!target) {
    Log(requester, "refused: file not allowed");
    return Reply("File not allowed");
  }
  // The stem is worked out before the lock; the listing, read and restore below all run under
  // writeMutex_, so they do not interleave with a page write.
  const auto stem = RevisionStem(root_, *target, options_.backupDir);
  std::lock_guard lock(writeMutex_);
  if (*action == "revisions") {
    std::string reply = "@@ok@@";
    for (const auto& r : ListRevisions(stem)) {
      // Each revision adds one "id|time|size@@" entry after "@@ok@@"; with no revisions the reply
      // is just "@@ok@@".
      reply += r.id + "|" + r.time + "|" + std::to_string(r.size) + "@@";
    }
    return reply;
  }
  const std::string* id = FindField(fields, "revision");
  // A missing revision field and an unknown id both reply "No such revision".
  const auto revision = id ? FindRevision(stem, *id) : std::nullopt;
  if (!revision) return Reply("No such revision");
  const auto bytes = ReadWholeFile(revision->file);
  if (!bytes) return Reply("Cannot read that revision");
  // The size first: the bytes may hold "@@" themselves, and a reply cut short shows.
  if (*action == "fetch") return "@@ok@@" + std::to_string(bytes->size()) + "@@" + *bytes;
  // The current version becomes a revision itself, so a restore can be undone.
  const std::string error = WritePage(root_, *target, *bytes, options_.backupDir,
                                      static_cast<std::size_t>(options_.revisions));
  if (!error.empty()) {
    Log(requester, error + ": " + target->string());
    return Reply(error);
  }
  Log(requester, "restored " + target->string() + " from " + revision->id);
  return Reply("Updated");
}

}  // namespace pq::site
