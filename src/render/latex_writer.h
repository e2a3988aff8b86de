// SPDX-License-Identifier: MIT
// State and callbacks of the LaTeX writer, shared by its node handling,
// its character escaping and its code blocks.
#pragma once

#include <stdint.h>

#include "orvel.h"
#include "render/footnote_notes.h"
#include "render/text_renderer.h"

namespace orvel {

// An open list or quote; a flattened list numbers its items itself.
struct latex_container_frame {
  bool flattened;
  int64_t next_number;
};

struct latex_writer_state {
  orvel_mem_allocator *allocator;
  // Whether TeX has left vertical mode in the current block: a line break
  // "\\" while it has not ends no line and stops compilation.
  bool horizontal_mode;
  // TeX nests at most four itemize and four enumerate environments and six
  // list-like environments (quotes included) in all; deeper ones are
  // flattened into paragraphs. Open environments by kind, and per open
  // list whether it was flattened (innermost last).
  int32_t open_itemize;
  int32_t open_enumerate;
  int32_t open_environments;
  latex_container_frame *containers;
  int32_t container_count;
  int32_t container_capacity;
  // Open font and link groups; past a depth TeX's grouping limit would be
  // reached, so deeper ones are written as their text alone.
  int32_t open_groups;
  orvel_node *root;  // of the rendered tree
  // Set while a note is written as the argument of \footnotetext.
  bool in_note;
  footnote_notes footnotes;
};

// Font, link and strikethrough groups nest in TeX's groups, of which it
// allows 255; past this many open ones their text is set without them.
// Each call returns whether the group's opening or closing is written.
const int32_t latex_max_groups = 48;
inline bool latex_open_group(latex_writer_state *state) { return ++state->open_groups <= latex_max_groups; }
inline bool latex_close_group(latex_writer_state *state) { return state->open_groups-- <= latex_max_groups; }

void latex_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next);
int latex_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options);
// The extension nodes, and what changes inside tables and notes: true when
// it wrote the node, with *result as latex_render_node returns it.
bool latex_render_extension(orvel_renderer *renderer, latex_writer_state *state, orvel_node *node, bool entering,
                            int *result);
// After the writer's own output for a node: the box of a task item, and
// the notes referenced in a block once the block is closed.
void latex_finish_node(orvel_renderer *renderer, latex_writer_state *state, orvel_node *node, bool entering);
// Writes the notes referenced and not yet written, unless inside a table
// or a note (they follow once that is closed).
void latex_write_pending_notes(orvel_renderer *renderer, latex_writer_state *state);
// Writes a code block's text so that nothing in it can end its environment.
void latex_write_code_block(orvel_renderer *renderer, const unsigned char *code, int32_t length);

}  // namespace orvel
