// SPDX-License-Identifier: MIT
// Running an external consumer (groff, pdflatex) on files in a scratch
// directory, for tests that check that real tools accept the writers'
// output. Header-only.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

// True when the program is found on PATH.
inline bool external_tool_available(const std::string &program) {
  std::string command = "command -v " + program + " >/dev/null 2>&1";
  return system(command.c_str()) == 0;
}

// A fresh directory under TMPDIR (or /tmp), removed with everything in it
// when the object goes away.
class scratch_directory {
 public:
  scratch_directory() {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvel-consumer-XXXXXX";
    path_ = pattern;
    if (!mkdtemp(path_.data())) path_.clear();
  }
  ~scratch_directory() {
    if (!path_.empty()) {
      std::string command = "rm -rf '" + path_ + "'";
      (void)!system(command.c_str());
    }
  }
  scratch_directory(const scratch_directory &) = delete;
  scratch_directory &operator=(const scratch_directory &) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_whole_file(const std::string &path, const std::string &content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string read_whole_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Runs a shell command with no standard input; returns its exit status and
// stores what it wrote (standard output and error together) in *output.
inline int run_captured(const std::string &command, std::string *output) {
  std::string full = "(" + command + ") </dev/null 2>&1";
  FILE *pipe = popen(full.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
  int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
