// Where the writers meet ill-formed UTF-8 they write one U+FFFD per
// ill-formed sequence, cutting the sequences exactly as input validation
// does, so that the same bytes give the same text wherever they are shown.
#include "core/utf8.h"
#include "render/text_renderer.h"

static inline bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

int32_t utf8_ill_formed_length(const unsigned char *bytes, int32_t available) {
  unsigned char lead = bytes[0];
  if (lead == 0) return 1;
  if (lead < 0x80) return 0;
  int32_t n = utf8_sequence_length_table[lead];
  if (n == 0) return 1;
  // A sequence cut short by the end of the text takes the rest with it.
  if (available < n) return available;
  if (!is_continuation(bytes[1])) return 1;
  if (n == 2) return lead < 0xC2 ? 2 : 0;
  if (!is_continuation(bytes[2])) return 2;
  if (n == 3) {
    bool overlong = lead == 0xE0 && bytes[1] < 0xA0;
    bool surrogate = lead == 0xED && bytes[1] >= 0xA0;
    return overlong || surrogate ? 3 : 0;
  }
  if (!is_continuation(bytes[3])) return 3;
  bool overlong = lead == 0xF0 && bytes[1] < 0x90;
  bool too_large = (lead == 0xF4 && bytes[1] > 0x8F) || lead > 0xF4;
  return overlong || too_large ? 4 : 0;
}
