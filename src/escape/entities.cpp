// SPDX-License-Identifier: MIT
// Decoding of entity and numeric character references.
#include "escape/entities.h"

#include <string.h>

#include "core/ascii.h"
#include "core/utf8.h"

namespace orvel {

// Longest name in the table is 31 bytes; the name scan stops before index 32.
static const int32_t named_scan_limit = 32;
static const int32_t code_point_clamp = 0x110000;
static const int32_t replacement_character = 0xFFFD;

// Orders the length bytes at name against a table name, unsigned bytes; a
// proper prefix of the table name sorts before it.
static int compare_entity_name(const unsigned char *name, int32_t length, const char *entry) {
  const unsigned char *e = reinterpret_cast<const unsigned char *>(entry);
  for (int32_t i = 0; i < length; i++) {
    if (e[i] == 0) return 1;
    if (name[i] != e[i]) return name[i] < e[i] ? -1 : 1;
  }
  return e[length] == 0 ? 0 : -1;
}

const unsigned char *lookup_named_entity(const unsigned char *name, int32_t length) {
  int32_t low = 0;
  int32_t high = NAMED_ENTITY_COUNT - 1;
  while (low <= high) {
    int32_t probe = low + (high - low) / 2;
    int order = compare_entity_name(name, length, named_entity_table[probe].name);
    if (order == 0) return named_entity_table[probe].utf8;
    if (order < 0) {
      high = probe - 1;
    } else {
      low = probe + 1;
    }
  }
  return nullptr;
}

static int hex_digit_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// text[0] is "#". Returns the bytes consumed, 0 when incomplete.
static int32_t decode_numeric_reference(orvel_strbuf *dest, const unsigned char *text, int32_t size) {
  int32_t value = 0;
  int32_t i;
  int32_t digits_start;
  int32_t max_digits;
  if (ascii_is_digit(text[1])) {
    digits_start = 1;
    max_digits = 7;
    for (i = 1; i < size && ascii_is_digit(text[i]); i++) {
      value = value * 10 + (text[i] - '0');
      if (value >= code_point_clamp) value = code_point_clamp;
    }
  } else if (text[1] == 'x' || text[1] == 'X') {
    digits_start = 2;
    max_digits = 6;
    for (i = 2; i < size && hex_digit_value(text[i]) >= 0; i++) {
      value = value * 16 + hex_digit_value(text[i]);
      if (value >= code_point_clamp) value = code_point_clamp;
    }
  } else {
    return 0;
  }
  int32_t digit_count = i - digits_start;
  if (digit_count < 1 || digit_count > max_digits || i >= size || text[i] != ';') return 0;
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) value = replacement_character;
  utf8_append_code_point(value, dest);
  return i + 1;
}

int32_t decode_character_reference(orvel_strbuf *dest, const unsigned char *text, int32_t size) {
  if (size < 3) return 0;
  if (text[0] == '#') return decode_numeric_reference(dest, text, size);

  int32_t limit = size < named_scan_limit ? size : named_scan_limit;
  // A name has at least two bytes, so the ";" is looked for from index 2.
  for (int32_t i = 2; i < limit; i++) {
    if (text[i] == ' ') return 0;
    if (text[i] == ';') {
      const unsigned char *utf8 = lookup_named_entity(text, i);
      if (!utf8) return 0;
      orvel_strbuf_append(dest, utf8, (int32_t)strlen(reinterpret_cast<const char *>(utf8)));
      return i + 1;
    }
  }
  return 0;
}

int unescape_references(orvel_strbuf *dest, const unsigned char *text, int32_t size) {
  if (size <= 0) return 1;
  const unsigned char *end = text + size;
  const unsigned char *amp = static_cast<const unsigned char *>(memchr(text, '&', (size_t)size));
  if (!amp) return 0;
  // Decoded text is rarely longer than the input: reserve that much once.
  int64_t reserve = (int64_t)dest->length + size;
  if (reserve <= ORVEL_STRBUF_MAX_SIZE) orvel_strbuf_grow(dest, (int32_t)reserve);
  const unsigned char *p = text;
  while (amp) {
    orvel_strbuf_append(dest, p, (int32_t)(amp - p));
    const unsigned char *after = amp + 1;
    int32_t consumed = decode_character_reference(dest, after, (int32_t)(end - after));
    if (consumed == 0) {
      orvel_strbuf_append_byte(dest, '&');
      p = after;
    } else {
      p = after + consumed;
    }
    amp = p < end ? static_cast<const unsigned char *>(memchr(p, '&', (size_t)(end - p))) : nullptr;
  }
  orvel_strbuf_append(dest, p, (int32_t)(end - p));
  return 1;
}

void append_unescaped(orvel_strbuf *dest, const unsigned char *text, int32_t size) {
  if (!unescape_references(dest, text, size)) orvel_strbuf_append(dest, text, size);
}

// The first backslash or ampersand at or after q, or end. Eight bytes are
// tested at a time with the zero-byte test on the word XORed with each (it
// may flag bytes above a real hit, which only ends the fast loop).
static const unsigned char *find_escape_or_reference(const unsigned char *q, const unsigned char *end) {
  const uint64_t ones = 0x0101010101010101ull;
  while (end - q >= 8) {
    uint64_t word;
    memcpy(&word, q, 8);
    uint64_t backslash = word ^ (ones * '\\');
    uint64_t ampersand = word ^ (ones * '&');
    if ((((backslash - ones) & ~backslash) | ((ampersand - ones) & ~ampersand)) & (ones * 0x80)) break;
    q += 8;
  }
  while (q < end && *q != '\\' && *q != '&') q++;
  return q;
}

void append_escapes_decoded(orvel_strbuf *dest, const unsigned char *text, int32_t size) {
  if (size <= 0) return;
  const unsigned char *end = text + size;
  const unsigned char *p = text;  // start of the bytes not yet appended
  const unsigned char *q = text;
  while (q < end) {
    q = find_escape_or_reference(q, end);
    if (q == end) break;
    unsigned char c = *q;
    if (c == '\\' && q + 1 < end && ascii_is_punct((char)q[1])) {
      orvel_strbuf_append(dest, p, (int32_t)(q - p));
      p = q + 1;  // the escaped byte starts the next run
      q += 2;
    } else if (c == '&') {
      orvel_strbuf_append(dest, p, (int32_t)(q - p));
      int32_t consumed = decode_character_reference(dest, q + 1, (int32_t)(end - q - 1));
      q += consumed > 0 ? consumed + 1 : 1;
      p = consumed > 0 ? q : q - 1;
    } else {
      q++;
    }
  }
  orvel_strbuf_append(dest, p, (int32_t)(end - p));
}

}  // namespace orvel
