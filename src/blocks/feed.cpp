// SPDX-License-Identifier: MIT
// Cutting fed input into lines across block boundaries.
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "blocks/parser.h"
#include "core/utf8.h"

namespace orvel {

// Bytes that end a run of ordinary line content.
struct line_stop_table {
  bool stops[256];
  constexpr line_stop_table() : stops{} {
    stops[0x00] = true;
    stops[0x0A] = true;
    stops[0x0D] = true;
  }
};
static constexpr line_stop_table line_stop_bytes{};

// Offset of the first NUL, LF or CR at or after pos, or length. Eight bytes
// are tested at a time: a word holds one of them exactly when one of its
// bytes, XORed with that value, is zero, and the usual zero-byte test finds
// that (it may also flag bytes above a real hit, never a word without one).
static size_t find_line_stop(const unsigned char *bytes, size_t pos, size_t length) {
#if defined(__SSE2__)
  // Sixteen bytes per step where the vector unit is there: one compare per
  // stop byte and a mask whose lowest set bit is the first stop.
  const __m128i lf16 = _mm_set1_epi8(0x0A);
  const __m128i cr16 = _mm_set1_epi8(0x0D);
  const __m128i nul16 = _mm_setzero_si128();
  while (pos + 16 <= length) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + pos));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf16), _mm_cmpeq_epi8(chunk, cr16)),
                                _mm_cmpeq_epi8(chunk, nul16));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return pos + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    pos += 16;
  }
#endif
  const uint64_t ones = 0x0101010101010101ull;
  const uint64_t highs = 0x8080808080808080ull;
  while (pos + 8 <= length) {
    uint64_t word;
    memcpy(&word, bytes + pos, 8);
    uint64_t lf = word ^ (ones * 0x0A);
    uint64_t cr = word ^ (ones * 0x0D);
    uint64_t hits = ((word - ones) & ~word) | ((lf - ones) & ~lf) | ((cr - ones) & ~cr);
    if (hits & highs) break;
    pos += 8;
  }
  while (pos < length && !line_stop_bytes.stops[bytes[pos]]) pos++;
  return pos;
}

static void append_to_carry(orvel_parser *parser, const unsigned char *bytes, size_t n) {
  if (n > ORVEL_STRBUF_MAX_SIZE) orvel_strbuf_grow(&parser->carry_buf, ORVEL_STRBUF_MAX_SIZE + 1);  // aborts
  orvel_strbuf_append(&parser->carry_buf, bytes, static_cast<int32_t>(n));
}

// lf_follows: bytes[n] is a line feed, so the line can be read in place.
static void complete_line(orvel_parser *parser, const unsigned char *bytes, size_t n, bool lf_follows) {
  orvel_strbuf *carry = &parser->carry_buf;
  if (carry->length > 0) {
    // A line feed after the carried line lets it be read where it is,
    // instead of being copied once more.
    append_to_carry(parser, bytes, n);
    orvel_strbuf_append_byte(carry, '\n');
    handle_line(parser, carry->bytes, carry->length - 1, true);
    orvel_strbuf_reset(carry);
  } else {
    if (n > ORVEL_STRBUF_MAX_SIZE) orvel_strbuf_grow(&parser->line_buf, ORVEL_STRBUF_MAX_SIZE + 1);  // aborts
    handle_line(parser, bytes, static_cast<int32_t>(n), lf_follows);
  }
  if (parser->blocks_changed != nullptr) {
    orvel_node *last = parser->document->last_child;
    bool open = last != nullptr && (last->state_flags & NODE_FLAG_OPEN);
    if (last != parser->watched_block || open != parser->watched_block_open) {
      parser->watched_block = last;
      parser->watched_block_open = open;
      parser->blocks_changed(parser, parser->blocks_changed_context);
    }
  }
}

void feed_bytes(orvel_parser *parser, const unsigned char *bytes, size_t length, bool at_end) {
  uint64_t total = static_cast<uint64_t>(parser->bytes_fed) + length;
  parser->bytes_fed = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);

  // An empty feed changes nothing, not even a pending CR.
  if (length == 0 && !at_end) return;
  size_t pos = 0;
  if (parser->pending_cr && length > 0 && bytes[0] == '\n') {
    pos = 1;  // second half of a CR LF pair split between feeds
  }
  parser->pending_cr = false;

  while (pos < length) {
    size_t end = find_line_stop(bytes, pos, length);

    if (end < length && bytes[end] == 0) {
      append_to_carry(parser, bytes + pos, end - pos);
      utf8_append_replacement(&parser->carry_buf);
      pos = end + 1;
      continue;
    }
    if (end == length && !at_end) {
      append_to_carry(parser, bytes + pos, end - pos);
      return;
    }
    complete_line(parser, bytes + pos, end - pos, end < length && bytes[end] == '\n');
    pos = end;
    if (pos < length && bytes[pos] == '\r') {
      pos++;
      if (pos == length) {
        parser->pending_cr = true;
        return;
      }
    }
    if (pos < length && bytes[pos] == '\n') pos++;
  }
}

}  // namespace orvel

using namespace orvel;

extern "C" void orvel_parser_feed(orvel_parser *parser, const char *buffer, size_t length) {
  if (parser == nullptr || parser->finished || buffer == nullptr) return;
  feed_bytes(parser, reinterpret_cast<const unsigned char *>(buffer), length, false);
}

