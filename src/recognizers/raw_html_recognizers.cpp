// SPDX-License-Identifier: MIT
// The rests of raw inline HTML forms other than tags: comments, processing
// instructions, declarations and CDATA sections. The last three return the
// length of their body only; the inline parser accounts for the terminator.
#include "recognizers/byte_classes.h"
#include "recognizers/recognizers.h"

namespace orvel {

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
    if (*p == 0) return 0;
    p++;
  }
}

// Length of the text in front of the first occurrence of the ASCII
// terminator, or of all of it when the terminator never comes. The body
// of a processing instruction or CDATA section ends at the FIRST terminator,
// so "<?a?> b ?>" is "<?a?>" followed by text.
static int32_t body_before(const unsigned char *input, const char *terminator) {
  const unsigned char *p = input;
  for (;;) {
    if (p[0] == (unsigned char)terminator[0]) {
      int i = 1;
      while (terminator[i] && p[i] == (unsigned char)terminator[i]) i++;
      if (!terminator[i]) break;
    }
    if (*p == 0) break;
    p++;
  }
  return (int32_t)(p - input);
}

// After "<?": the body, up to the first "?>".
int32_t match_instruction_rest(const unsigned char *input) { return body_before(input, "?>"); }

// After "<!": `[A-Za-z][^>]*`.
int32_t match_declaration_rest(const unsigned char *input) {
  if (!byte_in(input[0], RB_LETTER)) return 0;
  const unsigned char *p = input + 1;
  while (*p != '>' && *p != 0) p++;
  return (int32_t)(p - input);
}

// After "<![": "CDATA[" in any case, then the body up to the first "]]>".
int32_t match_cdata_rest(const unsigned char *input) {
  if (!starts_with_caseless(input, "cdata[")) return 0;
  return 6 + body_before(input + 6, "]]>");
}

}  // namespace orvel
