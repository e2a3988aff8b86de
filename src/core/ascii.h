// SPDX-License-Identifier: MIT
// Byte classes: space, punctuation, digit, letter. Bytes >= 0x80 are in none.
#pragma once

namespace orvel {

enum : unsigned char {
  ASCII_CLASS_NONE = 0,
  ASCII_CLASS_SPACE = 1,
  ASCII_CLASS_PUNCT = 2,
  ASCII_CLASS_DIGIT = 3,
  ASCII_CLASS_LETTER = 4,
};

extern const unsigned char ascii_class_table[256];

inline int ascii_is_space(char c) { return ascii_class_table[(unsigned char)c] == ASCII_CLASS_SPACE; }
inline int ascii_is_punct(char c) { return ascii_class_table[(unsigned char)c] == ASCII_CLASS_PUNCT; }
inline int ascii_is_digit(char c) { return ascii_class_table[(unsigned char)c] == ASCII_CLASS_DIGIT; }
inline int ascii_is_letter(char c) { return ascii_class_table[(unsigned char)c] == ASCII_CLASS_LETTER; }

// The blanks that indent lines and separate markers from content.
inline bool is_space_or_tab(unsigned char c) { return c == ' ' || c == '\t'; }
// The bytes that end a line (a CR LF pair ends it at the CR).
inline bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

}  // namespace orvel
