// SPDX-License-Identifier: MIT
// Reading input files into a parser in pieces, one file open at a time.
#pragma once

#include <string>
#include <vector>

#include "orvel.h"

// How messages name an input: 'name', or "standard input" for "-".
std::string describe_input(const std::string &name);

// Feeds the named file ("-": standard input) to parser in pieces. On
// failure sets *error to a one-line message and returns false.
bool feed_input(orvel_parser *parser, const std::string &name, std::string *error);

// Feeds the inputs (standard input when the list is empty) in order, each
// file closed before the next is opened. A line feed is added after an
// input whose last line has no line ending, so that files never run
// together on one line.
bool feed_joined_inputs(orvel_parser *parser, const std::vector<std::string> &names, std::string *error);

// The last component of a path without its extension: "a/b.md" gives "b".
std::string file_stem(const std::string &path);
