// SPDX-License-Identifier: MIT
// The block parser: the parser record and the routines that cut input into
// lines, process each line against the open blocks, and close blocks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/slice.h"
#include "core/strbuf.h"
#include "orvel.h"
#include "tree/node.h"
#include "tree/node_slab.h"

namespace orvel {

struct orvel_reference_map;

// A block of the storage that holds the raw text of paragraphs and headings
// until inline parsing: packing the texts together costs one allocation per
// many blocks instead of one per block.
// The chunk's size bytes follow the record in the same allocation.
struct raw_text_chunk {
  raw_text_chunk *previous;
  int32_t used;
  int32_t size;
};

}  // namespace orvel

struct orvel_parser {
  orvel_mem_allocator *allocator;
  orvel::orvel_reference_map *reference_map;  // owned
  orvel::slab_source node_records;  // where every node but the document is cut
  orvel_node *document;
  orvel_node *tip;          // deepest open block
  int32_t line_counter;     // lines handled; 1-based number of the current line
  int32_t byte_pos;         // byte offset reached in the current line
  // Columns are 64-bit: a line of tabs counts four per byte, more than 32
  // bits hold for the longest line.
  int64_t visual_col;       // column reached, tab stops every 4 columns
  int32_t nonblank_pos;     // first byte at or after byte_pos that is not space/tab
  int64_t nonblank_col;     // column of nonblank_pos
  int32_t break_scan_floor; // no thematic break starts below this offset
  int32_t indent_cols;      // nonblank_col - visual_col, at most INT32_MAX
  bool line_is_blank;
  // The four fields above hold for the current position; everything that
  // moves it clears this.
  bool located;
  bool tab_split;           // the last advance stopped inside a tab
  // A line followed by a line feed in the fed input is read in place; any
  // other line is copied here with a line feed added.
  orvel::orvel_strbuf line_buf;
  bool in_line;             // a line is being handled
  int32_t line_length;      // that line without its line ending
  int32_t prev_line_length; // last handled line without its line ending
  orvel::orvel_strbuf carry_buf;   // incomplete line carried between feeds
  orvel::orvel_strbuf text_buf;    // text lines of the open leaf block
  orvel::raw_text_chunk *raw_text; // newest chunk of raw paragraph and heading text
  int options;
  bool pending_cr;          // last feed ended with CR; a leading LF belongs to it
  uint32_t bytes_fed;       // saturating
  bool finished;            // the document has been handed to the caller
  // Set by a line that held nothing but its line ending from the open block
  // `blank_walk_from` on: from there it continued exactly the blocks down to
  // `blank_walk_to`. The next line, if it reaches its line ending at a block
  // on that path, continues the same blocks without walking them again.
  // Valid for the next line only.
  orvel_node *blank_walk_from;
  orvel_node *blank_walk_to;
  // Empty cells that short table rows may still be padded with, grown by
  // the bytes of every row read (see add_row).
  int64_t table_padding_budget;
  // When set, called after a line that opened or closed a top-level block:
  // a conversion of a whole input writes the blocks that are final then.
  void (*blocks_changed)(orvel_parser *parser, void *context);
  void *blocks_changed_context;
  orvel_node *watched_block;  // the last top-level block at the last call
  bool watched_block_open;
};

namespace orvel {

struct footnote_index;

// Padding of short table rows: free cells per document, and the row bytes
// each further padded cell costs.
enum : int32_t { TABLE_PADDING_FREE = 1 << 18, TABLE_PADDING_COST = 8 };

// Minimum budget, in bytes, that reference links may expand into.
enum : uint32_t { REFERENCE_EXPANSION_MINIMUM = 100000 };

// Line splitting (feeding).
void feed_bytes(orvel_parser *parser, const unsigned char *bytes, size_t length, bool at_end);

// Line processing. The line is given without its line ending; when
// lf_follows, bytes[length] is the line feed that ends it, and the line is
// read in place.
void handle_line(orvel_parser *parser, const unsigned char *bytes, int32_t length, bool lf_follows);
void consume_columns(orvel_parser *parser, const orvel_slice *line, int32_t count, bool by_columns);
void append_line_text(const orvel_slice *line, orvel_parser *parser);
orvel_node *open_child_block(orvel_parser *parser, orvel_node *parent, uint16_t type, int32_t start_column);
void strip_closing_hashes(orvel_slice *line);

// Storage of raw paragraph and heading text.
unsigned char *keep_raw_text(orvel_parser *parser, const unsigned char *bytes, int32_t length);
void release_raw_text(orvel_parser *parser);
// Releases the chunks filled before kept, the newest chunk at some earlier
// time (NULL: there was none then, and nothing is released).
void release_raw_text_before(orvel_parser *parser, raw_text_chunk *kept);
// Clears a paragraph's or heading's raw text once it is no longer needed.
void drop_raw_text(orvel_node *block);

// Columns a tab advances from a column, with tab stops every 4 columns.
inline int32_t tab_width_at(int64_t column) { return 4 - static_cast<int32_t>(column & 3); }

// Finds the first byte at or after byte_pos that is not a space or tab,
// and sets indent_cols and line_is_blank from it. Inline: it runs for
// every open block on every line.
inline void locate_nonblank(orvel_parser *parser, const orvel_slice *line) {
  // Called for every open block; most calls find the position unchanged.
  if (parser->located) return;
  parser->located = true;
  if (parser->nonblank_pos <= parser->byte_pos) {
    // Recompute from the current position; otherwise the last answer holds.
    int32_t pos = parser->byte_pos;
    int64_t col = parser->visual_col;
    const unsigned char *bytes = line->bytes;
    for (;;) {
      unsigned char c = bytes[pos];
      if (c == ' ') {
        pos++;
        col++;
      } else if (c == '\t') {
        pos++;
        col += tab_width_at(col);
      } else {
        break;
      }
    }
    parser->nonblank_pos = pos;
    parser->nonblank_col = col;
  }
  int64_t indent = parser->nonblank_col - parser->visual_col;
  parser->indent_cols = indent < INT32_MAX ? static_cast<int32_t>(indent) : INT32_MAX;
  unsigned char c = line->bytes[parser->nonblank_pos];
  parser->line_is_blank = (c == '\n' || c == '\r');
}

// Tables: turns the open paragraph's last line into a table header when
// the line is a matching delimiter row (true), and adds body rows.
bool start_table(orvel_parser *parser, const orvel_slice *line, orvel_node *paragraph);
void add_table_row(orvel_parser *parser, const orvel_slice *line, orvel_node *table);

// Footnotes: opens a definition at a "[^label]:" line (NULL when there is
// none), and once inline parsing has numbered the references, moves the
// referenced definitions to the end of the document in that order and
// drops the rest.
orvel_node *open_footnote_definition(orvel_parser *parser, const orvel_slice *line, orvel_node *container);
void arrange_footnote_definitions(orvel_parser *parser, footnote_index *index);

// Block finalization.
orvel_node *close_block(orvel_parser *parser, orvel_node *block, bool ends_on_this_line);
bool strip_reference_definitions(orvel_parser *parser);
bool ends_in_blank_line(orvel_node *node);
void drop_trailing_blank_lines(orvel_strbuf *buffer);

}  // namespace orvel
