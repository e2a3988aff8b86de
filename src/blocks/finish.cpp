// SPDX-License-Identifier: MIT
// Completing a document (closing blocks, inline parsing, text merging) and
// the one-call entry points built on a parser.
#include <stdio.h>

#include "blocks/finish.h"
#include "blocks/parser.h"
#include "core/ascii.h"
#include "inlines/inline_scan.h"
#include "inlines/inlines.h"
#include "inlines/references.h"
#include "render/footnote_index.h"
#include "tree/iter.h"

namespace orvel {

void end_block_pass(orvel_parser *parser) {
  if (parser->carry_buf.length > 0) {
    handle_line(parser, parser->carry_buf.bytes, parser->carry_buf.length, false);
    orvel_strbuf_reset(&parser->carry_buf);
  }
  while (parser->tip != parser->document) parser->tip = close_block(parser, parser->tip, false);
  close_block(parser, parser->document, false);

  uint32_t budget = parser->bytes_fed > REFERENCE_EXPANSION_MINIMUM ? parser->bytes_fed : REFERENCE_EXPANSION_MINIMUM;
  parser->reference_map->cost_limit = budget;
}

// A task item's "[ ]", "[x]" or "[X]" at the start of its first paragraph,
// with the blanks after it, becomes the item's task state.
static void take_task_marker(orvel_node *paragraph) {
  orvel_node *item = paragraph->parent;
  if (item->type != ORVEL_NODE_ITEM || item->first_child != paragraph) return;
  const unsigned char *text = paragraph->literal;
  int32_t length = paragraph->literal_length;
  if (length < 3 || text[0] != '[' || text[2] != ']') return;
  unsigned char mark = text[1];
  if (mark != ' ' && mark != 'x' && mark != 'X') return;
  if (length > 3 && !ascii_is_space(static_cast<char>(text[3]))) return;
  int32_t skip = 3;
  while (skip < length && is_space_or_tab(text[skip])) skip++;
  if (skip < length && text[skip] == '\r') skip++;
  if (skip < length && text[skip] == '\n') skip++;
  item->task_state = mark == ' ' ? ORVEL_TASK_UNCHECKED : ORVEL_TASK_CHECKED;
  // The text lies in the parser's storage (embedded): only the view moves.
  paragraph->literal += skip;
  paragraph->literal_length -= skip;
  paragraph->content_offset += skip;
}

static bool has_inline_content(const orvel_node *node) {
  return node->type == ORVEL_NODE_PARAGRAPH || node->type == ORVEL_NODE_HEADING || node->type == ORVEL_NODE_TABLE_CELL;
}

// Parses the paragraph's inlines, handing its settled children to the
// pass's settle hook now and then (extended autolinks, which rewrite text
// after the whole paragraph is parsed, rule this out).
static void parse_settling(inline_pass *pass, orvel_node *paragraph, int options) {
  // Steps between calls: settling is worth it only for long paragraphs.
  const int settle_interval = 64;
  inline_scan_state *state = &pass->state;
  int steps = 0;
  while (state->cursor_pos < state->text.length) {
    parse_next_inline(state, paragraph, options);
    if (++steps >= settle_interval && first_unsettled_child(state) != paragraph->first_child) {
      steps = 0;
      pass->settle(pass->settle_context, state, paragraph);
    }
  }
}

// One scanner state serves every paragraph and heading, so that what it
// keeps for reuse (stack entries, node records, buffers) serves the whole
// document. Each block's adjacent text nodes are merged as soon as its
// inline nodes are complete, while they are still in the cache.
void parse_inlines_within(orvel_parser *parser, inline_pass *pass, orvel_node *root) {
  const int options = parser->options;
  inline_scan_state *state = &pass->state;
  // Paragraphs and headings are not descended into: the walk stays on the
  // blocks while inline nodes appear below them.
  orvel_node *node = root;
  while (node != nullptr) {
    if (has_inline_content(node)) {
      if ((options & ORVEL_OPT_TASKLISTS) && node->type == ORVEL_NODE_PARAGRAPH &&
          (node->state_flags & NODE_FLAG_EMBEDDED_LITERAL))
        take_task_marker(node);
      if (pass->started) {
        begin_inline_block(state, node);
      } else {
        setup_inline_scan(state, parser->allocator, node, parser->reference_map);
        state->footnotes = pass->footnotes;
        state->records = &parser->node_records;
        pass->started = true;
      }
      if (pass->settle != nullptr && node->parent == parser->document && node->type == ORVEL_NODE_PARAGRAPH &&
          !(options & ORVEL_OPT_AUTOLINKS)) {
        parse_settling(pass, node, options);
      } else {
        while (state->cursor_pos < state->text.length) parse_next_inline(state, node, options);
      }
      end_inline_block(state);
      if (options & ORVEL_OPT_AUTOLINKS) link_bare_urls(state, node);
      drop_raw_text(node);
    } else if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    node = next_skipping_children(node, root);
  }
}

bool index_footnotes(orvel_parser *parser, footnote_index *footnotes) {
  footnote_index_setup(footnotes, parser->allocator);
  if (parser->options & ORVEL_OPT_FOOTNOTES) footnote_index_build(footnotes, parser->document);
  return footnotes->count > 0;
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
  // Definitions are numbered by their first reference, so inline parsing
  // needs them all, and they move only once it is done.
  footnote_index footnotes;
  inline_pass pass;
  if (index_footnotes(parser, &footnotes)) pass.footnotes = &footnotes;
  parse_inlines_within(parser, &pass, parser->document);
  if (pass.footnotes != nullptr) arrange_footnote_definitions(parser, &footnotes);
  footnote_index_release(&footnotes);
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
