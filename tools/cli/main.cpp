// SPDX-License-Identifier: MIT
// orvel: converts Markdown files (or standard input) to HTML, CommonMark XML,
// CommonMark, groff man or LaTeX, as one document on standard output or in
// a file, or each file on its own into an output directory.
#include <cstdio>
#include <string>

#include "cli_batch.h"
#include "cli_convert.h"
#include "cli_input.h"
#include "cli_options.h"
#include "cli_output.h"
#include "orvel.h"

namespace {

void report(const std::string &message) { std::fprintf(stderr, "orvel: %s\n", message.c_str()); }

int fail(const std::string &message) {
  report(message);
  return 1;
}

// Writes text to standard output, reporting a failed write.
int print(const std::string &text) {
  output_target out;
  std::string error;
  out.open("-", &error);
  if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size()) {
    out.describe_write_error(&error);
    return fail(error);
  }
  return out.commit(&error) ? 0 : fail(error);
}

}  // namespace

int main(int argc, char **argv) {
  cli_options options;
  std::string error;
  if (!parse_cli_options(argc, argv, &options, &error)) return fail(error + "; try 'orvel --help'");
  if (options.show_help) return print(cli_usage_text());
  if (options.show_version) return print(std::string("orvel ") + orvel_version_string() + "\n");

  if (!options.output_dir.empty()) {
    std::vector<std::string> failures = convert_batch(options);
    for (const std::string &failure : failures) report(failure);
    return failures.empty() ? 0 : 1;
  }

  // All input is read before the output is opened, so that a failed read
  // leaves no output file behind.
  parser_handle parser(new_conversion_parser(options));
  if (!feed_joined_inputs(parser.get(), options.files, &error)) return fail(error);
  output_target out;
  if (!out.open(options.output_file, &error)) return fail(error);
  std::string first_input = options.files.empty() ? std::string() : options.files.front();
  if (!write_conversion(parser.get(), options, first_input, out.stream())) {
    out.describe_write_error(&error);
    return fail(error);
  }
  return out.commit(&error) ? 0 : fail(error);
}
