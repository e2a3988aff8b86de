// SPDX-License-Identifier: MIT
// Reading the input files into a parser.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "orvel.h"

struct input_source {
  std::string name;  // as given; "-" for standard input
  FILE *stream;
};

// Opens every named file (standard input when the list is empty) before
// anything is read, so that an unreadable file is reported before any
// output. On failure closes what it opened, sets *error and returns false.
bool open_inputs(const std::vector<std::string> &names, std::vector<input_source> *sources, std::string *error);

// Streams every source into the parser in fixed-size pieces, closing each
// file after it. On a read error sets *error and returns false.
bool feed_inputs(std::vector<input_source> *sources, orvel_parser *parser, std::string *error);

void close_inputs(std::vector<input_source> *sources);
