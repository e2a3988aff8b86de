// HTML text and URL attribute escaping, driven by 256-entry byte tables.
#include "escape/escape.h"

#include <array>

namespace {

// Non-zero entries index html_replacements.
constexpr std::array<unsigned char, 256> make_html_escape_codes() {
  std::array<unsigned char, 256> codes{};
  codes['"'] = 1;
  codes['&'] = 2;
  codes['\''] = 3;
  codes['/'] = 4;
  codes['<'] = 5;
  codes['>'] = 6;
  return codes;
}

constexpr std::array<unsigned char, 256> make_url_safe_bytes() {
  std::array<unsigned char, 256> safe{};
  for (int c = '0'; c <= '9'; c++) safe[c] = 1;
  for (int c = 'A'; c <= 'Z'; c++) safe[c] = 1;
  for (int c = 'a'; c <= 'z'; c++) safe[c] = 1;
  for (const char *p = "!#$%()*+,-./:;=?@_~"; *p; p++) safe[(unsigned char)*p] = 1;
  return safe;
}

struct replacement {
  const char *text;
  int32_t length;
};

}  // namespace

static constexpr std::array<unsigned char, 256> html_escape_codes = make_html_escape_codes();
static constexpr std::array<unsigned char, 256> html_escape_codes_lax = [] {
  std::array<unsigned char, 256> codes = make_html_escape_codes();
  codes['\''] = 0;
  codes['/'] = 0;
  return codes;
}();
static constexpr std::array<unsigned char, 256> url_safe_bytes = make_url_safe_bytes();

static const replacement html_replacements[7] = {
    {"", 0}, {"&quot;", 6}, {"&amp;", 5}, {"&#39;", 5}, {"&#47;", 5}, {"&lt;", 4}, {"&gt;", 4},
};

int escape_html_text(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length, int strict) {
  // Outside strict mode apostrophes and slashes are copied like plain bytes.
  const unsigned char *codes = strict ? html_escape_codes.data() : html_escape_codes_lax.data();
  int32_t i = 0;
  while (i < length) {
    int32_t run_start = i;
    while (i < length && codes[bytes[i]] == 0) i++;
    orvel_strbuf_append(buffer, bytes + run_start, i - run_start);
    if (i == length) break;
    const replacement &r = html_replacements[codes[bytes[i]]];
    orvel_strbuf_append_chars(buffer, r.text, r.length);
    i++;
  }
  return 1;
}

int escape_url_attribute(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length) {
  static const char hex_digits[] = "0123456789ABCDEF";
  int32_t i = 0;
  while (i < length) {
    int32_t run_start = i;
    while (i < length && url_safe_bytes[bytes[i]]) i++;
    orvel_strbuf_append(buffer, bytes + run_start, i - run_start);
    if (i == length) break;
    unsigned char c = bytes[i++];
    if (c == '&') {
      orvel_strbuf_append_chars(buffer, "&amp;", 5);
    } else if (c == '\'') {
      orvel_strbuf_append_chars(buffer, "&#x27;", 6);
    } else {
      char encoded[3] = {'%', hex_digits[c >> 4], hex_digits[c & 0x0F]};
      orvel_strbuf_append_chars(buffer, encoded, 3);
    }
  }
  return 1;
}
