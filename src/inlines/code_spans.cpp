// SPDX-License-Identifier: MIT
// Code spans: backtick runs, the search for the closing run, and the line
// bookkeeping for spans (and raw HTML) that cross line endings.
#include <string.h>

#include "core/saturating.h"
#include "inlines/inline_scan.h"

namespace orvel {

orvel_node *on_backtick_run(inline_scan_state *state, int options) {
  const unsigned char *text = state->text.bytes;
  int32_t start = state->cursor_pos;
  int32_t pos = start;
  while (pos < state->text.length && text[pos] == '`') pos++;
  int32_t k = pos - start;
  state->cursor_pos = pos;
  int32_t end = find_closing_backtick_run(state, k);
  if (end == 0) {
    state->cursor_pos = pos;
    return append_plain_text(state, pos, pos, text + start, k);
  }
  orvel_strbuf *content = &state->scratch;
  orvel_strbuf_assign(content, text + pos, end - k - pos);
  normalize_code_span(content);
  orvel_node *code = new_inline_node(state, ORVEL_NODE_CODE, content->bytes, content->length);
  place_inline(state, code, pos, end - k - 1);
  account_embedded_line_feeds(state, code, end - pos, k, options);
  return code;
}

// Scans ahead from cursor_pos for a run of exactly k backticks, remembering
// where runs of every length were seen. Returns the position after the
// closing run, or 0 (cursor_pos is then meaningless).
int32_t find_closing_backtick_run(inline_scan_state *state, int32_t k) {
  if (k > MAX_BACKTICK_RUN) return 0;
  // Once a scan has reached the end, every run has been seen, and the
  // furthest run of each length is known.
  if (state->backticks_exhausted && state->backtick_run_ends[k] <= state->cursor_pos) return 0;
  const unsigned char *text = state->text.bytes;
  int32_t length = state->text.length;
  for (;;) {
    int32_t pos = state->cursor_pos;
    const void *tick = memchr(text + pos, '`', (size_t)(length - pos));
    if (tick == nullptr) {
      state->work_steps += length - pos;
      state->cursor_pos = length;
      state->backticks_exhausted = true;
      return 0;
    }
    int32_t run_start = (int32_t)(static_cast<const unsigned char *>(tick) - text);
    pos = run_start;
    while (pos < length && text[pos] == '`') pos++;
    state->work_steps += pos - state->cursor_pos;
    state->cursor_pos = pos;
    int32_t m = pos - run_start;
    // Keep the furthest run of each length: a scan that starts after an
    // earlier one has reached the end passes runs that lie before the
    // furthest one already recorded.
    if (m <= MAX_BACKTICK_RUN && run_start > state->backtick_run_ends[m]) {
      state->backtick_run_ends[m] = run_start;
      if (m > state->longest_backtick_run) state->longest_backtick_run = m;
    }
    if (m == k) return pos;
  }
}

void normalize_code_span(orvel_strbuf *buffer) {
  unsigned char *bytes = buffer->bytes;
  int32_t length = buffer->length;
  int32_t w = 0;
  for (int32_t r = 0; r < length; r++) {
    unsigned char c = bytes[r];
    if (c == '\r') {
      if (r + 1 < length && bytes[r + 1] == '\n') continue;
      c = ' ';
    } else if (c == '\n') {
      c = ' ';
    }
    bytes[w++] = c;
  }
  orvel_strbuf_shorten(buffer, w);
  length = w;
  if (length == 0 || bytes[0] != ' ' || bytes[length - 1] != ' ') return;
  bool all_spaces = true;
  for (int32_t i = 0; i < length && all_spaces; i++) all_spaces = bytes[i] == ' ';
  if (all_spaces) return;
  orvel_strbuf_shorten(buffer, length - 1);
  orvel_strbuf_drop_front(buffer, 1);
}

void account_embedded_line_feeds(inline_scan_state *state, orvel_node *node, int32_t length, int32_t extra,
                                 int options) {
  if ((options & ORVEL_OPT_SOURCE_POS) == 0) return;
  const unsigned char *text = state->text.bytes;
  int32_t start = state->cursor_pos - length - extra;
  int32_t count = 0;
  int32_t since = 0;
  for (int32_t i = start; i < start + length; i++) {
    if (text[i] == '\n') {
      count++;
      since = 0;
    } else {
      since++;
    }
  }
  state->work_steps += length;
  if (count == 0) return;
  state->current_line = saturating_add(state->current_line, count);
  node->end_line = saturating_add(node->end_line, count);
  node->end_column = since;
  state->line_offset = since + extra - state->cursor_pos;
}

}  // namespace orvel
