// SPDX-License-Identifier: MIT
// Tables in the man writer, for the tbl preprocessor. tbl warns about a
// table wider than the line, so the layout is chosen from the widths of
// the entries: plain entries when the natural widths fit; text blocks of
// set widths for the widest columns when their longest words fit; else no
// tbl table at all but one paragraph per row, cells separated by bars.
#include <stdio.h>

#include "core/memory.h"
#include "render/man_writer.h"
#include "render/text_renderer.h"
#include "tree/iter.h"
#include "tree/node.h"

namespace orvel {

namespace {

// Ens for a table at the outermost level: the line of groff's man macros
// for terminals (78n) less the page indentation (7n) and a spare one.
const int32_t top_level_width = 70;
// Each enclosing item, quote or note indents the table by about this.
const int32_t indent_per_level = 7;
// tbl's default gap between columns.
const int32_t column_gap = 3;

// Width of an entry as written and its longest word, in characters.
struct entry_measure {
  int32_t width;
  int32_t longest_word;
  int32_t word;  // length of the word being measured
};

void measure_text(entry_measure *measure, const unsigned char *text) {
  if (!text) return;
  for (; *text; text++) {
    if ((*text & 0xC0) == 0x80) continue;  // continuation byte
    measure->width++;
    if (*text == ' ' || *text == '\t' || *text == '\n') {
      measure->word = 0;
    } else if (++measure->word > measure->longest_word) {
      measure->longest_word = measure->word;
    }
  }
}

void measure_text(entry_measure *measure, const char *text) {
  measure_text(measure, reinterpret_cast<const unsigned char *>(text));
}

// What the man writer writes for each inline, without its escapes.
void measure_inline(entry_measure *measure, const orvel_node *node) {
  switch (node->type) {
    case ORVEL_NODE_TEXT:
    case ORVEL_NODE_CODE:
      measure_text(measure, node->literal);
      break;
    case ORVEL_NODE_SOFTBREAK:
    case ORVEL_NODE_LINEBREAK:
      measure_text(measure, " ");
      break;
    case ORVEL_NODE_LINK:
      measure_text(measure, " (");
      measure_text(measure, node->as.link.url);
      measure_text(measure, ")");
      break;
    case ORVEL_NODE_IMAGE:
      measure_text(measure, "[IMAGE: ]");
      break;
    case ORVEL_NODE_STRIKETHROUGH:
      measure_text(measure, "[STRUCK: ]");
      break;
    case ORVEL_NODE_FOOTNOTE_REFERENCE:
      measure_text(measure, "[0000]");
      break;
    case ORVEL_NODE_CUSTOM_INLINE:
      measure_text(measure, node->as.custom.on_enter);
      measure_text(measure, node->as.custom.on_exit);
      break;
    default:
      break;
  }
}

entry_measure measure_cell(const orvel_node *cell) {
  entry_measure measure = {};
  const orvel_node *node = cell->first_child;
  while (node) {
    measure_inline(&measure, node);
    if (node->first_child && !node_type_is_leaf(node->type)) {
      node = node->first_child;
      continue;
    }
    while (node != cell && !node->next) node = node->parent;
    node = node == cell ? nullptr : node->next;
  }
  return measure;
}

int32_t enclosing_indents(const orvel_node *table) {
  int32_t levels = 0;
  for (const orvel_node *up = table->parent; up; up = up->parent) {
    if (up->type == ORVEL_NODE_ITEM || up->type == ORVEL_NODE_BLOCK_QUOTE ||
        up->type == ORVEL_NODE_FOOTNOTE_DEFINITION) {
      levels++;
    }
  }
  return levels < man_max_indents ? levels : man_max_indents;
}

// Per column: natural width and longest word, in the layout's arrays
// (widths in block_widths for now, longest words after them).
void measure_columns(man_table_layout *layout, const orvel_node *table, int32_t *widths, int32_t *words) {
  for (int32_t i = 0; i < layout->column_count; i++) widths[i] = words[i] = 0;
  for (const orvel_node *row = table->first_child; row; row = row->next) {
    int32_t column = 0;
    for (const orvel_node *cell = row->first_child; cell; cell = cell->next, column++) {
      entry_measure measure = measure_cell(cell);
      if (measure.width > widths[column]) widths[column] = measure.width;
      if (measure.longest_word > words[column]) words[column] = measure.longest_word;
    }
  }
}

// Chooses the layout: see the top of the file. Text blocks go to the
// widest columns first; each gets at least its longest word, and the room
// left is shared in proportion to what the columns would need beyond that.
void choose_layout(man_table_layout *layout, const orvel_node *table, orvel_mem_allocator *allocator) {
  int32_t columns = 1;
  for (const orvel_node *row = table->first_child; row; row = row->next) {
    int32_t cells = 0;
    for (const orvel_node *cell = row->first_child; cell; cell = cell->next) cells++;
    if (cells > columns) columns = cells;
  }
  layout->column_count = columns;
  reserve_array(allocator, &layout->block_widths, &layout->capacity, 3 * columns);
  int32_t *widths = layout->block_widths + columns;
  int32_t *words = widths + columns;
  measure_columns(layout, table, widths, words);

  int64_t room = top_level_width - static_cast<int64_t>(indent_per_level) * enclosing_indents(table) -
                 static_cast<int64_t>(column_gap) * (columns - 1);
  int64_t natural = 0;
  for (int32_t i = 0; i < columns; i++) natural += widths[i];
  for (int32_t i = 0; i < columns; i++) layout->block_widths[i] = 0;
  layout->with_tbl = true;
  if (natural <= room) return;

  // Move the widest plain column into text blocks until the blocks' words
  // fit the room the plain columns leave.
  int64_t plain = natural;
  int64_t block_words = 0;
  int64_t block_extra = 0;  // what the blocks would need beyond their words
  for (int32_t blocks = 0; blocks < columns; blocks++) {
    int32_t widest = -1;
    for (int32_t i = 0; i < columns; i++) {
      if (layout->block_widths[i] == 0 && (widest < 0 || widths[i] > widths[widest])) widest = i;
    }
    layout->block_widths[widest] = 1;
    int32_t least = words[widest] > 0 ? words[widest] : 1;
    plain -= widths[widest];
    block_words += least;
    block_extra += widths[widest] > least ? widths[widest] - least : 0;
    int64_t left = room - plain;
    if (left < block_words) continue;
    int64_t spare = left - block_words;
    for (int32_t i = 0; i < columns; i++) {
      if (layout->block_widths[i] == 0) continue;
      int32_t own_least = words[i] > 0 ? words[i] : 1;
      int64_t extra = widths[i] > own_least ? widths[i] - own_least : 0;
      int64_t share = block_extra > 0 ? spare * extra / block_extra : 0;
      layout->block_widths[i] = static_cast<int32_t>(own_least + share);
    }
    return;
  }
  layout->with_tbl = false;
}

const char *column_letter(orvel_table_align alignment) {
  switch (alignment) {
    case ORVEL_ALIGN_CENTER: return "c";
    case ORVEL_ALIGN_RIGHT: return "r";
    default: return "l";
  }
}

bool is_header_row(orvel_node *row) {
  return row->parent && row->parent->first_child == row && orvel_node_get_table_row_header(row) == 1;
}

// One line of column formats; header lines set their entries in bold.
void write_format_line(orvel_renderer *renderer, const man_table_layout *layout, orvel_node *first_row, bool header,
                       bool last) {
  orvel_node *cell = first_row->first_child;
  for (int32_t i = 0; i < layout->column_count; i++) {
    if (i > 0) write_raw_text(renderer, " ");
    write_raw_text(renderer, column_letter(orvel_node_get_table_cell_alignment(cell)));
    if (header) write_raw_text(renderer, "b");
    if (layout->block_widths[i] > 0) {
      char width[32];
      snprintf(width, sizeof width, "w(%dn)", layout->block_widths[i]);
      write_raw_text(renderer, width);
    }
    if (cell) cell = cell->next;
  }
  if (last) write_raw_text(renderer, ".");
  request_newline(renderer);
}

void enter_tbl_table(orvel_renderer *renderer, man_writer_state *state, orvel_node *table) {
  request_newline(renderer);
  // After another block, a paragraph break: it also ends the indentation
  // that a code block (.IP) leaves, which the table's width leaves no room for.
  if (table->previous) {
    write_raw_text(renderer, ".PP");
    request_newline(renderer);
  }
  write_raw_text(renderer, ".TS\ntab(\t);");
  request_newline(renderer);
  orvel_node *first = table->first_child;
  bool header = is_header_row(first);
  if (header) write_format_line(renderer, &state->table, first, true, false);
  write_format_line(renderer, &state->table, first, false, true);
  renderer->in_table = true;
  renderer->wrap_suppressed = true;
  state->wrote_tbl_table = true;
}

void render_tbl_part(orvel_renderer *renderer, man_writer_state *state, orvel_node *node, bool entering) {
  switch (node->type) {
    case ORVEL_NODE_TABLE:
      if (entering) {
        enter_tbl_table(renderer, state, node);
      } else {
        renderer->in_table = false;
        renderer->wrap_suppressed = false;
        request_newline(renderer);
        write_raw_text(renderer, ".TE");
        request_newline(renderer);
      }
      break;
    case ORVEL_NODE_TABLE_ROW:
      state->table.next_column = 0;
      if (!entering) {
        request_newline(renderer);
        if (is_header_row(node)) {
          write_raw_text(renderer, "_");
          request_newline(renderer);
        }
      }
      break;
    default: {  // cell; "\&" keeps its text from reading as tbl or troff syntax
      bool block = state->table.block_widths[state->table.next_column] > 0;
      if (entering) {
        if (node->previous) write_raw_text(renderer, "\t");
        if (block) {
          // Unadjusted: a narrow block has lines that cannot be spread.
          write_raw_text(renderer, "T{\n.na");
          request_newline(renderer);
        }
        write_raw_text(renderer, "\\&");
      } else {
        if (block) {
          request_newline(renderer);
          write_raw_text(renderer, "T}");
        }
        state->table.next_column++;
      }
      break;
    }
  }
}

// Without tbl: a paragraph per row, the header row in bold.
void render_row_paragraphs(orvel_renderer *renderer, orvel_node *node, bool entering) {
  switch (node->type) {
    case ORVEL_NODE_TABLE_ROW:
      if (entering) {
        request_newline(renderer);
        write_raw_text(renderer, ".PP");
        request_newline(renderer);
        if (is_header_row(node)) write_raw_text(renderer, "\\f[B]");
      } else {
        if (is_header_row(node)) write_raw_text(renderer, "\\f[]");
        request_newline(renderer);
      }
      break;
    case ORVEL_NODE_TABLE_CELL:
      if (entering && node->previous) write_raw_text(renderer, " | ");
      break;
    default:
      break;
  }
}

}  // namespace

int man_render_table_part(orvel_renderer *renderer, man_writer_state *state, orvel_node *node, bool entering) {
  if (node->type == ORVEL_NODE_TABLE) {
    if (!node->first_child) return 0;
    if (entering) choose_layout(&state->table, node, state->allocator);
  }
  if (state->table.with_tbl) render_tbl_part(renderer, state, node, entering);
  else render_row_paragraphs(renderer, node, entering);
  return 1;
}

}  // namespace orvel
