// SPDX-License-Identifier: MIT
// "<": autolinks and raw HTML, or a plain "<".
#include <string.h>

#include "escape/entities.h"
#include "inlines/inline_scan.h"
#include "recognizers/recognizers.h"

namespace orvel {

// The link for an autolink whose "<" is at a and ">" at b; bytes are what
// lies between them.
static orvel_node *new_autolink(inline_scan_state *state, int32_t a, int32_t b, const unsigned char *bytes,
                                int32_t length, bool is_email) {
  orvel_slice inner = orvel_slice_make(bytes, length);
  orvel_slice_trim(&inner);
  orvel_node *link = new_inline_node(state, ORVEL_NODE_LINK, nullptr, 0);
  orvel_strbuf url;
  orvel_strbuf_setup(state->allocator, &url, 0);
  if (is_email) orvel_strbuf_append_cstr(&url, "mailto:");
  append_unescaped(&url, inner.bytes, inner.length);
  link->as.link.url = orvel_strbuf_take(&url);
  place_inline(state, link, a, b);

  orvel_strbuf label;
  orvel_strbuf_setup(state->allocator, &label, 0);
  orvel_node *child;
  if (unescape_references(&label, inner.bytes, inner.length)) {
    child = new_text_inline_taking(state, a + 1, b - 1, &label);
  } else {
    child = new_text_inline(state, a + 1, b - 1, inner.bytes, inner.length);
  }
  link_last_child(link, child);
  return link;
}

// True when the bytes at pos spell terminator within the text.
static bool terminator_at(const inline_scan_state *state, int32_t pos, const char *terminator) {
  int32_t n = (int32_t)strlen(terminator);
  return pos + n <= state->text.length && memcmp(state->text.bytes + pos, terminator, (size_t)n) == 0;
}

// Length from p (the byte after "<") of a CDATA section, declaration or
// processing instruction whose opening ends at body_start: the body measures
// from there and must be followed by terminator. The recognizers measure the
// body and leave the terminator to us. A body not followed by its terminator
// ran into the end of the text, so no later construct of that kind can end
// either. The kind is then not tried again in this text, so that each of the three
// is scanned to its stopping point at most once. An empty body counts only
// where the construct allows one.
static int32_t match_terminated_html(inline_scan_state *state, int32_t p, int32_t body_start, orvel_recognizer body,
                                     const char *terminator, uint32_t skip_flag, bool empty_body_ok) {
  if (state->html_skip_flags & skip_flag) return 0;
  int32_t n = match_at(body, &state->text, body_start);
  state->work_steps += n;
  if (n == 0 && !empty_body_ok) return 0;
  if (!terminator_at(state, body_start + n, terminator)) {
    state->html_skip_flags |= skip_flag;
    return 0;
  }
  return body_start - p + n + (int32_t)strlen(terminator);
}

// Length from p (the byte after "<") of the raw HTML starting there, or 0.
static int32_t match_raw_html(inline_scan_state *state, int32_t p) {
  const orvel_slice *text = &state->text;
  if (p + 2 > text->length) return 0;
  unsigned char b = text->bytes[p];
  unsigned char next = text->bytes[p + 1];
  if (b == '!' && next == '-') {
    int32_t n = match_at(match_comment_rest, text, p + 2);
    return n > 0 ? n + 2 : 0;
  }
  if (b == '!' && next == '[') {
    return match_terminated_html(state, p, p + 2, match_cdata_rest, "]]>", HTML_SKIP_CDATA, false);
  }
  if (b == '!') {
    return match_terminated_html(state, p, p + 1, match_declaration_rest, ">", HTML_SKIP_DECLARATION, false);
  }
  if (b == '?') {
    return match_terminated_html(state, p, p + 1, match_instruction_rest, "?>", HTML_SKIP_INSTRUCTION, true);
  }
  return match_at(match_element_tag, text, p);
}

orvel_node *on_angle_bracket(inline_scan_state *state, int options) {
  const unsigned char *text = state->text.bytes;
  int32_t a = state->cursor_pos;
  int32_t p = a + 1;
  state->cursor_pos = p;

  int32_t n = match_at(match_uri_autolink, &state->text, p);
  bool is_email = false;
  if (n == 0) {
    n = match_at(match_email_autolink, &state->text, p);
    is_email = n > 0;
  }
  if (n > 0) {
    state->cursor_pos = p + n;
    return new_autolink(state, a, p + n - 1, text + p, n - 1, is_email);
  }

  n = match_raw_html(state, p);
  if (n > 0) {
    state->cursor_pos = p + n;
    orvel_node *html = new_inline_node(state, ORVEL_NODE_HTML_INLINE, text + a, n + 1);
    place_inline(state, html, a, p + n - 1);
    account_embedded_line_feeds(state, html, n, 1, options);
    return html;
  }
  return append_plain_text(state, a, a, text + a, 1);
}

}  // namespace orvel
