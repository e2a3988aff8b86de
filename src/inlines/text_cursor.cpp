// SPDX-License-Identifier: MIT
// Scans over link syntax shared by reference definitions and inline links:
// labels, destinations and blanks.
#include "core/ascii.h"
#include "inlines/references.h"

namespace orvel {

static inline int cursor_byte(const text_cursor *cursor) {
  return cursor->cursor_pos < cursor->text.length ? cursor->text.bytes[cursor->cursor_pos] : -1;
}

void skip_spaces_tabs(text_cursor *cursor) {
  const orvel_slice *text = &cursor->text;
  int32_t pos = cursor->cursor_pos;
  while (pos < text->length && is_space_or_tab(text->bytes[pos])) pos++;
  cursor->cursor_pos = pos;
}

bool skip_line_ending(text_cursor *cursor) {
  bool seen = false;
  if (cursor_byte(cursor) == '\r') {
    cursor->cursor_pos++;
    seen = true;
  }
  if (cursor_byte(cursor) == '\n') {
    cursor->cursor_pos++;
    seen = true;
  }
  return seen || cursor->cursor_pos >= cursor->text.length;
}

void skip_blank_to_next_line(text_cursor *cursor) {
  skip_spaces_tabs(cursor);
  if (skip_line_ending(cursor)) skip_spaces_tabs(cursor);
}

bool scan_link_label(text_cursor *cursor, orvel_slice *label) {
  const unsigned char *bytes = cursor->text.bytes;
  const int32_t length = cursor->text.length;
  const int32_t start = cursor->cursor_pos;
  if (start >= length || bytes[start] != '[') return false;
  int32_t pos = start + 1;
  const int32_t label_start = pos;
  // The counter is the number of label bytes read so far.
  int32_t counter = 0;
  while (counter <= MAX_LINK_LABEL_LENGTH) {
    if (pos >= length) return false;
    unsigned char c = bytes[pos];
    if (c == 0 || c == '[') return false;
    if (c == ']') {
      orvel_slice found = orvel_slice_make(bytes + label_start, pos - label_start);
      orvel_slice_trim(&found);
      *label = found;
      cursor->cursor_pos = pos + 1;
      return true;
    }
    pos++;
    counter++;
    // An escaped bracket neither ends nor breaks the label.
    if (c == '\\' && pos < length && ascii_is_punct(bytes[pos])) {
      pos++;
      counter++;
    }
  }
  return false;
}

// "<...>": no line ending or unescaped "<" inside. A backslash takes the
// next byte with it, except a line ending, which no escape admits.
static int32_t scan_angle_destination(orvel_slice input, int32_t offset, orvel_slice *destination) {
  const unsigned char *bytes = input.bytes;
  int32_t pos = offset + 1;
  while (pos < input.length) {
    unsigned char c = bytes[pos];
    if (c == '\\') {
      bool escapes_next = pos + 1 < input.length && bytes[pos + 1] != '\n' && bytes[pos + 1] != '\r';
      pos += escapes_next ? 2 : 1;
    } else if (c == '\n' || c == '\r' || c == '<') {
      return -1;
    } else if (c == '>') {
      // A destination that ends the input cannot be followed by the rest of
      // a link or definition.
      if (pos + 1 >= input.length) return -1;
      *destination = orvel_slice_make(bytes + offset + 1, pos - offset - 1);
      return pos + 1 - offset;
    } else {
      pos++;
    }
  }
  return -1;
}

// Bytes a bare destination needs a look at: escapes, parentheses and the
// ASCII whitespace that ends it. Everything else is stepped over in a run.
struct bare_destination_stops {
  bool stops[256];
  constexpr bare_destination_stops() : stops{} {
    for (const char *c = "\\() \t\n\v\f\r"; *c; c++) stops[static_cast<unsigned char>(*c)] = true;
  }
};
static constexpr bare_destination_stops bare_destination_bytes{};

// Bare form: up to whitespace or an unbalanced ")", parentheses nested at
// most 32 deep.
static int32_t scan_bare_destination(orvel_slice input, int32_t offset, orvel_slice *destination) {
  const unsigned char *bytes = input.bytes;
  int32_t pos = offset;
  int32_t depth = 0;
  for (;;) {
    while (pos < input.length && !bare_destination_bytes.stops[bytes[pos]]) pos++;
    if (pos >= input.length) break;
    unsigned char c = bytes[pos];
    if (c == '\\') {
      pos += pos + 1 < input.length && ascii_is_punct(bytes[pos + 1]) ? 2 : 1;
    } else if (c == '(') {
      if (++depth > MAX_LINK_DESTINATION_PARENS) return -1;
      pos++;
    } else if (c == ')') {
      if (depth == 0) break;
      depth--;
      pos++;
    } else {
      if (pos == offset) return -1;
      break;
    }
  }
  if (pos >= input.length || depth != 0) return -1;
  *destination = orvel_slice_make(bytes + offset, pos - offset);
  return pos - offset;
}

int32_t scan_link_destination(orvel_slice input, int32_t offset, orvel_slice *destination) {
  if (offset < 0 || offset >= input.length) return -1;
  if (input.bytes[offset] == '<') return scan_angle_destination(input, offset, destination);
  return scan_bare_destination(input, offset, destination);
}

}  // namespace orvel
