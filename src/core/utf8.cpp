// SPDX-License-Identifier: MIT
// UTF-8 validation, decoding, encoding and case folding; Unicode whitespace
// and punctuation.
#include "core/utf8.h"

#include "core/ascii.h"
#include "core/unicode_tables.h"

namespace orvel {

// 1 for ASCII, 0 for continuation bytes and 0xF8..0xFF, else the sequence
// length announced by the lead byte (0xC0/0xC1 and 0xF5..0xF7 are rejected
// later by the range checks).
const int8_t utf8_sequence_length_table[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x00
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x20
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x40
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xA0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 0xC0
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xE0
};

namespace {

const unsigned char replacement_character[3] = {0xEF, 0xBF, 0xBD};

inline bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

void utf8_append_replacement(orvel_strbuf *dest) { orvel_strbuf_append(dest, replacement_character, 3); }

int32_t utf8_ill_formed_length(const unsigned char *bytes, int32_t available) {
  unsigned char lead = bytes[0];
  if (lead == 0) return 1;
  if (lead < 0x80) return 0;
  int32_t n = utf8_sequence_length_table[lead];
  if (n == 0) return 1;
  // The sequence runs over the continuation bytes that are there, up to the
  // length its lead byte announces; the first other byte (or the end of the
  // text) cuts it short and is not part of it.
  int32_t k = 1;
  while (k < n && k < available && is_continuation(bytes[k])) k++;
  if (k < n) return k;
  if (n == 2) return lead < 0xC2 ? 2 : 0;
  if (n == 3) {
    bool overlong = lead == 0xE0 && bytes[1] < 0xA0;
    bool surrogate = lead == 0xED && bytes[1] >= 0xA0;
    return overlong || surrogate ? 3 : 0;
  }
  bool overlong = lead == 0xF0 && bytes[1] < 0x90;
  bool too_large = (lead == 0xF4 && bytes[1] > 0x8F) || lead > 0xF4;
  return overlong || too_large ? 4 : 0;
}

void utf8_append_validated(orvel_strbuf *dest, const unsigned char *bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return;
  int32_t run_start = 0;
  int32_t i = 0;
  while (i < length) {
    unsigned char b = bytes[i];
    if (b >= 0x01 && b <= 0x7F) {
      i++;
      continue;
    }
    int32_t bad = utf8_ill_formed_length(bytes + i, length - i);
    if (bad == 0) {
      i += utf8_sequence_length_table[b];
      continue;
    }
    orvel_strbuf_append(dest, bytes + run_start, i - run_start);
    utf8_append_replacement(dest);
    i += bad;
    run_start = i;
  }
  orvel_strbuf_append(dest, bytes + run_start, length - run_start);
}

int32_t utf8_read_code_point(const unsigned char *bytes, int32_t available, int32_t *code_point) {
  *code_point = -1;
  if (available == 0) return -1;
  unsigned char lead = bytes[0];
  int32_t n = utf8_sequence_length_table[lead];
  if (n == 0) return -1;
  if (available > 0 && available < n) return -1;
  for (int32_t k = 1; k < n; k++) {
    if (!is_continuation(bytes[k])) return -1;
  }
  int32_t value;
  switch (n) {
    case 1:
      value = lead;
      break;
    case 2:
      if ((lead & 0x1F) < 2) return -1;
      value = ((lead & 0x1F) << 6) | (bytes[1] & 0x3F);
      break;
    case 3:
      value = ((lead & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
      if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) return -1;
      break;
    default:
      value = ((lead & 0x07) << 18) | ((bytes[1] & 0x3F) << 12) | ((bytes[2] & 0x3F) << 6) | (bytes[3] & 0x3F);
      if (value < 0x10000 || value > 0x10FFFF) return -1;
      break;
  }
  *code_point = value;
  return n;
}

void utf8_append_code_point(int32_t code_point, orvel_strbuf *dest) {
  unsigned char out[4];
  int32_t n;
  if (code_point < 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    // Not a Unicode scalar value: it has no UTF-8 form.
    utf8_append_replacement(dest);
    return;
  }
  if (code_point < 0x80) {
    out[0] = (unsigned char)code_point;
    n = 1;
  } else if (code_point < 0x800) {
    out[0] = (unsigned char)(0xC0 | (code_point >> 6));
    out[1] = (unsigned char)(0x80 | (code_point & 0x3F));
    n = 2;
  } else if (code_point < 0x10000) {
    out[0] = (unsigned char)(0xE0 | (code_point >> 12));
    out[1] = (unsigned char)(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = (unsigned char)(0x80 | (code_point & 0x3F));
    n = 3;
  } else {
    out[0] = (unsigned char)(0xF0 | (code_point >> 18));
    out[1] = (unsigned char)(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = (unsigned char)(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = (unsigned char)(0x80 | (code_point & 0x3F));
    n = 4;
  }
  orvel_strbuf_append(dest, out, n);
}

void utf8_append_case_folded(orvel_strbuf *dest, const unsigned char *bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return;
  int32_t i = 0;
  while (i < length) {
    // Runs of ASCII without capitals are copied unchanged in one append.
    int32_t run_start = i;
    while (i < length && bytes[i] < 0x80 && !(bytes[i] >= 'A' && bytes[i] <= 'Z')) i++;
    orvel_strbuf_append(dest, bytes + run_start, i - run_start);
    if (i == length) break;
    int32_t code_point;
    int32_t n = utf8_read_code_point(bytes + i, length - i, &code_point);
    if (n < 0) {
      // Ill-formed bytes stay as they are: such a label matches only
      // the same bytes.
      orvel_strbuf_append(dest, bytes + i, 1);
      i++;
      continue;
    }
    const unsigned char *folded = case_folding_of(code_point);
    if (folded != nullptr) {
      orvel_strbuf_append(dest, folded + 1, folded[0]);
    } else {
      utf8_append_code_point(code_point, dest);
    }
    i += n;
  }
}

int is_unicode_whitespace(int32_t code_point) {
  switch (code_point) {
    case 0x09:
    case 0x0A:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return 1;
    default:
      return code_point >= 0x2000 && code_point <= 0x200A;
  }
}

int is_unicode_punctuation(int32_t code_point) {
  if (code_point < 0) return 0;
  if (code_point < 0x80) return ascii_is_punct((char)code_point);
  return is_non_ascii_punctuation(code_point);
}

}  // namespace orvel
