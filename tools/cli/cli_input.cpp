// SPDX-License-Identifier: MIT
#include "cli_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t read_chunk_size = 64 * 1024;

std::string describe(const std::string &name) { return name == "-" ? std::string("standard input") : "'" + name + "'"; }

}  // namespace

bool open_inputs(const std::vector<std::string> &names, std::vector<input_source> *sources, std::string *error) {
  if (names.empty()) {
    sources->push_back({"-", stdin});
    return true;
  }
  for (const std::string &name : names) {
    FILE *stream = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!stream) {
      *error = "cannot open " + describe(name) + ": " + std::strerror(errno);
      close_inputs(sources);
      return false;
    }
    sources->push_back({name, stream});
    // A directory opens fine but cannot be read; say so now, not later.
    struct stat info;
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
      *error = "cannot read " + describe(name) + ": " + std::strerror(EISDIR);
      close_inputs(sources);
      return false;
    }
  }
  return true;
}

bool feed_inputs(std::vector<input_source> *sources, orvel_parser *parser, std::string *error) {
  static char chunk[read_chunk_size];
  for (input_source &source : *sources) {
    if (!source.stream) continue;
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, source.stream)) > 0) orvel_parser_feed(parser, chunk, n);
    if (std::ferror(source.stream)) {
      *error = "cannot read " + describe(source.name) + ": " + std::strerror(errno);
      return false;
    }
    if (source.stream != stdin) std::fclose(source.stream);
    source.stream = nullptr;
  }
  return true;
}

void close_inputs(std::vector<input_source> *sources) {
  for (input_source &source : *sources) {
    if (source.stream && source.stream != stdin) std::fclose(source.stream);
    source.stream = nullptr;
  }
}
