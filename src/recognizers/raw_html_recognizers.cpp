// The rests of raw inline HTML forms other than tags: comments, processing
// instructions, declarations and CDATA sections. The last three return the
// length of their body only; the inline parser accounts for the terminator.
#include "recognizers/byte_classes.h"
#include "recognizers/recognizers.h"
#include "recognizers/utf8_sequence.h"

// After "<!-": `-((U[^>-]|-U[^>-])(U[^-]|-U[^-])*)?-->`. The comment text
// may not start with ">" or "->", contain "--" or end with "-", so the first
// "--" must be the start of the closing "-->".
int32_t match_comment_rest(const unsigned char *input) {
  if (input[0] != '-') return 0;
  const unsigned char *p = input + 1;
  if (p[0] == '>' || (p[0] == '-' && p[1] == '>')) return 0;
  for (;;) {
    if (p[0] == '-') {
      if (p[1] == '-') return p[2] == '>' ? (int32_t)(p + 3 - input) : 0;
      p++;
    }
    int32_t len = u8_char_length(p);
    if (len == 0) return 0;
    p += len;
  }
}

// After "<?": `(U[^?>]|\?U[^>]|>)*`. A "?" always takes the character after
// it, so the reading is unique; it stops in front of a "?" that cannot.
int32_t match_instruction_rest(const unsigned char *input) {
  const unsigned char *p = input;
  for (;;) {
    int32_t len;
    if (p[0] == '?') {
      if (p[1] == '>') break;
      len = u8_char_length(p + 1);
      if (len == 0) break;
      len += 1;
    } else {
      len = u8_char_length(p);
      if (len == 0) break;
    }
    p += len;
  }
  return (int32_t)(p - input);
}

// After "<!": `[A-Z]+ space_byte U[^>]*`.
int32_t match_declaration_rest(const unsigned char *input) {
  const unsigned char *p = input;
  while (*p >= 'A' && *p <= 'Z') p++;
  if (p == input || !byte_in(*p, RB_SPACE)) return 0;
  p++;
  for (;;) {
    if (*p == '>') break;
    int32_t len = u8_char_length(p);
    if (len == 0) break;
    p += len;
  }
  return (int32_t)(p - input);
}

// After "<![": `CDATA\[(U[^\]]|\]U[^\]]|\]\]U[^>])*`, "CDATA" in any case.
// A "]" takes the next character unless that is "]"; "]]" takes the next one
// unless that is ">". The reading is unique, so the first failure ends it.
int32_t match_cdata_rest(const unsigned char *input) {
  if (!starts_with_caseless(input, "cdata[")) return 0;
  const unsigned char *p = input + 6;
  for (;;) {
    int32_t len;
    if (p[0] == ']') {
      if (p[1] == ']') {
        if (p[2] == '>') break;
        len = u8_char_length(p + 2);
        if (len == 0) break;
        len += 2;
      } else {
        len = u8_char_length(p + 1);
        if (len == 0) break;
        len += 1;
      }
    } else {
      len = u8_char_length(p);
      if (len == 0) break;
    }
    p += len;
  }
  return (int32_t)(p - input);
}
