// SPDX-License-Identifier: MIT
#include "recognizers/byte_classes.h"

namespace orvel {

namespace {

// Computes at compile time the bit sets that byte_in tests: make_table classifies each byte value,
// with in_list covering the punctuation, and the result is copied entry by entry into the exported
// array. Classes overlap, so '-' carries five bits, from RB_NAME to RB_EMAIL_LOCAL.
struct byte_class_table {
  uint16_t v[256];
};

// Zero is never found, since the list's terminator ends the loop before being compared.
constexpr bool in_list(int c, const char *list) {
  for (; *list; ++list)
    if ((unsigned char)*list == c) return true;
  return false;
}

constexpr byte_class_table make_table() {
  byte_class_table t{};
  for (int c = 0; c < 256; ++c) {
    uint16_t bits = 0;
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bool digit = c >= '0' && c <= '9';
    if (letter) bits |= RB_LETTER;
    if (digit) bits |= RB_DIGIT;
    if (c == ' ' || (c >= '\t' && c <= '\r')) bits |= RB_SPACE;
    if (letter || digit || c == '-') bits |= RB_NAME;
    if (letter || c == '_' || c == ':') bits |= RB_KEY_START;
    if (letter || digit || in_list(c, "_.:-")) bits |= RB_KEY;
    // Reads RB_SPACE from bits, so it must follow that test. Bytes from 0x80 pass; NUL must not,
    // or scans would run past the input's end.
    if (c >= 0x01 && !(bits & RB_SPACE) && !in_list(c, "\"'=<>`")) bits |= RB_BARE;
    if (letter || digit || in_list(c, "+.-")) bits |= RB_SCHEME;
    if (letter || digit || in_list(c, ".!#$%&'*+/=?^_`{|}~-")) bits |= RB_EMAIL_LOCAL;
    t.v[c] = bits;
  }
  return t;
}

constexpr byte_class_table table = make_table();

}  // namespace

// Rows must stay in ascending order, because an entry's position is its byte value.
const uint16_t recognizer_byte_class[256] = {
#define ROW(r)                                                                                           \
  table.v[r + 0], table.v[r + 1], table.v[r + 2], table.v[r + 3], table.v[r + 4], table.v[r + 5],        \
      table.v[r + 6], table.v[r + 7], table.v[r + 8], table.v[r + 9], table.v[r + 10], table.v[r + 11],  \
      table.v[r + 12], table.v[r + 13], table.v[r + 14], table.v[r + 15]
    ROW(0x00), ROW(0x10), ROW(0x20), ROW(0x30), ROW(0x40), ROW(0x50), ROW(0x60), ROW(0x70),
    ROW(0x80), ROW(0x90), ROW(0xA0), ROW(0xB0), ROW(0xC0), ROW(0xD0), ROW(0xE0), ROW(0xF0),
#undef ROW
};

}  // namespace orvel
