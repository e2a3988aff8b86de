// SPDX-License-Identifier: MIT
// orvel: converts Markdown files (or standard input) to HTML, CommonMark XML,
// CommonMark, groff man or LaTeX on standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "cli_convert.h"
#include "cli_input.h"
#include "cli_options.h"
#include "orvel.h"

namespace {

int fail(const std::string &message) {
  std::fprintf(stderr, "orvel: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  cli_options options;
  std::string error;
  if (!parse_cli_options(argc, argv, &options, &error)) return fail(error + "; try 'orvel --help'");
  if (options.show_help) {
    std::fputs(cli_usage_text(), stdout);
    return 0;
  }
  if (options.show_version) {
    std::printf("orvel %s\n", orvel_version_string());
    return 0;
  }

  std::vector<input_source> sources;
  if (!open_inputs(options.files, &sources, &error)) return fail(error);

  orvel_parser *parser = new_conversion_parser(options);
  bool read_ok = feed_inputs(&sources, parser, &error);
  close_inputs(&sources);
  if (!read_ok) {
    orvel_parser_free(parser);
    return fail(error);
  }
  bool write_ok = write_conversion(parser, options, stdout);
  orvel_parser_free(parser);
  if (std::fflush(stdout) != 0 || !write_ok) return fail("cannot write to standard output");
  return 0;
}
