// SPDX-License-Identifier: MIT
// Where a conversion's output goes: standard output, or a file that is
// written under a temporary name in its directory and renamed into place
// only when everything succeeded, so that a failed run leaves no partial
// file behind (and an existing file untouched).
#pragma once

#include <cstdio>
#include <string>

class output_target {
 public:
  output_target() = default;
  output_target(const output_target &) = delete;
  output_target &operator=(const output_target &) = delete;
  ~output_target() { discard(); }

  // Opens the target: "" or "-" is standard output. A path that names a
  // device or a pipe is written directly, as there is nothing to replace.
  bool open(const std::string &path, std::string *error);

  FILE *stream() const { return stream_; }

  // Records a failed write (errno says why) in *error.
  void describe_write_error(std::string *error) const;

  // Flushes and closes the stream, then renames the temporary file into
  // place. On failure removes the temporary file and sets *error.
  bool commit(std::string *error);

  // Closes and removes the temporary file, if any.
  void discard();

 private:
  std::string path_;       // as the user named it
  std::string final_;      // the file that is replaced
  std::string temporary_;  // empty when writing directly
  FILE *stream_ = nullptr;
};
