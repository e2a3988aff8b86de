// SPDX-License-Identifier: MIT
#include "cli_convert.h"

#include <cstring>

#include "cli_standalone.h"
#include "orvel.h"

namespace {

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

}  // namespace

bool convert_text(const char *text, size_t length, const cli_options &options, const std::string &input_name, FILE *out) {
  orvel_node *document = orvel_parse_document(text, length, options.parser_options);
  standalone_frame frame;
  if (options.standalone) frame = make_standalone_frame(document, options, input_name);
  char *body = render(document, options);
  orvel_node_free(document);
  bool ok = write_all(out, frame.head.data(), frame.head.size()) && write_all(out, body, std::strlen(body)) &&
            write_all(out, frame.tail.data(), frame.tail.size());
  orvel_get_default_mem_allocator()->release(body);
  return ok;
}
