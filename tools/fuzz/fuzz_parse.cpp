// SPDX-License-Identifier: MIT
// libFuzzer target: parsing in one piece and in pieces gives the same tree.
// Input: an options byte, a piece-size byte, then the Markdown.
#include "fuzz_input.h"

namespace {

std::string tree_of(orvel_node *document) {
  std::string xml = fuzz::take(orvel_render_xml(document, ORVEL_OPT_SOURCE_POS));
  orvel_node_free(document);
  return xml;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::input_bytes in{data, size};
  int options = fuzz::options_from(in.byte()) | ORVEL_OPT_SOURCE_POS;
  size_t piece = in.byte() % 17 + 1;
  const std::string text = in.rest();

  const std::string whole = tree_of(orvel_parse_document(text.data(), text.size(), options));
  orvel_parser *parser = orvel_parser_new(options);
  for (size_t pos = 0; pos < text.size(); pos += piece) {
    orvel_parser_feed(parser, text.data() + pos, text.size() - pos < piece ? text.size() - pos : piece);
  }
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  const std::string pieces = tree_of(document);
  if (pieces != whole) fuzz::fault("tree differs when fed in pieces", whole, pieces);
  return 0;
}
