// SPDX-License-Identifier: MIT
// UTF-8 validation, decoding, encoding and case folding; Unicode classes.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"

namespace orvel {

extern const int8_t utf8_sequence_length_table[256];

// Appends bytes with every ill-formed sequence replaced by U+FFFD.
void utf8_append_validated(orvel_strbuf *dest, const unsigned char *bytes, int32_t length);
// 0 when a well-formed sequence (or an ASCII byte other than NUL) starts at
// bytes, otherwise the number of bytes (1 to 4) that make up one ill-formed
// sequence there, which is replaced by one U+FFFD: the lead byte and the
// continuation bytes that follow it, up to the length the lead announces
// (NUL and a stray byte count as one). A byte that cuts a sequence short,
// and anything past the available bytes, is never part of it. available >= 1.
// The parser's repair and the writers both cut ill-formed text with it, so
// the same bytes give the same text wherever they are shown.
int32_t utf8_ill_formed_length(const unsigned char *bytes, int32_t available);
// Appends U+FFFD.
void utf8_append_replacement(orvel_strbuf *dest);
// Decodes one code point; returns its length (1..4) or -1 (and *code_point
// = -1). available < 0 means the length is not tested.
int32_t utf8_read_code_point(const unsigned char *bytes, int32_t available, int32_t *code_point);
// Appends the UTF-8 form of a Unicode scalar value; U+FFFD for anything
// else (negative, a surrogate, above U+10FFFF). The library's one encoder.
void utf8_append_code_point(int32_t code_point, orvel_strbuf *dest);
// Appends the full case folding of the text; ill-formed bytes are copied.
void utf8_append_case_folded(orvel_strbuf *dest, const unsigned char *bytes, int32_t length);
int is_unicode_whitespace(int32_t code_point);
int is_unicode_punctuation(int32_t code_point);

}  // namespace orvel
