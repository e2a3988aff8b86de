// SPDX-License-Identifier: MIT
// Open and closing HTML tags, as raw inline HTML and as the only content of
// an HTML block line of kind 7.
//
//   start_tag = element_name attr* space_byte* /? >
//   end_tag   = / element_name space_byte* >
//   attr      = space_byte+ attr_key (space_byte* = space_byte* attr_value)?
//
// The grammar is deterministic once read as a state machine: a quote can only
// open a quoted value, so the first ">" outside quotes ends the only match.
#include "recognizers/byte_classes.h"
#include "recognizers/recognizers.h"

namespace orvel {

namespace {

inline const unsigned char *skip_spaces(const unsigned char *p) {
  while (byte_in(*p, RB_SPACE)) p++;
  return p;
}

// A quoted value after its opening quote: the end after the closing quote,
// or null when the text ends first.
inline const unsigned char *scan_quoted(const unsigned char *p, unsigned char quote) {
  while (*p != quote) {
    if (*p == 0) return nullptr;
    p++;
  }
  return p + 1;
}

// An unquoted value: its end, or null when it is empty.
inline const unsigned char *scan_bare(const unsigned char *p) {
  const unsigned char *start = p;
  while (byte_in(*p, RB_BARE)) p++;
  return p == start ? nullptr : p;
}

inline int32_t length_to(const unsigned char *input, const unsigned char *end) { return (int32_t)(end - input); }

}  // namespace

int32_t match_element_tag(const unsigned char *input) {
  const unsigned char *p = input;
  if (*p == '/') {
    p++;
    if (!byte_in(*p, RB_LETTER)) return 0;
    p++;
    while (byte_in(*p, RB_NAME)) p++;
    p = skip_spaces(p);
    return *p == '>' ? length_to(input, p + 1) : 0;
  }
  if (!byte_in(*p, RB_LETTER)) return 0;
  p++;
  while (byte_in(*p, RB_NAME)) p++;

  for (;;) {
    // After the name or a complete attribute: another attribute needs a
    // blank first.
    if (*p == '>') return length_to(input, p + 1);
    if (*p == '/') return p[1] == '>' ? length_to(input, p + 2) : 0;
    if (!byte_in(*p, RB_SPACE)) return 0;
    p = skip_spaces(p);
  after_blanks:
    if (*p == '>') return length_to(input, p + 1);
    if (*p == '/') return p[1] == '>' ? length_to(input, p + 2) : 0;
    if (!byte_in(*p, RB_KEY_START)) return 0;
    p++;
    while (byte_in(*p, RB_KEY)) p++;
    const unsigned char *key_end = p;
    p = skip_spaces(p);
    if (*p != '=') {
      // An attribute without a value; blanks after it may lead to the next.
      if (p != key_end) goto after_blanks;
      continue;
    }
    p = skip_spaces(p + 1);
    if (*p == '"' || *p == '\'') p = scan_quoted(p + 1, *p);
    else p = scan_bare(p);
    if (p == nullptr) return 0;
  }
}

}  // namespace orvel
