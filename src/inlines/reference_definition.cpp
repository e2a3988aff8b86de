// SPDX-License-Identifier: MIT
// Link reference definitions: «[label]: destination 'title'» at the start
// of a paragraph's text.
#include "inlines/references.h"
#include "recognizers/recognizers.h"

namespace orvel {

int32_t match_reference_definition(const orvel_slice *input, orvel_slice *label, orvel_slice *destination,
                                   orvel_slice *title) {
  text_cursor cursor = {*input, 0};
  if (!scan_link_label(&cursor, label) || label->length == 0) return 0;
  if (cursor.cursor_pos >= cursor.text.length || cursor.text.bytes[cursor.cursor_pos] != ':') return 0;
  cursor.cursor_pos++;

  skip_blank_to_next_line(&cursor);
  int32_t destination_length = scan_link_destination(cursor.text, cursor.cursor_pos, destination);
  if (destination_length < 0) return 0;
  cursor.cursor_pos += destination_length;

  // A title must be separated from the destination by blanks.
  const int32_t before_title = cursor.cursor_pos;
  *title = orvel_slice_make(cursor.text.bytes, 0);
  skip_blank_to_next_line(&cursor);
  int32_t title_length = 0;
  if (cursor.cursor_pos != before_title) title_length = match_at(match_link_title, &cursor.text, cursor.cursor_pos);
  if (title_length > 0) {
    *title = orvel_slice_sub(cursor.text, cursor.cursor_pos, title_length);
    cursor.cursor_pos += title_length;
  } else {
    cursor.cursor_pos = before_title;
  }

  skip_spaces_tabs(&cursor);
  if (!skip_line_ending(&cursor)) {
    if (title_length == 0) return 0;
    // Text after the title: the definition may still end with the
    // destination's line, and the title line stays paragraph text.
    *title = orvel_slice_make(cursor.text.bytes, 0);
    cursor.cursor_pos = before_title;
    skip_spaces_tabs(&cursor);
    if (!skip_line_ending(&cursor)) return 0;
  }

  return cursor.cursor_pos;
}

int32_t parse_reference_definition(orvel_mem_allocator *allocator, const orvel_slice *input, orvel_reference_map *map) {
  (void)allocator;  // the map allocates through its own allocator
  orvel_slice label, destination, title;
  int32_t length = match_reference_definition(input, &label, &destination, &title);
  if (length > 0) reference_map_add(map, label, destination, title);
  return length;
}

}  // namespace orvel
