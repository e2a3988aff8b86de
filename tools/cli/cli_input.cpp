// SPDX-License-Identifier: MIT
#include "cli_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t read_chunk_size = 64 * 1024;

// Feeds everything fd holds to parser; *last is the last byte read, or -1
// before any. False with errno set when reading fails.
bool feed_fd(orvel_parser *parser, int fd, int *last) {
  static thread_local char chunk[read_chunk_size];
  for (;;) {
    ssize_t n;
    do n = read(fd, chunk, read_chunk_size);
    while (n < 0 && errno == EINTR);
    if (n == 0) return true;
    if (n < 0) return false;
    orvel_parser_feed(parser, chunk, static_cast<size_t>(n));
    *last = static_cast<unsigned char>(chunk[n - 1]);
  }
}

bool feed_named(orvel_parser *parser, const std::string &name, int *last, std::string *error) {
  if (name == "-") {
    if (feed_fd(parser, STDIN_FILENO, last)) return true;
    *error = "cannot read standard input: " + std::string(std::strerror(errno));
    return false;
  }
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + describe_input(name) + ": " + std::strerror(errno);
    return false;
  }
  bool ok = feed_fd(parser, fd, last);  // a directory fails here with EISDIR
  int saved_errno = errno;
  close(fd);
  if (!ok) *error = "cannot read " + describe_input(name) + ": " + std::strerror(saved_errno);
  return ok;
}

}  // namespace

std::string describe_input(const std::string &name) {
  return name == "-" ? std::string("standard input") : "'" + name + "'";
}

bool feed_input(orvel_parser *parser, const std::string &name, std::string *error) {
  int last = -1;
  return feed_named(parser, name, &last, error);
}

bool feed_joined_inputs(orvel_parser *parser, const std::vector<std::string> &names, std::string *error) {
  if (names.empty()) return feed_input(parser, "-", error);
  int last = -1;
  for (const std::string &name : names) {
    if (!feed_named(parser, name, &last, error)) return false;
    if (last != -1 && last != '\n' && last != '\r') {
      orvel_parser_feed(parser, "\n", 1);
      last = '\n';
    }
  }
  return true;
}

std::string file_stem(const std::string &path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
