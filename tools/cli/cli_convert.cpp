// SPDX-License-Identifier: MIT
// The conversion through the library's streaming output.
#include "cli_convert.h"

namespace {

orvel_format format_of(output_format format) {
  switch (format) {
    case output_format::xml: return ORVEL_FORMAT_XML;
    case output_format::commonmark: return ORVEL_FORMAT_COMMONMARK;
    case output_format::man: return ORVEL_FORMAT_MAN;
    case output_format::latex: return ORVEL_FORMAT_LATEX;
    case output_format::html: break;
  }
  return ORVEL_FORMAT_HTML;
}

int write_to_stream(const char *bytes, size_t length, void *context) {
  return std::fwrite(bytes, 1, length, static_cast<std::FILE *>(context)) == length ? 0 : 1;
}

}  // namespace

orvel_parser *new_conversion_parser(const cli_options &options) { return orvel_parser_new(options.parser_options); }

bool write_conversion(orvel_parser *parser, const cli_options &options, std::FILE *out) {
  return orvel_parser_finish_to(parser, format_of(options.format), options.width, write_to_stream, out) == 0;
}
