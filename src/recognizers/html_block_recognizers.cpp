// SPDX-License-Identifier: MIT
// Start and end conditions of HTML blocks.
#include <stdlib.h>
#include <string.h>

#include "recognizers/byte_classes.h"
#include "recognizers/recognizers.h"

namespace orvel {

namespace {

// Sorted, so that a name can be found with bsearch.
const char *const block_names[] = {
    "address", "article",  "aside",    "base",     "basefont", "blockquote", "body",     "caption",
    "center",  "col",      "colgroup", "dd",       "details",  "dialog",     "dir",      "div",
    "dl",      "dt",       "fieldset", "figcaption", "figure", "footer",     "form",     "frame",
    "frameset", "h1",      "h2",       "h3",       "h4",       "h5",         "h6",       "head",
    "header",  "hr",       "html",     "iframe",   "legend",   "li",         "link",     "main",
    "menu",    "menuitem", "nav",      "noframes", "ol",       "optgroup",   "option",   "p",
    "param",   "section",  "source",   "summary",  "table",    "tbody",      "td",       "tfoot",
    "th",      "thead",    "title",    "tr",       "track",    "ul",
};
const int32_t block_name_count = sizeof block_names / sizeof block_names[0];
const int32_t longest_block_name = 10;  // "blockquote", "figcaption"

int compare_name(const void *key, const void *entry) {
  return strcmp(static_cast<const char *>(key), *static_cast<const char *const *>(entry));
}

bool is_block_name(const char *lower_name) {
  return bsearch(lower_name, block_names, block_name_count, sizeof block_names[0], compare_name) != nullptr;
}

bool is_raw_text_name(const char *lower_name) {
  return strcmp(lower_name, "pre") == 0 || strcmp(lower_name, "script") == 0 || strcmp(lower_name, "style") == 0 ||
         strcmp(lower_name, "textarea") == 0;
}

}  // namespace

int32_t classify_html_block_start(const unsigned char *input) {
  if (input[0] != '<') return 0;
  const unsigned char *p = input + 1;
  if (p[0] == '?') return 3;
  if (p[0] == '!') {
    if (p[1] == '-') return p[2] == '-' ? 2 : 0;
    if (byte_in(p[1], RB_LETTER)) return 4;
    if (p[1] == '[' && starts_with_caseless(p + 2, "cdata[")) return 5;
    return 0;
  }
  bool closing = p[0] == '/';
  if (closing) p++;
  // Every listed name is letters and digits, a letter first.
  if (!byte_in(p[0], RB_LETTER)) return 0;
  char name[longest_block_name + 1];
  int32_t n = 0;
  while (byte_in(p[n], RB_ALNUM)) {
    if (n == longest_block_name) return 0;
    name[n] = (char)ascii_lower(p[n]);
    n++;
  }
  name[n] = 0;
  unsigned char after = p[n];
  bool ends_name = byte_in(after, RB_SPACE) || after == '>';
  if (!closing && ends_name && is_raw_text_name(name)) return 1;
  if ((ends_name || (after == '/' && p[n + 1] == '>')) && is_block_name(name)) return 6;
  return 0;
}

int32_t match_html_block_tag_line(const unsigned char *input) {
  if (input[0] != '<') return 0;
  int32_t tag = match_element_tag(input + 1);
  if (tag == 0) return 0;
  const unsigned char *p = input + 1 + tag;
  while (*p == ' ' || *p == '\t' || *p == '\f') p++;
  return (*p == '\n' || *p == '\r') ? 7 : 0;
}

namespace {

// Every end marker ends with ">", so the line is scanned for ">" and the
// bytes before it (already read, and bounded by the marker's length) decide.
// The scan runs to the first line feed or NUL, keeping the end of the last
// marker.
enum : unsigned char { SCAN_PLAIN = 0, SCAN_STOP = 1, SCAN_GT = 2 };

struct scan_table {
  unsigned char v[256];
};

constexpr scan_table make_scan_table() {
  scan_table t{};
  t.v[0] = SCAN_STOP;
  t.v[(unsigned char)'\n'] = SCAN_STOP;
  t.v[(unsigned char)'>'] = SCAN_GT;
  return t;
}

constexpr scan_table scan_class = make_scan_table();

// Whether the bytes before input[gt] (a ">") end with "</" and a raw text
// name, in any case.
bool raw_text_end_before(const unsigned char *input, int32_t gt) {
  struct closer {
    const char *text;
    int32_t length;
  };
  static const closer closers[] = {{"</pre", 5}, {"</script", 8}, {"</style", 7}, {"</textarea", 10}};
  if (gt < 5) return false;
  // Each name ends in "e", "t" or "a"; most ">" bytes are rejected here.
  unsigned char last = ascii_lower(input[gt - 1]);
  if (last != 'e' && last != 't' && last != 'a') return false;
  for (const closer &c : closers)
    if (gt >= c.length && starts_with_caseless(input + gt - c.length, c.text)) return true;
  return false;
}

bool ends_marker(const unsigned char *input, int32_t gt, int kind) {
  switch (kind) {
    case 1:
      return raw_text_end_before(input, gt);
    case 2:
      return gt >= 2 && input[gt - 1] == '-' && input[gt - 2] == '-';
    case 3:
      return gt >= 1 && input[gt - 1] == '?';
    case 4:
      return true;
    default:
      return gt >= 2 && input[gt - 1] == ']' && input[gt - 2] == ']';
  }
}

inline int32_t find_html_block_end(const unsigned char *input, int kind) {
  int32_t last = 0;
  int32_t i = 0;
  for (;;) {
    unsigned char k;
    while ((k = scan_class.v[input[i]]) == SCAN_PLAIN) i++;
    if (k != SCAN_GT) return last;
    if (ends_marker(input, i, kind)) last = i + 1;
    i++;
  }
}

}  // namespace

int32_t find_html_block_end_1(const unsigned char *input) { return find_html_block_end(input, 1); }
int32_t find_html_block_end_2(const unsigned char *input) { return find_html_block_end(input, 2); }
int32_t find_html_block_end_3(const unsigned char *input) { return find_html_block_end(input, 3); }
int32_t find_html_block_end_4(const unsigned char *input) { return find_html_block_end(input, 4); }
int32_t find_html_block_end_5(const unsigned char *input) { return find_html_block_end(input, 5); }

const orvel_recognizer html_block_end_table[5] = {
    find_html_block_end_1, find_html_block_end_2, find_html_block_end_3,
    find_html_block_end_4, find_html_block_end_5,
};

}  // namespace orvel
