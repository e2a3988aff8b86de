// SPDX-License-Identifier: MIT
// The steps of completing a document, shared by orvel_parser_finish (whole
// tree) and the streaming conversions (a top-level block at a time).
#pragma once

#include "blocks/parser.h"
#include "inlines/inline_scan.h"
#include "render/footnote_index.h"

namespace orvel {

// Handles the last incomplete line, closes every open block and sets the
// budget of reference expansion from the input size.
void end_block_pass(orvel_parser *parser);

// Inline parsing of the paragraphs and headings of one subtree after
// another, with one scanner state.
struct inline_pass {
  inline_scan_state state;
  bool started = false;
  footnote_index *footnotes = nullptr;  // set when the document has definitions
  // When set, called during the inline parsing of a top-level paragraph
  // whenever it has children before first_unsettled_child: those are final
  // (adjacent text nodes among them are not merged yet), and the callee may
  // write and free them.
  void (*settle)(void *context, inline_scan_state *state, orvel_node *paragraph) = nullptr;
  void *settle_context = nullptr;
};
// Parses the paragraphs and headings at or below root.
void parse_inlines_within(orvel_parser *parser, inline_pass *pass, orvel_node *root);
// Sets up footnotes (released by the caller) and, with footnotes on,
// numbers the document's definitions; true when there are any.
bool index_footnotes(orvel_parser *parser, footnote_index *footnotes);
// Frees the pass and what the parser kept for it; the parser is finished.
void end_inline_pass(orvel_parser *parser, inline_pass *pass);

}  // namespace orvel
