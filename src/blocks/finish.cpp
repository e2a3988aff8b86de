// Completing a document (closing blocks, inline parsing, text merging) and
// the one-call entry points built on a parser.
#include <stdio.h>

#include "blocks/parser.h"
#include "inlines/inlines.h"
#include "inlines/references.h"

static void close_all_blocks(orvel_parser *parser) {
  while (parser->tip != parser->document) parser->tip = close_block(parser, parser->tip, false);
  close_block(parser, parser->document, false);
}

static void parse_all_inlines(orvel_parser *parser) {
  orvel_iter *iter = orvel_iter_new(parser->document);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    if (event != ORVEL_ITER_ENTER) continue;
    if (node->type != ORVEL_NODE_PARAGRAPH && node->type != ORVEL_NODE_HEADING) continue;
    parse_block_inlines(parser->allocator, node, parser->reference_map, parser->options);
    parser->allocator->release(node->literal);
    node->literal = nullptr;
    node->literal_length = 0;
  }
  orvel_iter_free(iter);
}

extern "C" orvel_node *orvel_parser_finish(orvel_parser *parser) {
  if (parser == nullptr || parser->finished) return nullptr;
  if (parser->carry_buf.length > 0) {
    handle_line(parser, parser->carry_buf.bytes, parser->carry_buf.length);
    orvel_strbuf_reset(&parser->carry_buf);
  }
  close_all_blocks(parser);

  uint32_t budget = parser->bytes_fed > REFERENCE_EXPANSION_MINIMUM ? parser->bytes_fed : REFERENCE_EXPANSION_MINIMUM;
  parser->reference_map->cost_limit = budget;

  parse_all_inlines(parser);
  orvel_strbuf_release(&parser->text_buf);
  orvel_consolidate_text_nodes(parser->document);
  orvel_strbuf_release(&parser->line_buf);
  parser->finished = true;
  return parser->document;
}

extern "C" orvel_node *orvel_parse_document(const char *buffer, size_t length, int options) {
  orvel_parser *parser = orvel_parser_new(options);
  if (buffer != nullptr) feed_bytes(parser, reinterpret_cast<const unsigned char *>(buffer), length, true);
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  return document;
}

extern "C" orvel_node *orvel_parse_file(FILE *stream, int options) {
  orvel_parser *parser = orvel_parser_new(options);
  unsigned char chunk[4096];
  while (stream != nullptr) {
    size_t n = fread(chunk, 1, sizeof chunk, stream);
    if (n == 0) break;
    feed_bytes(parser, chunk, n, n < sizeof chunk);
    if (n < sizeof chunk) break;
  }
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  return document;
}

extern "C" char *orvel_markdown_to_html(const char *text, size_t length, int options) {
  orvel_node *document = orvel_parse_document(text, length, options);
  char *html = orvel_render_html(document, options);
  orvel_node_free(document);
  return html;
}
