// SPDX-License-Identifier: MIT
// Whitespace runs and link titles of inline links and reference definitions.
#include "recognizers/byte_classes.h"
#include "recognizers/recognizers.h"

namespace orvel {

int32_t match_whitespace_run(const unsigned char *input) {
  int32_t n = 0;
  while (byte_in(input[n], RB_SPACE)) n++;
  return n;
}

// A backslash is an ordinary character that may also pair with a following
// closing delimiter. So a closing delimiter with a backslash before it may end
// the title or stay inside it, and the longest reading wins: the title runs
// to the first closing delimiter without a backslash before it, or else to
// the last escaped one before the text ends. In
// the parenthesized form an opening parenthesis without a backslash before it
// stops the text.
int32_t match_link_title(const unsigned char *input) {
  unsigned char open = input[0];
  unsigned char close;
  if (open == '"' || open == '\'') close = open;
  else if (open == '(') close = ')';
  else return 0;
  const unsigned char stray = open == '(' ? '(' : 0;
  int32_t last = 0;
  int32_t i = 1;
  for (;;) {
    unsigned char c = input[i];
    // input[0] is the opening delimiter, never a backslash.
    bool escaped = input[i - 1] == '\\';
    if (c == close) {
      if (!escaped) return i + 1;
      last = i + 1;
      i++;
    } else if (c == stray && stray != 0) {
      if (!escaped) return last;
      i++;
    } else if (c == 0) {
      return last;
    } else {
      i++;
    }
  }
}

}  // namespace orvel
