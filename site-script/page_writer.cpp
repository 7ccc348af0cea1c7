/*
 * Writes a page by way of a temporary file in the page's own folder. The bytes go into a file made
 * by mkstemp, which is given the old page's permission bits (or 0644) and synced before it is
 * closed. If the page already existed, its current version is copied to the backup folder, and
 * only then does rename put the new file in place. Any failure removes the temporary file and
 * returns a message, while success returns "". RemoveLeftoverTempFiles clears temporary files that
 * a killed writer left behind, finding them by the name pattern WritePage builds.
 */
#include "site-script/page_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "site-script/folder_access.h"
#include "site-script/revisions.h"

namespace pq::site {

namespace fs = std::filesystem;

namespace {

// Formats the time as %Y%m%d-%H%M%S, so stamps of later seconds sort after earlier ones as plain
// strings. gmtime_r fills the local tm rather than a shared static buffer.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Copies the current page into the backup folder under a name not used yet, with the
// time that version was written, and lets go of revisions beyond keep. "" or why not.
std::string KeepBackup(const fs::path& root, const fs::path& target, const fs::path& backupDir,
                       std::size_t keep) {
  std::error_code ec;
  const fs::path stem = RevisionStem(root, target, backupDir);
  fs::create_directories(stem.parent_path(), ec);
  if (ec) return CannotWriteIn("the backup folder", stem.parent_path(), ec.message());
  const std::string stamp = UtcStamp();
  const std::string base = stem.filename().string() + "." + stamp;
  // After the newest of this second, never in a gap that pruning left: the name's order
  // is the order of the versions.
  long first = 1;
  // Only revisions stamped in this same second matter: if the newest of them has counter 2, first
  // becomes 3.
  for (const auto& r : ListRevisions(stem)) {
    if (r.id.compare(0, stamp.size(), stamp) == 0) first = std::max(first, RevisionCounter(r.id) + 1);
  }
  // At most 1000 names are tried, and no counter reaches 100000. Counter 1 takes the bare name
  // "stem.stamp", and later ones add "-n".
  for (long n = first; n < first + 1000 && n < 100000; ++n) {
    const fs::path backup = stem.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    // symlink_status also counts a dangling link at that name as taken, and copy_options::none
    // below makes copy_file fail rather than overwrite a name that appears in between.
    if (fs::exists(fs::symlink_status(backup, ec))) continue;
    if (!fs::copy_file(target, backup, fs::copy_options::none, ec) || ec)
      return CannotWriteIn("the backup folder", stem.parent_path(), ec.message());
    // The backup takes the modification time of the version it holds, not the time of copying;
    // failing to set it does not fail the backup.
    const auto written = fs::last_write_time(target, ec);
    if (!ec) fs::last_write_time(backup, written, ec);
    PruneRevisions(stem, std::max<std::size_t>(keep, 1));
    return "";
  }
  // Reached only when all 1000 names tried from first were taken.
  return "too many backups of this page within one second";
}

// Loops because write may store fewer bytes than asked. An interrupted call is retried, and any
// other error gives false.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string WritePage(const fs::path& root, const fs::path& target, std::string_view bytes,
                      const fs::path& backupDir, std::size_t keepRevisions) {
  struct stat old {};
  const bool existed = stat(target.c_str(), &old) == 0;
  const mode_t mode = existed ? (old.st_mode & 07777) : 0644;

  // The temporary file lies in the target's folder, so rename stays on one file system and
  // replaces the page in one step. For "dir/index.html" the template is "dir/.index.html" +
  // kTempMark + "XXXXXX".
  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + kTempMark + "XXXXXX")).string();
  // mkstemp needs a writable NUL-terminated buffer and replaces the X's in place, so name then
  // holds the real path used by unlink and rename.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    return "Cannot write the page on the server: " +
           CannotWriteIn("the folder", target.parent_path(), std::strerror(errno));
  }
  // The data is on disk before the rename can make it the page. close is still called when an
  // earlier step failed, and its result counts too.
  const bool written = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fdatasync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    unlink(name.data());
    return "Cannot write the page on the server";
  }
  // The backup is taken after the new bytes are safely written but before the rename, so a failed
  // backup leaves the old page untouched.
  if (existed) {
    if (std::string error = KeepBackup(root, target, backupDir, keepRevisions); !error.empty()) {
      unlink(name.data());
      return "Cannot keep a backup of the previous page: " + error;
    }
  }
  if (rename(name.data(), target.c_str()) != 0) {
    const int error = errno;
    unlink(name.data());
    return "Cannot write the page on the server: " +
           CannotWriteIn("the folder", target.parent_path(), std::strerror(error));
  }
  return "";
}

int RemoveLeftoverTempFiles(const fs::path& root) {
  int removed = 0;
  std::error_code ec;
  // Symbolic links are not followed: what lies behind them is not the server's to clean.
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
  // The walk stops at the first iteration error; the files removed up to then are still counted.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::size_t mark = name.rfind(kTempMark);
    // Accepts only names that start with '.', contain kTempMark after it, and have exactly six
    // characters after the mark, as mkstemp leaves them.
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark == 0 ||
        name.size() - mark - std::string_view(kTempMark).size() != 6) {
      continue;
    }
    // The page name lies between the dot and the mark and is lower-cased (ASCII only):
    // ".Index.HTML" + mark + six characters gives "index.html", which counts as a page.
    std::string page = name.substr(1, mark - 1);
    for (char& c : page) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const bool pageName = page.size() > 4 && (page.ends_with(".htm") || page.ends_with(".html"));
    std::error_code fileError;
    if (!pageName || !it->is_regular_file(fileError) || it->is_symlink(fileError)) continue;
    if (fs::remove(it->path(), fileError)) ++removed;
  }
  return removed;
}

}  // namespace pq::site
