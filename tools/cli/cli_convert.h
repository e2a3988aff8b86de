// SPDX-License-Identifier: MIT
// One conversion: Markdown fed to a parser, the chosen format out to a
// stream.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_options.h"
#include "orvel.h"

// A parser for the options' bits, to feed the input to.
orvel_parser *new_conversion_parser(const cli_options &options);

// Frees its parser when it goes out of scope.
struct parser_deleter {
  void operator()(orvel_parser *parser) const { orvel_parser_free(parser); }
};
using parser_handle = std::unique_ptr<orvel_parser, parser_deleter>;

// Ends the parser's input and writes the document as options ask (a whole
// document with --standalone; input_name supplies its default title) to
// out, as its top-level blocks are finished. Returns false as soon as a
// write fails, with errno saying why; flushing and closing out are the
// caller's.
bool write_conversion(orvel_parser *parser, const cli_options &options, const std::string &input_name, FILE *out);
