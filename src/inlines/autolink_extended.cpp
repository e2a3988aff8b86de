// SPDX-License-Identifier: MIT
// Extended autolinks: bare www., http(s):// and e-mail addresses in text
// become links. Runs over a block's text nodes once its inline parsing is
// complete, so code spans, raw HTML and link texts are left alone.
#include <string.h>

#include "core/ascii.h"
#include "inlines/inline_scan.h"
#include "tree/iter.h"

namespace orvel {

namespace {

bool is_domain_byte(unsigned char c) { return ascii_is_letter(c) || ascii_is_digit(c) || c == '_' || c == '-' || c >= 0x80; }

bool is_local_part_byte(unsigned char c) {
  return ascii_is_letter(c) || ascii_is_digit(c) || c == '.' || c == '-' || c == '_' || c == '+';
}

// End of the domain that starts at pos: segments of letters, digits, "_"
// and "-" separated by single dots, no "_" in the last two segments. -1
// when there is none.
int32_t scan_domain(const unsigned char *s, int32_t pos, int32_t length) {
  int32_t end = pos;
  bool underscore_last = false;
  bool underscore_before_last = false;
  bool segment_has_underscore = false;
  int32_t i = pos;
  while (i < length) {
    unsigned char c = s[i];
    if (is_domain_byte(c)) {
      segment_has_underscore |= c == '_';
      i++;
      end = i;
    } else if (c == '.' && i > pos && s[i - 1] != '.' && i + 1 < length && is_domain_byte(s[i + 1])) {
      underscore_before_last = underscore_last;
      underscore_last = segment_has_underscore;
      segment_has_underscore = false;
      i++;
    } else {
      break;
    }
  }
  underscore_before_last = underscore_last;
  underscore_last = segment_has_underscore;
  if (end == pos || underscore_last || underscore_before_last) return -1;
  return end;
}

// Where a link whose domain ends at domain_end stops: the run of bytes up
// to whitespace or "<", less trailing punctuation, unbalanced ")" and
// entity-like "&name;".
int32_t link_end(const unsigned char *s, int32_t start, int32_t domain_end, int32_t length) {
  int32_t end = domain_end;
  int32_t opens = 0, closes = 0;
  for (int32_t i = start; i < domain_end; i++) {
    opens += s[i] == '(';
    closes += s[i] == ')';
  }
  while (end < length && !ascii_is_space(static_cast<char>(s[end])) && s[end] != '<') {
    opens += s[end] == '(';
    closes += s[end] == ')';
    end++;
  }
  while (end > domain_end) {
    unsigned char c = s[end - 1];
    if (strchr("?!.,:*_~", c) != nullptr) {
      end--;
    } else if (c == ')' && closes > opens) {
      closes--;
      end--;
    } else if (c == ';') {
      int32_t i = end - 2;
      while (i >= domain_end && (ascii_is_letter(s[i]) || ascii_is_digit(s[i]))) i--;
      if (i < domain_end || s[i] != '&' || i == end - 2) break;
      end = i;
    } else {
      break;
    }
  }
  return end;
}

struct autolink_match {
  int32_t start;
  int32_t end;
  const char *scheme;  // prefixed to the text to make the URL
};

// A link starting at i (at "w" or "h"), or one ending an e-mail address
// whose "@" is at i; local parts never reach back before floor.
bool match_bare_url(const unsigned char *s, int32_t i, int32_t length, int32_t floor, autolink_match *found) {
  unsigned char c = s[i];
  if (c == 'w' && length - i > 4 && memcmp(s + i, "www.", 4) == 0) {
    int32_t domain = scan_domain(s, i, length);
    if (domain < 0 || domain <= i + 4) return false;
    *found = {i, link_end(s, i, domain, length), "http://"};
    return true;
  }
  if (c == 'h' && length - i > 7 && memcmp(s + i, "http", 4) == 0) {
    int32_t after = i + 4 + (s[i + 4] == 's');
    if (length - after < 4 || memcmp(s + after, "://", 3) != 0) return false;
    int32_t domain = scan_domain(s, after + 3, length);
    if (domain < 0) return false;
    *found = {i, link_end(s, i, domain, length), ""};
    return true;
  }
  if (c == '@') {
    int32_t start = i;
    while (start > floor && is_local_part_byte(s[start - 1])) start--;
    if (start == i) return false;
    int32_t end = i + 1;
    bool dot = false;
    while (end < length && (ascii_is_letter(s[end]) || ascii_is_digit(s[end]) || s[end] == '-' || s[end] == '_' ||
                            s[end] == '.')) {
      end++;
    }
    while (end > i + 1 && s[end - 1] == '.') end--;
    for (int32_t k = i + 1; k < end; k++) dot |= s[k] == '.';
    if (!dot || s[end - 1] == '-' || s[end - 1] == '_') return false;
    *found = {start, end, "mailto:"};
    return true;
  }
  return false;
}

// Bytes after which a link may start, and "@", which ends the local part
// of an e-mail address: the scan below stops only at these.
struct scan_table {
  bool stops[256];
  bool boundary[256];
  constexpr scan_table() : stops{}, boundary{} {
    for (const char *p = " \t\n\v\f\r*_~("; *p != 0; p++) boundary[static_cast<unsigned char>(*p)] = true;
    for (int c = 0; c < 256; c++) stops[c] = boundary[c];
    stops[static_cast<unsigned char>('@')] = true;
  }
};
constexpr scan_table scan_bytes{};

// Whether a link may start at offset at of text node: at the start of a
// line, after whitespace, or after "*", "_", "~" or "(".
bool may_start_at(const orvel_node *text, int32_t at) {
  if (at > 0) return scan_bytes.boundary[text->literal[at - 1]];
  const orvel_node *previous = text->previous;
  if (previous == nullptr) return true;  // block start, or just inside emphasis
  switch (previous->type) {
    case ORVEL_NODE_SOFTBREAK:
    case ORVEL_NODE_LINEBREAK:
    case ORVEL_NODE_EMPH:
    case ORVEL_NODE_STRONG:
    case ORVEL_NODE_STRIKETHROUGH:
      return true;
    default:
      return false;
  }
}

orvel_node *piece_of(inline_scan_state *state, const orvel_node *text, int32_t a, int32_t b) {
  orvel_node *piece = new_inline_node(state, ORVEL_NODE_TEXT, text->literal + a, b - a);
  piece->start_line = piece->end_line = text->start_line;
  piece->start_column = text->start_column + a;
  piece->end_column = text->start_column + b - 1;
  return piece;
}

// Splits one text node around the links in it; returns the last node that
// took its place.
orvel_node *link_text_node(inline_scan_state *state, orvel_node *text) {
  const unsigned char *s = text->literal;
  int32_t length = text->literal_length;
  int32_t copied = 0;
  orvel_node *last = text;
  // Candidates: "w" or "h" at the start or after a boundary byte, and "@".
  for (int32_t i = -1; i < length; i++) {
    int32_t at = i;
    if (i >= 0) {
      while (i < length && !scan_bytes.stops[s[i]]) i++;
      if (i >= length) break;
      at = s[i] == '@' ? i : i + 1;
    } else {
      at = 0;
    }
    if (at >= length || (s[at] != 'w' && s[at] != 'h' && s[at] != '@')) continue;
    autolink_match m;
    if (!match_bare_url(s, at, length, copied, &m) || !may_start_at(text, m.start)) continue;
    if (m.start > copied) link_before(text, piece_of(state, text, copied, m.start));
    orvel_node *link = new_inline_node(state, ORVEL_NODE_LINK, nullptr, 0);
    orvel_strbuf url;
    orvel_strbuf_setup(state->allocator, &url, 0);
    orvel_strbuf_append_cstr(&url, m.scheme);
    orvel_strbuf_append(&url, s + m.start, m.end - m.start);
    link->as.link.url = orvel_strbuf_take(&url);
    orvel_node *label = piece_of(state, text, m.start, m.end);
    link->start_line = link->end_line = text->start_line;
    link->start_column = label->start_column;
    link->end_column = label->end_column;
    link_last_child(link, label);
    link_before(text, link);
    last = link;
    copied = m.end;
    i = m.end - 1;
    state->work_steps += m.end - m.start;
  }
  state->work_steps += length;
  if (copied == 0) return text;
  if (copied == length) {
    node_detach(text);
    recycle_inline_node(state, text);
    return last;
  }
  memmove(text->literal, text->literal + copied, static_cast<size_t>(length - copied));
  text->literal_length = length - copied;
  text->literal[text->literal_length] = 0;
  text->start_column += copied;
  return text;
}

}  // namespace

void link_bare_urls(inline_scan_state *state, orvel_node *block) {
  orvel_node *node = block->first_child;
  while (node != nullptr) {
    if (node->type == ORVEL_NODE_LINK || node->type == ORVEL_NODE_IMAGE) {
      node = next_skipping_children(node, block);
      continue;
    }
    if (node->type == ORVEL_NODE_TEXT) node = link_text_node(state, node);
    if (node->type != ORVEL_NODE_LINK && node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    node = next_skipping_children(node, block);
  }
}

}  // namespace orvel
