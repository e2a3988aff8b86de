// SPDX-License-Identifier: MIT
// Reading input files whole, one file open at a time.
#pragma once

#include <string>
#include <vector>

// How messages name an input: 'name', or "standard input" for "-".
std::string describe_input(const std::string &name);

// Appends the whole of the named file ("-": standard input) to *text. On
// failure sets *error to a one-line message and returns false.
bool read_input(const std::string &name, std::string *text, std::string *error);

// Reads the inputs (standard input when the list is empty) in order into
// one text, each file closed before the next is opened. A line feed is
// added after an input whose last line has no line ending, so that files
// never run together on one line.
bool read_joined_inputs(const std::vector<std::string> &names, std::string *text, std::string *error);

// The last component of a path without its extension: "a/b.md" gives "b".
std::string file_stem(const std::string &path);
