/*
 * Builds the text of set-up messages about folder access: the user the process runs as, a path's
 * owner, group and mode, and a message for a folder that cannot be written. ProbeFolder tests a
 * folder by creating and removing a probe file with a random name, and reports either failure
 * through CannotWriteIn.
 */
#include "site-script/folder_access.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace pq::site {

namespace {

std::string UserName(uid_t uid) {
  // 16384 bytes is the buffer for the entry's strings. If the lookup fails or finds no user, the
  // number is shown instead, as "uid 33".
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->gr_name;
  return "gid " + std::to_string(gid);
}

std::string ProbeName() {
  std::random_device random;
  char name[40];
  // Eight hex digits from random_device make it unlikely that two probes pick the same name. The
  // O_EXCL open then fails rather than reuse an existing file.
  std::snprintf(name, sizeof name, ".pagequill-probe-%08x", random());
  return name;
}

}  // namespace

std::string ProcessUserWords() { return "user " + UserName(geteuid()); }

std::string OwnerWords(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "";
  char mode[8];
  // Includes the setuid, setgid and sticky bits with the permissions, always as 4 octal digits,
  // such as 0755 or 2775.
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "belongs to user " + UserName(st.st_uid) + ", group " + GroupName(st.st_gid) + ", mode " + mode;
}

std::string CannotWriteIn(std::string_view label, const std::filesystem::path& dir,
                          std::string_view reason) {
  const std::string owner = OwnerWords(dir);
  return "The site script cannot write in " + std::string(label) + " " + dir.string() + ": " +
         std::string(reason) + ". pagequill-site runs as " + ProcessUserWords() +
         (owner.empty() ? "" : "; the folder " + owner) +
         ". Run it as a user that may write there, or give that user write access";
}

std::string ProbeFolder(std::string_view label, const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / ProbeName();
  // O_EXCL and O_NOFOLLOW mean the probe never opens an existing file or follows a symbolic link
  // placed under that name.
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return CannotWriteIn(label, dir, std::strerror(errno));
  const bool written = write(fd, "probe\n", 6) == 6;
  // errno is saved here because close and unlink below may overwrite it.
  const int writeError = errno;
  close(fd);
  // A probe left behind is reported before any write failure, because the user must remove it by
  // hand.
  if (unlink(probe.c_str()) != 0) {
    return "The site script made a probe file in " + std::string(label) + " " + dir.string() +
           " but cannot remove it: " + std::strerror(errno) + ". Remove " + probe.string() + " by hand";
  }
  if (!written) return CannotWriteIn(label, dir, std::strerror(writeError));
  return "";
}

}  // namespace pq::site
