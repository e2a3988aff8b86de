// SPDX-License-Identifier: MIT
// Position bookkeeping within the current line: byte offsets and visual
// columns with tab stops every 4 columns.
#include "blocks/parser.h"

namespace orvel {

// Advances over count bytes, stopping at the line's end. Bytes and columns
// only differ at tabs, so only those need a look of their own.
static void consume_bytes(orvel_parser *parser, const orvel_slice *line, int32_t count) {
  int32_t pos = parser->byte_pos;
  int32_t end = count < line->length - pos ? pos + count : line->length;
  if (end <= pos) return;
  int64_t col = parser->visual_col;
  for (; pos < end; pos++) col += line->bytes[pos] == '\t' ? tab_width_at(col) : 1;
  parser->visual_col = col;
  parser->byte_pos = end;
  parser->tab_split = false;
  parser->located = false;
}

void consume_columns(orvel_parser *parser, const orvel_slice *line, int32_t count, bool by_columns) {
  if (!by_columns) {
    consume_bytes(parser, line, count);
    return;
  }
  const unsigned char *bytes = line->bytes;
  int32_t pos = parser->byte_pos;
  int64_t col = parser->visual_col;
  bool split = parser->tab_split;
  while (count > 0) {
    unsigned char c = bytes[pos];
    if (c == '\t') {
      int32_t width = tab_width_at(col);
      int32_t taken = width < count ? width : count;
      split = width > count;
      col += taken;
      if (!split) pos++;
      count -= taken;
    } else if (c == 0) {
      break;
    } else {
      pos++;
      col++;
      split = false;
      count--;
    }
  }
  parser->byte_pos = pos;
  parser->visual_col = col;
  parser->tab_split = split;
  parser->located = false;
}

void append_line_text(const orvel_slice *line, orvel_parser *parser) {
  if (parser->tab_split) {
    // Only part of this tab was consumed; its remaining columns are spaces.
    parser->byte_pos++;
    parser->located = false;
    int32_t spaces = tab_width_at(parser->visual_col);
    for (int32_t i = 0; i < spaces; i++) orvel_strbuf_append_byte(&parser->text_buf, ' ');
  }
  if (parser->byte_pos < line->length) {
    orvel_strbuf_put(&parser->text_buf, line->bytes + parser->byte_pos, line->length - parser->byte_pos);
  }
}

}  // namespace orvel
