// SPDX-License-Identifier: MIT
// orvel: converts Markdown files (or standard input) to HTML, CommonMark XML,
// CommonMark, groff man or LaTeX on standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "cli_input.h"
#include "cli_options.h"
#include "orvel.h"

namespace {

int fail(const std::string &message) {
  std::fprintf(stderr, "orvel: %s\n", message.c_str());
  return 1;
}

char *render(orvel_node *document, const cli_options &options) {
  int bits = options.parser_options;
  switch (options.format) {
    case output_format::xml: return orvel_render_xml(document, bits);
    case output_format::commonmark: return orvel_render_commonmark(document, bits, options.width);
    case output_format::man: return orvel_render_man(document, bits, options.width);
    case output_format::latex: return orvel_render_latex(document, bits, options.width);
    case output_format::html: break;
  }
  return orvel_render_html(document, bits);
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

  orvel_parser *parser = orvel_parser_new(options.parser_options);
  bool read_ok = feed_inputs(&sources, parser, &error);
  close_inputs(&sources);
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  if (!read_ok) {
    orvel_node_free(document);
    return fail(error);
  }

  char *output = render(document, options);
  orvel_node_free(document);
  size_t length = std::char_traits<char>::length(output);
  bool write_ok = std::fwrite(output, 1, length, stdout) == length;
  orvel_get_default_mem_allocator()->release(output);
  if (std::fflush(stdout) != 0 || !write_ok) return fail("cannot write to standard output");
  return 0;
}
