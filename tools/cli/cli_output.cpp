// SPDX-License-Identifier: MIT
#include "cli_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The mode a newly created file gets from the process's umask.
mode_t new_file_mode() {
  static const mode_t mode = [] {
    // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives
    // 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

// "a.html" gives ".", "/a.html" gives "/" and "out/a.html" gives "out".
std::string directory_of(const std::string &path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string quoted(const std::string &path) { return "'" + path + "'"; }

std::string reason(int error_number) { return std::strerror(error_number); }

}  // namespace

bool output_target::open(const std::string &path, std::string *error) {
  path_ = path;
  if (path.empty() || path == "-") {
    stream_ = stdout;
    return true;
  }
  final_ = path;
  struct stat info;
  bool exists = lstat(path.c_str(), &info) == 0;
  if (exists && S_ISLNK(info.st_mode)) {
    // Replace the file the link points to, not the link.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) final_ = resolved;
    // The first lstat described the link itself; the checks and the mode below need its target.
    exists = stat(final_.c_str(), &info) == 0;
  }
  if (exists && S_ISDIR(info.st_mode)) {
    *error = "cannot write to " + quoted(path) + ": " + reason(EISDIR);
    return false;
  }
  // temporary_ stays empty here, which makes commit() skip the rename.
  if (exists && !S_ISREG(info.st_mode)) {
    stream_ = std::fopen(final_.c_str(), "wb");
    if (!stream_) *error = "cannot open " + quoted(path) + ": " + reason(errno);
    return stream_ != nullptr;
  }

  std::string name = final_.substr(final_.find_last_of('/') + 1);
  // rename() cannot cross file systems, so the temporary file sits beside its target: "out/a.html"
  // gives "out/.a.html.XXXXXX", whose X's mkstemp fills in place.
  temporary_ = directory_of(final_) + "/." + name + ".XXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    *error = "cannot create " + quoted(path) + ": " + reason(errno);
    temporary_.clear();
    return false;
  }
  // Keep the mode of the file being replaced; a new file gets the usual one.
  fchmod(fd, exists ? (info.st_mode & 07777) : new_file_mode());
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    *error = "cannot create " + quoted(path) + ": " + reason(errno);
    // A failed fdopen leaves the descriptor open. The message is built first because close may
    // change errno.
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

// Call this while stream_ is still set and before another call changes errno.
void output_target::describe_write_error(std::string *error) const {
  std::string where = stream_ == stdout ? std::string("standard output") : quoted(path_);
  *error = "cannot write to " + where + ": " + reason(errno);
}

bool output_target::commit(std::string *error) {
  // ferror also catches an earlier failed write that a successful flush would hide.
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  if (!ok) describe_write_error(error);
  if (stream_ != stdout) {
    // Closing comes first in the test so that it happens even after a failed flush, whose message
    // is then kept.
    if (std::fclose(stream_) != 0 && ok) {
      describe_write_error(error);
      ok = false;
    }
  }
  // Cleared so that discard() does not close the stream again.
  stream_ = nullptr;
  if (ok && !temporary_.empty()) {
    if (rename(temporary_.c_str(), final_.c_str()) != 0) {
      *error = "cannot replace " + quoted(path_) + ": " + reason(errno);
      ok = false;
    } else {
      temporary_.clear();
    }
  }
  if (!ok) discard();
  return ok;
}

// Resetting both members lets the destructor repeat this harmlessly after commit().
void output_target::discard() {
  if (stream_ && stream_ != stdout) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}
