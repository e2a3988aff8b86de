// SPDX-License-Identifier: MIT
// Byte classes shared by the recognizers: one 256-entry table of bit sets,
// so that every hot loop decides on a byte with a single lookup.
#pragma once

#include <stdint.h>

namespace orvel {

enum : uint16_t {
  RB_LETTER = 1u << 0,       // [A-Za-z]
  RB_DIGIT = 1u << 1,        // [0-9]
  RB_SPACE = 1u << 2,        // space_byte: [ \t\n\v\f\r]
  RB_NAME = 1u << 3,         // element name continuation: [A-Za-z0-9-]
  RB_KEY_START = 1u << 4,    // attribute key start: [A-Za-z_:]
  RB_KEY = 1u << 5,          // attribute key continuation: [A-Za-z0-9_.:-]
  RB_BARE = 1u << 6,         // unquoted value: any byte but NUL, blanks and "'=<>`
  RB_SCHEME = 1u << 7,       // URI scheme continuation: [A-Za-z0-9+.-]
  RB_EMAIL_LOCAL = 1u << 8,  // local part of an email address
  RB_ALNUM = RB_LETTER | RB_DIGIT,
};

extern const uint16_t recognizer_byte_class[256];

inline bool byte_in(unsigned char c, uint16_t classes) { return (recognizer_byte_class[c] & classes) != 0; }

// ASCII lower case of a byte; other bytes unchanged.
inline unsigned char ascii_lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c | 0x20) : c; }

// True when the bytes at p spell the lower-case ASCII literal, ignoring the
// case of letters. Stops at the first mismatch, so never reads past a NUL.
inline bool starts_with_caseless(const unsigned char *p, const char *lower_literal) {
  for (; *lower_literal; ++p, ++lower_literal)
    if (ascii_lower(*p) != (unsigned char)*lower_literal) return false;
  return true;
}

}  // namespace orvel
