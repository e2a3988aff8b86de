// SPDX-License-Identifier: MIT
// State and callbacks of the groff man writer, shared by its node handling
// and its character escaping.
#pragma once

#include <stdint.h>

#include "core/memory.h"
#include "orvel.h"
#include "render/footnote_notes.h"
#include "render/text_renderer.h"

namespace orvel {

// One open list item: how many blocks have been entered while it is the
// innermost open item. From the second on, the item's body is indented.
struct man_item_frame {
  int32_t blocks_seen;
};

// The number the next item of an open ordered list gets.
struct man_list_counter {
  const orvel_node *list;
  int64_t next_number;
};

// How the table being written is laid out: with tbl, each column either
// plain (one line per entry) or a text block of a set width; or, when even
// that cannot fit the line, without tbl as one paragraph per row.
struct man_table_layout {
  bool with_tbl;
  int32_t column_count;
  int32_t *block_widths;  // per column: 0 for plain, else the width in ens
  int32_t capacity;
  int32_t next_column;  // of the next cell in the row being written
};

struct man_writer_state {
  orvel_mem_allocator *allocator;
  orvel_node *root;  // of the rendered tree
  man_item_frame *frames;  // stack of open items, innermost last
  int32_t frame_count;
  int32_t frame_capacity;
  man_list_counter *lists;  // stack of open lists, innermost last
  int32_t list_count;
  int32_t list_capacity;
  // Indentations opened (.RS) for quotes and item bodies, written or not.
  int32_t open_indents;
  man_table_layout table;
  bool wrote_tbl_table;  // the output needs the tbl preprocessor
  footnote_notes footnotes;
};

// groff warns once the indentation passes the line length, so past this
// many nested indentations deeper blocks stay at the same one.
const int32_t man_max_indents = 8;

// Wrapping never starts a line with "." or "'", which groff would read as
// the start of a request.
bool man_may_start_line(unsigned char byte);
void man_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next);
int man_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options);
// Closes an item (or note) opened with a tag: its indented body, its frame.
void man_exit_item(orvel_renderer *renderer, man_writer_state *state);

// The extension nodes, and what changes inside tables: true when it wrote
// the node, with *result as man_render_node returns it.
bool man_render_extension(orvel_renderer *renderer, man_writer_state *state, orvel_node *node, bool entering,
                          int *result);
// After the writer's own output for a node: the marker of a task item, and
// the notes at the end of the rendered tree.
void man_finish_node(orvel_renderer *renderer, man_writer_state *state, orvel_node *node, bool entering);
// The output with the line that makes man run tbl in front when a table
// needs it.
char *man_finish_output(man_writer_state *state, char *output);
// Frees what the extensions took.
void man_release_extensions(man_writer_state *state);
// Tables (man_table.cpp); 0 for a table without rows, which is skipped.
int man_render_table_part(orvel_renderer *renderer, man_writer_state *state, orvel_node *node, bool entering);

}  // namespace orvel
