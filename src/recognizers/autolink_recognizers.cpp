// SPDX-License-Identifier: MIT
// URI schemes and the two kinds of autolink (after their "<").
#include "recognizers/byte_classes.h"
#include "recognizers/recognizers.h"

namespace orvel {

namespace {

const int32_t longest_scheme = 32;
const int32_t longest_host_label = 63;

// Length of `uri_scheme_name` followed by ":" (without the colon), 0 if none.
inline int32_t scheme_name_length(const unsigned char *input) {
  if (!byte_in(input[0], RB_LETTER)) return 0;
  int32_t n = 1;
  while (byte_in(input[n], RB_SCHEME)) {
    if (n == longest_scheme) return 0;
    n++;
  }
  return (n >= 2 && input[n] == ':') ? n : 0;
}

// What may follow the scheme of a URI autolink, per byte.
enum : unsigned char { URI_PLAIN = 0, URI_CLOSE = 1, URI_BAD = 2 };

struct uri_table {
  unsigned char v[256];
};

constexpr uri_table make_uri_table() {
  uri_table t{};
  for (int c = 0; c <= 0x20; ++c) t.v[c] = URI_BAD;  // NUL, controls and space
  t.v[(unsigned char)'<'] = URI_BAD;
  t.v[(unsigned char)'>'] = URI_CLOSE;
  return t;
}

constexpr uri_table uri_class = make_uri_table();

}  // namespace

int32_t match_uri_scheme(const unsigned char *input) {
  int32_t n = scheme_name_length(input);
  return n ? n + 1 : 0;
}

int32_t match_uri_autolink(const unsigned char *input) {
  int32_t n = scheme_name_length(input);
  if (n == 0) return 0;
  int32_t i = n + 1;
  for (;;) {
    unsigned char k;
    while ((k = uri_class.v[input[i]]) == URI_PLAIN) i++;
    return k == URI_CLOSE ? i + 1 : 0;
  }
}

// `local @ host_label (\. host_label)* >`, where a label is 1 to 63 ASCII
// letters, digits and hyphens, neither first nor last a hyphen.
int32_t match_email_autolink(const unsigned char *input) {
  int32_t i = 0;
  while (byte_in(input[i], RB_EMAIL_LOCAL)) i++;
  if (i == 0 || input[i] != '@') return 0;
  i++;
  for (;;) {
    int32_t start = i;
    if (!byte_in(input[i], RB_ALNUM)) return 0;
    while (byte_in(input[i], RB_NAME)) {
      if (i - start == longest_host_label) return 0;
      i++;
    }
    if (input[i - 1] == '-') return 0;
    if (input[i] == '>') return i + 1;
    if (input[i] != '.') return 0;
    i++;
  }
}

}  // namespace orvel
