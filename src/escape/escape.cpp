// SPDX-License-Identifier: MIT
// HTML text and URL attribute escaping, driven by 256-entry byte tables.
#include "escape/escape.h"

#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>

namespace orvel {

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

// True when bytes lie in the buffer's storage, which growing would move.
static bool lies_in_buffer(const orvel_strbuf *buffer, const unsigned char *bytes) {
  uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  uintptr_t base = reinterpret_cast<uintptr_t>(buffer->bytes);
  return buffer->capacity > 0 && at >= base && at < base + static_cast<uintptr_t>(buffer->capacity);
}

static inline void append_literal(orvel_strbuf *buffer, const char *text, int32_t n) {
  orvel_strbuf_put(buffer, reinterpret_cast<const unsigned char *>(text), n);
}

// Length of the run at the start of bytes (up to length) free of the bytes
// that need escaping outside strict mode: &, <, > and ". Eight bytes are
// tested at a time. '<' and '>' differ only in bit 1, '"' and '&' only in
// bit 2, so setting that bit and comparing with the higher value covers
// each pair; the zero-byte test then finds the match (it may flag bytes
// above a real one as well, which only ends the fast loop).
static int32_t plain_html_run(const unsigned char *bytes, int32_t length, const unsigned char *codes) {
  const uint64_t ones = 0x0101010101010101ull;
  int32_t i = 0;
#if defined(__SSE2__)
  // Where the vector unit is there, sixteen bytes per step: a compare per
  // escaped byte, and the lowest bit of the mask is the first of them.
  const __m128i lt16 = _mm_set1_epi8('<');
  const __m128i gt16 = _mm_set1_epi8('>');
  const __m128i amp16 = _mm_set1_epi8('&');
  const __m128i quote16 = _mm_set1_epi8('"');
  while (i + 16 <= length) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, lt16), _mm_cmpeq_epi8(chunk, gt16)),
                                _mm_or_si128(_mm_cmpeq_epi8(chunk, amp16), _mm_cmpeq_epi8(chunk, quote16)));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask));
    i += 16;
  }
#endif
  while (i + 8 <= length) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    uint64_t angle = (word | (ones * 0x02)) ^ (ones * 0x3E);
    uint64_t amp_quote = (word | (ones * 0x04)) ^ (ones * 0x26);
    uint64_t hits = ((angle - ones) & ~angle) | ((amp_quote - ones) & ~amp_quote);
    if (hits & (ones * 0x80)) break;
    i += 8;
  }
  while (i < length && codes[bytes[i]] == 0) i++;
  return i;
}

// The source bytes must not lie in the buffer.
static void escape_html_runs(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length, int strict) {
  // Outside strict mode apostrophes and slashes are copied like plain bytes.
  const unsigned char *codes = strict ? html_escape_codes.data() : html_escape_codes_lax.data();
  int32_t i = 0;
  while (i < length) {
    int32_t run_start = i;
    if (strict) {
      while (i < length && codes[bytes[i]] == 0) i++;
    } else {
      i += plain_html_run(bytes + i, length - i, codes);
    }
    orvel_strbuf_put(buffer, bytes + run_start, i - run_start);
    if (i == length) break;
    const replacement &r = html_replacements[codes[bytes[i]]];
    append_literal(buffer, r.text, r.length);
    i++;
  }
}

// The source bytes must not lie in the buffer.
static void escape_url_runs(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length) {
  static const char hex_digits[] = "0123456789ABCDEF";
  int32_t i = 0;
  while (i < length) {
    int32_t run_start = i;
    // URLs are mostly safe bytes: eight lookups and one test per step.
    while (i + 8 <= length &&
           (url_safe_bytes[bytes[i]] & url_safe_bytes[bytes[i + 1]] & url_safe_bytes[bytes[i + 2]] &
            url_safe_bytes[bytes[i + 3]] & url_safe_bytes[bytes[i + 4]] & url_safe_bytes[bytes[i + 5]] &
            url_safe_bytes[bytes[i + 6]] & url_safe_bytes[bytes[i + 7]])) {
      i += 8;
    }
    while (i < length && url_safe_bytes[bytes[i]]) i++;
    orvel_strbuf_put(buffer, bytes + run_start, i - run_start);
    if (i == length) break;
    unsigned char c = bytes[i++];
    if (c == '&') {
      append_literal(buffer, "&amp;", 5);
    } else if (c == '\'') {
      append_literal(buffer, "&#x27;", 6);
    } else {
      const char encoded[3] = {'%', hex_digits[c >> 4], hex_digits[c & 0x0F]};
      append_literal(buffer, encoded, 3);
    }
  }
}

// Escaping a buffer's own bytes (never done by the writers) goes through a
// copy, since growing the buffer would move them.
template <typename escape_function, typename... options>
static void escape_from_copy(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length, escape_function escape,
                             options... option) {
  orvel_strbuf copy;
  orvel_strbuf_setup(buffer->allocator, &copy, 0);
  orvel_strbuf_append(&copy, bytes, length);
  escape(buffer, copy.bytes, copy.length, option...);
  orvel_strbuf_release(&copy);
}

int escape_html_text(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length, int strict) {
  if (length <= 0) return 1;
  if (lies_in_buffer(buffer, bytes)) {
    escape_from_copy(buffer, bytes, length, escape_html_runs, strict);
  } else {
    escape_html_runs(buffer, bytes, length, strict);
  }
  return 1;
}

int escape_url_attribute(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length) {
  if (length <= 0) return 1;
  if (lies_in_buffer(buffer, bytes)) {
    escape_from_copy(buffer, bytes, length, escape_url_runs);
  } else {
    escape_url_runs(buffer, bytes, length);
  }
  return 1;
}

}  // namespace orvel
