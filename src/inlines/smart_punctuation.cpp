// SPDX-License-Identifier: MIT
// "-" and ".": dashes and ellipses with smart punctuation, else plain text.
#include "inlines/inline_scan.h"

namespace orvel {

// The arrays hold no terminating NUL, so their users pass the length 3 explicitly.
static const unsigned char em_dash[] = {0xE2, 0x80, 0x94};
static const unsigned char en_dash[] = {0xE2, 0x80, 0x93};
static const unsigned char ellipsis[] = {0xE2, 0x80, 0xA6};

orvel_node *on_hyphen(inline_scan_state *state, int options) {
  const unsigned char *text = state->text.bytes;
  int32_t start = state->cursor_pos;
  state->cursor_pos++;
  if ((options & ORVEL_OPT_SMART_PUNCT) == 0 || state->cursor_pos >= state->text.length ||
      text[state->cursor_pos] != '-') {
    return append_plain_text(state, start, start, text + start, 1);
  }
  while (state->cursor_pos < state->text.length && text[state->cursor_pos] == '-') state->cursor_pos++;
  int32_t n = state->cursor_pos - start;
  state->work_steps += n;
  int32_t ems, ens;
  // Whole runs of one dash kind are preferred: 6 hyphens give two em dashes, 4 give two en dashes.
  if (n % 3 == 0) {
    ems = n / 3;
    ens = 0;
  } else if (n % 2 == 0) {
    ems = 0;
    ens = n / 2;
  } else if (n % 3 == 2) {
    // Five hyphens give one em dash, then one en dash.
    ems = (n - 2) / 3;
    ens = 1;
  } else {
    // Here n is odd and leaves remainder 1 by 3; a lone hyphen returned earlier, so n is at least
    // 7 and ems at least 1: 7 gives one em and two en dashes.
    ems = (n - 4) / 3;
    ens = 2;
  }
  begin_plain_text(state, start);
  orvel_strbuf *buffer = plain_text_buffer(state);
  orvel_strbuf_grow(buffer, buffer->length + 3 * (ems + ens));
  for (int32_t i = 0; i < ems; i++) orvel_strbuf_append(buffer, em_dash, 3);
  for (int32_t i = 0; i < ens; i++) orvel_strbuf_append(buffer, en_dash, 3);
  // The end position is the last hyphen in the source, independent of the bytes written.
  return end_plain_text(state, state->cursor_pos - 1);
}

orvel_node *on_period(inline_scan_state *state, int options) {
  const unsigned char *text = state->text.bytes;
  int32_t start = state->cursor_pos;
  int32_t length = state->text.length;
  state->cursor_pos++;
  if ((options & ORVEL_OPT_SMART_PUNCT) == 0 || state->cursor_pos >= length || text[state->cursor_pos] != '.') {
    return append_plain_text(state, start, start, text + start, 1);
  }
  state->cursor_pos++;
  if (state->cursor_pos < length && text[state->cursor_pos] == '.') {
    // At most three periods are taken per call, so a fourth stays unread at the cursor.
    state->cursor_pos++;
    return append_plain_text(state, start, start + 2, ellipsis, 3);
  }
  return append_plain_text(state, start, start + 1, text + start, 2);
}

}  // namespace orvel
