// SPDX-License-Identifier: MIT
// The conversion itself: a parser for one document, and its output written
// to a stream as the top-level blocks are finished, never gathered whole.
#pragma once

#include <cstdio>

#include "cli_options.h"
#include "orvel.h"

// A parser with the options' bits, for one conversion (free it with
// orvel_parser_free).
orvel_parser *new_conversion_parser(const cli_options &options);

// Ends the parser's input and writes the document to out in the options'
// format. False when out could not be written; the parser is finished
// either way.
bool write_conversion(orvel_parser *parser, const cli_options &options, std::FILE *out);
