// SPDX-License-Identifier: MIT
// Well-formedness of one UTF-8 character for the recognizers: wherever a
// pattern admits "any character", bytes from 0x80 count only as part of a
// well-formed sequence (no overlong forms, no surrogates, nothing above
// U+10FFFF). A NUL is never a continuation byte, so these never read past it.
#pragma once

#include <stdint.h>

namespace orvel {

// Length (2 to 4) of the well-formed multi-byte sequence at p, 0 if p does
// not start one.
inline int32_t u8_seq_length(const unsigned char *p) {
  unsigned char c = p[0];
  if (c < 0xC2) return 0;
  if (c < 0xE0) return (p[1] & 0xC0) == 0x80 ? 2 : 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c < 0xF0) {
    if (c == 0xE0) lo = 0xA0;
    else if (c == 0xED) hi = 0x9F;
    if (p[1] < lo || p[1] > hi) return 0;
    return (p[2] & 0xC0) == 0x80 ? 3 : 0;
  }
  if (c > 0xF4) return 0;
  if (c == 0xF0) lo = 0x90;
  else if (c == 0xF4) hi = 0x8F;
  if (p[1] < lo || p[1] > hi) return 0;
  if ((p[2] & 0xC0) != 0x80) return 0;
  return (p[3] & 0xC0) == 0x80 ? 4 : 0;
}

// Length of the character at p: 1 for a byte 0x01-0x7F, 2 to 4 for a
// well-formed sequence, 0 for NUL or an ill-formed byte.
inline int32_t u8_char_length(const unsigned char *p) {
  if (p[0] < 0x80) return p[0] != 0;
  return u8_seq_length(p);
}

}  // namespace orvel
