// The block parser: the parser record and the routines that cut input into
// lines, process each line against the open blocks, and close blocks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/slice.h"
#include "core/strbuf.h"
#include "orvel.h"
#include "tree/node.h"

struct orvel_reference_map;

struct orvel_parser {
  orvel_mem_allocator *allocator;
  orvel_reference_map *reference_map;  // owned
  orvel_node *document;
  orvel_node *tip;          // deepest open block
  int32_t line_counter;     // lines handled; 1-based number of the current line
  int32_t byte_pos;         // byte offset reached in the current line
  int32_t visual_col;       // column reached, tab stops every 4 columns
  int32_t nonblank_pos;     // first byte at or after byte_pos that is not space/tab
  int32_t nonblank_col;     // column of nonblank_pos
  int32_t break_scan_floor; // no thematic break starts below this offset
  int32_t indent_cols;      // nonblank_col - visual_col
  bool line_is_blank;
  bool tab_split;           // the last advance stopped inside a tab
  orvel_strbuf line_buf;    // current line plus one line feed
  int32_t prev_line_length; // last handled line without its line ending
  orvel_strbuf carry_buf;   // incomplete line carried between feeds
  orvel_strbuf text_buf;    // text lines of the open leaf block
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
};

// Minimum budget, in bytes, that reference links may expand into.
enum : uint32_t { REFERENCE_EXPANSION_MINIMUM = 100000 };

// Line splitting (feeding).
void feed_bytes(orvel_parser *parser, const unsigned char *bytes, size_t length, bool at_end);

// Line processing.
void handle_line(orvel_parser *parser, const unsigned char *bytes, int32_t length);
void locate_nonblank(orvel_parser *parser, const orvel_slice *line);
void consume_columns(orvel_parser *parser, const orvel_slice *line, int32_t count, bool by_columns);
void append_line_text(const orvel_slice *line, orvel_parser *parser);
orvel_node *open_child_block(orvel_parser *parser, orvel_node *parent, uint16_t type, int32_t start_column);
void strip_closing_hashes(orvel_slice *line);

// Block finalization.
orvel_node *close_block(orvel_parser *parser, orvel_node *block, bool ends_on_this_line);
bool strip_reference_definitions(orvel_parser *parser);
bool ends_in_blank_line(orvel_node *node);
void drop_trailing_blank_lines(orvel_strbuf *buffer);
