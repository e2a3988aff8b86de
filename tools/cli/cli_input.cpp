// SPDX-License-Identifier: MIT
#include "cli_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t read_chunk_size = 64 * 1024;

bool read_fd(int fd, std::string *text) {
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    text->reserve(text->size() + static_cast<size_t>(info.st_size) + 1);
  }
  for (;;) {
    size_t old_size = text->size();
    text->resize(old_size + read_chunk_size);
    ssize_t n;
    do n = read(fd, text->data() + old_size, read_chunk_size);
    while (n < 0 && errno == EINTR);
    text->resize(old_size + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n == 0) return true;
    if (n < 0) return false;
  }
}

}  // namespace

std::string describe_input(const std::string &name) {
  return name == "-" ? std::string("standard input") : "'" + name + "'";
}

bool read_input(const std::string &name, std::string *text, std::string *error) {
  if (name == "-") {
    if (read_fd(STDIN_FILENO, text)) return true;
    *error = "cannot read standard input: " + std::string(std::strerror(errno));
    return false;
  }
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + describe_input(name) + ": " + std::strerror(errno);
    return false;
  }
  bool ok = read_fd(fd, text);  // a directory fails here with EISDIR
  int saved_errno = errno;
  close(fd);
  if (!ok) *error = "cannot read " + describe_input(name) + ": " + std::strerror(saved_errno);
  return ok;
}

bool read_joined_inputs(const std::vector<std::string> &names, std::string *text, std::string *error) {
  if (names.empty()) return read_input("-", text, error);
  for (const std::string &name : names) {
    if (!read_input(name, text, error)) return false;
    if (!text->empty() && text->back() != '\n' && text->back() != '\r') text->push_back('\n');
  }
  return true;
}

std::string file_stem(const std::string &path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
