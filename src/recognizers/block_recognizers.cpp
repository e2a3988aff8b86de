// SPDX-License-Identifier: MIT
// Line-start recognizers of the block parser: ATX heading markers, setext
// underlines and code fences. Each line reaches them ending in \n or \r.
#include "core/ascii.h"
#include "recognizers/recognizers.h"

namespace orvel {

namespace {

inline int32_t run_of(const unsigned char *p, unsigned char c) {
  int32_t n = 0;
  while (p[n] == c) n++;
  return n;
}

// What a fence's info string may hold, per byte.
enum : unsigned char {
  INFO_PLAIN = 0,     // admitted in any info string
  INFO_END = 1,       // \r or \n: the fence line is complete
  INFO_STOP = 2,      // NUL: the line ends without a line end
  INFO_BACKTICK = 3,  // not admitted after a backtick fence
};

struct info_table {
  unsigned char v[256];
};

constexpr info_table make_info_table() {
  info_table t{};
  t.v[0] = INFO_STOP;
  t.v[(unsigned char)'\n'] = INFO_END;
  t.v[(unsigned char)'\r'] = INFO_END;
  t.v[(unsigned char)'`'] = INFO_BACKTICK;
  return t;
}

constexpr info_table info_class = make_info_table();

}  // namespace

int32_t match_atx_marker(const unsigned char *input) {
  int32_t n = run_of(input, '#');
  if (n == 0 || n > 6) return 0;
  unsigned char c = input[n];
  if (is_line_end(c)) return n + 1;
  if (!is_space_or_tab(c)) return 0;
  int32_t i = n + 1;
  while (is_space_or_tab(input[i])) i++;
  return i;
}

int32_t classify_setext_underline(const unsigned char *input) {
  unsigned char c = input[0];
  if (c != '=' && c != '-') return 0;
  int32_t i = run_of(input, c);
  while (is_space_or_tab(input[i])) i++;
  if (!is_line_end(input[i])) return 0;
  return c == '=' ? 1 : 2;
}

int32_t match_fence_open(const unsigned char *input) {
  unsigned char c = input[0];
  if (c != '`' && c != '~') return 0;
  int32_t n = run_of(input, c);
  if (n < 3) return 0;
  // A tilde fence admits backticks in its info string.
  const unsigned char plain_backtick = c == '~' ? INFO_BACKTICK : INFO_PLAIN;
  const unsigned char *p = input + n;
  for (;;) {
    unsigned char k = info_class.v[*p];
    if (k != INFO_PLAIN && k != plain_backtick) return k == INFO_END ? n : 0;
    p++;
  }
}

int32_t match_fence_close(const unsigned char *input) {
  unsigned char c = input[0];
  if (c != '`' && c != '~') return 0;
  int32_t n = run_of(input, c);
  if (n < 3) return 0;
  int32_t i = n;
  while (is_space_or_tab(input[i])) i++;
  return is_line_end(input[i]) ? n : 0;
}

}  // namespace orvel
