// SPDX-License-Identifier: MIT
// Pipe tables: recognising a delimiter row under a paragraph's last line,
// which then becomes the header row, and splitting body rows into cells.
#include "blocks/parser.h"

#include "core/ascii.h"
#include "core/memory.h"
#include "tree/link.h"

namespace orvel {

namespace {

// Walks the cells of one row: a leading and a trailing unescaped "|" are
// dropped, the rest is cut at every unescaped "|", and each cell is
// trimmed of spaces and tabs.
struct row_cursor {
  const unsigned char *bytes;
  int32_t pos;
  int32_t end;
  bool done;
};

bool is_escaped(const unsigned char *bytes, int32_t at, int32_t floor) { return at > floor && bytes[at - 1] == '\\'; }

row_cursor open_row(const unsigned char *bytes, int32_t start, int32_t end) {
  while (start < end && is_space_or_tab(bytes[start])) start++;
  while (end > start && ascii_is_space(static_cast<char>(bytes[end - 1]))) end--;
  int32_t floor = start;
  if (start < end && bytes[start] == '|') start++;
  if (end > start && bytes[end - 1] == '|' && !is_escaped(bytes, end - 1, floor)) end--;
  return row_cursor{bytes, start, end, false};
}

bool next_cell(row_cursor *row, int32_t *cell_start, int32_t *cell_end) {
  if (row->done) return false;
  const unsigned char *bytes = row->bytes;
  int32_t bar = row->pos;
  while (bar < row->end && !(bytes[bar] == '|' && !is_escaped(bytes, bar, row->pos))) bar++;
  int32_t a = row->pos;
  int32_t b = bar;
  while (a < b && is_space_or_tab(bytes[a])) a++;
  while (b > a && is_space_or_tab(bytes[b - 1])) b--;
  *cell_start = a;
  *cell_end = b;
  row->pos = bar + 1;
  row->done = bar >= row->end;
  return true;
}

// Alignment of a delimiter cell ":?-+:?", or -1 when it is not one.
int delimiter_alignment(const unsigned char *bytes, int32_t a, int32_t b) {
  bool left = a < b && bytes[a] == ':';
  bool right = b > a + left && bytes[b - 1] == ':';
  int32_t i = a + left;
  int32_t stop = b - right;
  if (i >= stop) return -1;
  for (; i < stop; i++) {
    if (bytes[i] != '-') return -1;
  }
  if (left && right) return ORVEL_ALIGN_CENTER;
  if (left) return ORVEL_ALIGN_LEFT;
  return right ? ORVEL_ALIGN_RIGHT : ORVEL_ALIGN_NONE;
}

// Cells in a delimiter row at start..end, or 0 when the line is not one.
// Stops counting past the column cap.
int32_t count_delimiter_cells(const unsigned char *bytes, int32_t start, int32_t end) {
  bool has_pipe = false;
  for (int32_t i = start; i < end; i++) {
    unsigned char c = bytes[i];
    if (c == '|') {
      has_pipe = true;
    } else if (c != '-' && c != ':' && !ascii_is_space(static_cast<char>(c))) {
      return 0;
    }
  }
  if (!has_pipe) return 0;
  row_cursor row = open_row(bytes, start, end);
  int32_t count = 0;
  int32_t a, b;
  while (next_cell(&row, &a, &b)) {
    if (delimiter_alignment(bytes, a, b) < 0 || ++count > ORVEL_TABLE_MAX_COLUMNS) return 0;
  }
  return count;
}

int32_t count_cells(const unsigned char *bytes, int32_t start, int32_t end) {
  row_cursor row = open_row(bytes, start, end);
  int32_t count = 0;
  int32_t a, b;
  while (count <= ORVEL_TABLE_MAX_COLUMNS && next_cell(&row, &a, &b)) count++;
  return count;
}

orvel_node *new_table_node(orvel_parser *parser, uint16_t type, int32_t line, int32_t start_column,
                           int32_t end_column) {
  orvel_node *node = node_record_alone(parser->allocator, type);
  node->start_line = line;
  node->end_line = line;
  node->start_column = start_column;
  node->end_column = end_column;
  return node;
}

// A cell's raw text waits for inline parsing like a paragraph's; "\|"
// loses its backslash here, so that the pipe is literal whatever inline
// construct it ends up in.
void add_cell(orvel_parser *parser, orvel_node *row, const unsigned char *bytes, int32_t a, int32_t b,
              int32_t column_shift, uint8_t alignment) {
  orvel_node *cell = new_table_node(parser, ORVEL_NODE_TABLE_CELL, row->start_line, a + column_shift,
                                    b > a ? b - 1 + column_shift : a + column_shift);
  cell->as.table.alignment = alignment;
  unsigned char *copy = keep_raw_text(parser, bytes + a, b - a);
  int32_t length = 0;
  for (int32_t i = 0; i < b - a; i++) {
    if (copy[i] == '\\' && i + 1 < b - a && copy[i + 1] == '|') continue;
    copy[length++] = copy[i];
  }
  copy[length] = 0;
  cell->literal = copy;
  cell->literal_length = length;
  cell->state_flags |= NODE_FLAG_EMBEDDED_LITERAL;
  link_last_child(row, cell);
}

// Appends a row made from bytes start..end (column_shift turns offsets into
// columns). Alignments come from the header row's cells; a row with fewer
// cells is padded with empty ones while the document's padding budget
// lasts, so that short lines under a very wide table cannot multiply the
// output; extra cells are dropped.
orvel_node *add_row(orvel_parser *parser, orvel_node *table, const unsigned char *bytes, int32_t start, int32_t end,
                    int32_t column_shift, const unsigned char *alignments_from) {
  orvel_node *row = new_table_node(parser, ORVEL_NODE_TABLE_ROW, parser->line_counter, start + column_shift,
                                   end > start ? end - 1 + column_shift : start + column_shift);
  link_last_child(table, row);
  const orvel_node *header_cell = table->first_child != row ? table->first_child->first_child : nullptr;
  row_cursor cursor = open_row(bytes, start, end);
  int32_t columns = table->as.table.column_count;
  int32_t made = 0;
  int32_t a, b;
  while (made < columns && next_cell(&cursor, &a, &b)) {
    uint8_t alignment = alignments_from != nullptr ? alignments_from[made] : 0;
    if (header_cell != nullptr) {
      alignment = header_cell->as.table.alignment;
      header_cell = header_cell->next;
    }
    add_cell(parser, row, bytes, a, b, column_shift, alignment);
    made++;
  }
  parser->table_padding_budget += end - start + 1;
  while (made < columns && parser->table_padding_budget > 0) {
    add_cell(parser, row, bytes, end, end, column_shift, header_cell->as.table.alignment);
    header_cell = header_cell->next;
    parser->table_padding_budget -= TABLE_PADDING_COST;
    made++;
  }
  return row;
}

}  // namespace

bool start_table(orvel_parser *parser, const orvel_slice *line, orvel_node *paragraph) {
  const unsigned char *bytes = line->bytes;
  int32_t start = parser->nonblank_pos;
  int32_t end = line->length;
  int32_t columns = count_delimiter_cells(bytes, start, end);
  if (columns == 0) return false;

  // The header is the paragraph's last line.
  orvel_strbuf *text = &parser->text_buf;
  int32_t header_end = text->length;
  while (header_end > 0 && is_line_end(text->bytes[header_end - 1])) header_end--;
  int32_t header_start = header_end;
  while (header_start > 0 && !is_line_end(text->bytes[header_start - 1])) header_start--;
  if (count_cells(text->bytes, header_start, header_end) != columns) return false;

  // Alignments, one byte per column, kept in the text buffer after the text.
  int32_t align_at = text->length;
  row_cursor delimiters = open_row(bytes, start, end);
  int32_t a, b;
  while (next_cell(&delimiters, &a, &b)) orvel_strbuf_append_byte(text, delimiter_alignment(bytes, a, b));

  bool header_is_first_line = header_start == 0;
  int32_t header_line = parser->line_counter - 1;
  int32_t header_column = header_is_first_line ? paragraph->start_column : parser->byte_pos + 1;
  orvel_node *table = new_table_node(parser, ORVEL_NODE_TABLE, header_line, header_column, 0);
  table->as.table.column_count = columns;
  int32_t shift = header_column - header_start;
  // Built detached: the header's text still lies in the paragraph's buffer.
  orvel_node *header = add_row(parser, table, text->bytes, header_start, header_end, shift, text->bytes + align_at);
  header->start_line = header->end_line = header_line;
  for (orvel_node *cell = header->first_child; cell != nullptr; cell = cell->next) cell->start_line = cell->end_line = header_line;
  header->as.table.is_header = true;

  orvel_strbuf_shorten(text, header_start);
  orvel_node *parent = paragraph->parent;
  if (header_is_first_line) {
    orvel_node_free(paragraph);
  } else {
    parent = close_block(parser, paragraph, false);
    if (parent->last_child != nullptr && parent->last_child == paragraph) paragraph->end_line = header_line - 1;
  }
  orvel_strbuf_reset(text);
  table->state_flags = NODE_FLAG_OPEN;
  link_last_child(parent, table);
  table->end_line = parser->line_counter;
  parser->tip = table;
  return true;
}

void add_table_row(orvel_parser *parser, const orvel_slice *line, orvel_node *table) {
  int32_t end = line->length;
  add_row(parser, table, line->bytes, parser->nonblank_pos, end, 1, nullptr);
  table->end_line = parser->line_counter;
}

}  // namespace orvel
