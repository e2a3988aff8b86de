// SPDX-License-Identifier: MIT
#include "cli_convert.h"

#include <cstring>

#include "cli_standalone.h"
#include "orvel.h"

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

bool write_all(FILE *out, const char *bytes, size_t length) {
  return length == 0 || std::fwrite(bytes, 1, length, out) == length;
}

int write_to_stream(const char *bytes, size_t length, void *context) {
  return write_all(static_cast<FILE *>(context), bytes, length) ? 0 : 1;
}

// A standalone page titled by its first heading needs the whole tree
// before it can begin.
bool needs_whole_tree(const cli_options &options) {
  return options.standalone && !options.has_title && options.format != output_format::xml &&
         options.format != output_format::commonmark;
}

}  // namespace

orvel_parser *new_conversion_parser(const cli_options &options) { return orvel_parser_new(options.parser_options); }

bool write_conversion(orvel_parser *parser, const cli_options &options, const std::string &input_name, FILE *out) {
  if (!needs_whole_tree(options)) {
    standalone_frame frame;
    if (options.standalone) frame = make_standalone_frame(nullptr, options, input_name);
    return write_all(out, frame.head.data(), frame.head.size()) &&
           orvel_parser_finish_to(parser, format_of(options.format), options.width, write_to_stream, out) == 0 &&
           write_all(out, frame.tail.data(), frame.tail.size());
  }
  orvel_node *document = orvel_parser_finish(parser);
  standalone_frame frame = make_standalone_frame(document, options, input_name);
  char *body = render(document, options);
  orvel_node_free(document);
  bool ok = write_all(out, frame.head.data(), frame.head.size()) && write_all(out, body, std::strlen(body)) &&
            write_all(out, frame.tail.data(), frame.tail.size());
  orvel_get_default_mem_allocator()->release(body);
  return ok;
}
