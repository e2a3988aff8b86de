// SPDX-License-Identifier: MIT
// Position bookkeeping within the current line: byte offsets and visual
// columns with tab stops every 4 columns.
#include "blocks/parser.h"

namespace orvel {

void consume_columns(orvel_parser *parser, const orvel_slice *line, int32_t count, bool by_columns) {
  const unsigned char *bytes = line->bytes;
  while (count > 0) {
    unsigned char c = bytes[parser->byte_pos];
    if (c == '\t') {
      int32_t width = tab_width_at(parser->visual_col);
      if (by_columns) {
        int32_t taken = width < count ? width : count;
        parser->tab_split = width > count;
        parser->visual_col += taken;
        if (!parser->tab_split) parser->byte_pos++;
        count -= taken;
      } else {
        parser->visual_col += width;
        parser->byte_pos++;
        parser->tab_split = false;
        count--;
      }
    } else if (c == 0) {
      break;
    } else {
      parser->byte_pos++;
      parser->visual_col++;
      parser->tab_split = false;
      count--;
    }
  }
}

void append_line_text(const orvel_slice *line, orvel_parser *parser) {
  if (parser->tab_split) {
    // Only part of this tab was consumed; its remaining columns are spaces.
    parser->byte_pos++;
    int32_t spaces = tab_width_at(parser->visual_col);
    for (int32_t i = 0; i < spaces; i++) orvel_strbuf_append_byte(&parser->text_buf, ' ');
  }
  if (parser->byte_pos < line->length) {
    orvel_strbuf_append(&parser->text_buf, line->bytes + parser->byte_pos, line->length - parser->byte_pos);
  }
}

}  // namespace orvel
