// SPDX-License-Identifier: MIT
// Completing a document (closing blocks, inline parsing, text merging) and
// the one-call entry points built on a parser.
#include <stdio.h>

#include "blocks/finish.h"
#include "blocks/parser.h"
#include "inlines/inlines.h"
#include "inlines/references.h"
#include "tree/iter.h"

namespace orvel {

void end_block_pass(orvel_parser *parser) {
  if (parser->carry_buf.length > 0) {
    handle_line(parser, parser->carry_buf.bytes, parser->carry_buf.length);
    orvel_strbuf_reset(&parser->carry_buf);
  }
  while (parser->tip != parser->document) parser->tip = close_block(parser, parser->tip, false);
  close_block(parser, parser->document, false);

  uint32_t budget = parser->bytes_fed > REFERENCE_EXPANSION_MINIMUM ? parser->bytes_fed : REFERENCE_EXPANSION_MINIMUM;
  parser->reference_map->cost_limit = budget;
}

// One scanner state serves every paragraph and heading, so that what it
// keeps for reuse (stack entries, node records, buffers) serves the whole
// document. Each block's adjacent text nodes are merged as soon as its
// inline nodes are complete, while they are still in the cache.
void parse_inlines_within(orvel_parser *parser, inline_pass *pass, orvel_node *root) {
  inline_scan_state *state = &pass->state;
  // Paragraphs and headings are not descended into: the walk stays on the
  // blocks while inline nodes appear below them.
  orvel_node *node = root;
  while (node != nullptr) {
    if (node->type == ORVEL_NODE_PARAGRAPH || node->type == ORVEL_NODE_HEADING) {
      if (pass->started) {
        begin_inline_block(state, node);
      } else {
        setup_inline_scan(state, parser->allocator, node, parser->reference_map);
        state->records = &parser->node_records;
        pass->started = true;
      }
      while (state->cursor_pos < state->text.length) parse_next_inline(state, node, parser->options);
      end_inline_block(state);
      drop_raw_text(node);
    } else if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    node = next_skipping_children(node, root);
  }
}

void end_inline_pass(orvel_parser *parser, inline_pass *pass) {
  if (pass->started) release_inline_scan(&pass->state);
  pass->started = false;
  slab_source_release(&parser->node_records);
  release_raw_text(parser);
  orvel_strbuf_release(&parser->text_buf);
  orvel_strbuf_release(&parser->line_buf);
  parser->finished = true;
}

}  // namespace orvel

using namespace orvel;

extern "C" orvel_node *orvel_parser_finish(orvel_parser *parser) {
  if (parser == nullptr || parser->finished) return nullptr;
  end_block_pass(parser);
  inline_pass pass;
  parse_inlines_within(parser, &pass, parser->document);
  end_inline_pass(parser, &pass);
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
