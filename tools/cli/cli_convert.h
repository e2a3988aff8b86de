// SPDX-License-Identifier: MIT
// One conversion: a Markdown text in, the chosen format out to a stream.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "cli_options.h"

// Parses text, renders it as options ask (a whole document with
// --standalone; input_name supplies its default title) and writes the
// result to out. Returns false as soon as a write fails, with errno saying
// why; flushing and closing out are the caller's.
bool convert_text(const char *text, size_t length, const cli_options &options, const std::string &input_name, FILE *out);
