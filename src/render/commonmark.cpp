// SPDX-License-Identifier: MIT
// The CommonMark writer: per-node output on top of the text renderer, which
// owns line prefixes, blank lines and wrapping. What it writes parses back
// to the same tree: markers, delimiters and escapes are chosen so that no
// block, link, image or raw HTML appears that the tree did not have.
#include "render/commonmark.h"
#include "render/commonmark_emphasis.h"

#include <stdio.h>
#include <string.h>

#include "core/memory.h"
#include "core/strbuf.h"
#include "core/utf8.h"
#include "inlines/inline_scan.h"
#include "inlines/references.h"
#include "recognizers/recognizers.h"
#include "tree/iter.h"
#include "tree/node.h"

namespace orvel {

namespace {

// Marker of an open list item: its number (ordered lists), the width of
// the prefix it added, the spaces written before the marker, whether its
// first line may hold only the marker (see starts_blank), and whether the
// list that begins it starts on that line instead, where it may not.
struct item_frame {
  const orvel_node *item;
  int64_t number;
  int32_t width;
  int32_t indent;
  bool blank_first_line;
  bool list_on_marker_line;
};

// What the writer remembers during one render, so that every event costs
// constant time however long the lists or deep the inlines.
struct commonmark_state {
  orvel_mem_allocator *allocator;
  item_frame *items;  // open items, innermost last
  int32_t item_count;
  int32_t item_capacity;
  // Delimiter bytes of the open emphasis and strong nodes, innermost last.
  char *delimiters;
  int32_t delimiter_count;
  int32_t delimiter_capacity;
  // Delimiter bytes and references for the current block's emphasis.
  emphasis_plan *emphasis;
  // The block (or inline subtree) that the plan is for.
  const orvel_node *planned;
  // The node being written.
  orvel_node *root;
  // The item that was left last, with its number and content column (past
  // the list's margin): the
  // previous sibling of the next item entered, or the last item of the
  // list left last.
  orvel_node *closed_item;
  int64_t closed_number;
  int32_t closed_item_width;
  // The list that was left last and the marker byte it was written with.
  orvel_node *closed_list;
  char closed_list_marker;
  // Marker byte (bullet, or "." / ")") of each open list, innermost last.
  char *list_markers;
  int32_t list_count;
  int32_t list_capacity;
  // The open link that begins its paragraph or heading and may read as a
  // definition's label (see may_read_as_definition); NULL when none is open.
  const orvel_node *label_like_link;
  // In such a link, a literal "[" and the "]" that pairs with it, written
  // unescaped, a byte between them written escaped that otherwise is not,
  // and a "(" right after the "]" written as a reference (see
  // find_bare_brackets); NULL when none.
  const unsigned char *bare_open;
  const unsigned char *bare_escaped;
  const unsigned char *bare_close;
  const unsigned char *bare_paren;
  // The code span written with a fence longer than a label may be, so that
  // the label-like link cannot begin a definition (see choose_label_guard).
  const orvel_node *long_fence_span;
  // Links being written in brackets, around the node being written: no
  // other link may stand in their text.
  int32_t open_links;
  // Containing block of the inline nodes of the current block, once found.
  orvel_node *inline_block;
  bool inline_block_known;
  // Some inline of the current paragraph or heading has been written: a new
  // line now continues the block.
  bool block_continues;
  // The current heading is written in setext form.
  bool setext_heading;
  // The last block written is an HTML block left open, and nothing has been
  // entered since.
  bool open_html_block;
  // The line so far holds only a paragraph's first inline, raw HTML: a
  // line holding nothing else would read as an HTML block.
  bool line_is_lone_tag;
};

const char mailto_prefix[] = "mailto:";
const int32_t mailto_length = 7;

bool is_item_of_tight_list(const orvel_node *node) {
  return node->type == ORVEL_NODE_ITEM && node->parent && node->parent->type == ORVEL_NODE_LIST &&
         node->parent->as.list.list_tight;
}

orvel_node *nearest_block(orvel_node *node) {
  while (node && !node_is_block(node)) node = node->parent;
  return node;
}

orvel_node *containing_block(commonmark_state *state, orvel_node *node) {
  if (node_is_block(node)) {
    state->inline_block_known = false;
    return node;
  }
  // Inlines never contain blocks, so every inline of one block shares it.
  if (!state->inline_block_known) {
    state->inline_block = nearest_block(node);
    state->inline_block_known = true;
  }
  return state->inline_block;
}

bool block_is_in_tight_item(const orvel_node *block) {
  if (!block) return false;
  return is_item_of_tight_list(block) || (block->parent && is_item_of_tight_list(block->parent));
}

// Whether a blank line between two blocks of item may be written: it
// makes item's list loose, which shows (as paragraphs) only where an item
// of the list holds a paragraph directly. An unused definition followed by
// a blank line is such a block.
bool blank_line_allowed_in(const orvel_node *item) {
  if (!is_item_of_tight_list(item)) return true;
  for (const orvel_node *sibling = item->parent->first_child; sibling; sibling = sibling->next) {
    for (const orvel_node *child = sibling->first_child; child; child = child->next) {
      if (child->type == ORVEL_NODE_PARAGRAPH) return false;
    }
  }
  return true;
}

bool needs_loose_stand_in(const orvel_node *item);
bool continued_by_paragraph_text(const orvel_node *list);
bool written_to_interrupt(const orvel_node *block);
bool heading_has_line_break(const orvel_node *heading);

// Whether item opens a list right after a paragraph in an item of a tight
// list, with no blank line between: its first line must hold more than its
// marker, or the list would not interrupt the paragraph. The paragraph may
// be the unused definition that ends the list before (needs_loose_stand_in).
bool interrupts_paragraph(const orvel_node *item) {
  const orvel_node *list = item->parent;
  if (item->previous || !list || !list->previous || !block_is_in_tight_item(list)) return false;
  const orvel_node *before = list->previous;
  return before->type == ORVEL_NODE_PARAGRAPH ||
         (before->type == ORVEL_NODE_LIST && before->last_child && needs_loose_stand_in(before->last_child) &&
          !continued_by_paragraph_text(before));
}

template <typename T>
void push(commonmark_state *state, T **array, int32_t *count, int32_t *capacity, T value) {
  reserve_array(state->allocator, array, capacity, *count + 1);
  (*array)[(*count)++] = value;
}

// Number of an ordered item: the list's start plus the items before it.
int64_t item_number(commonmark_state *state, orvel_node *item) {
  int64_t start = orvel_node_get_list_start(item->parent);
  if (!item->previous) return start;
  // The previous item was left just before this one is entered.
  if (state->closed_item == item->previous) return state->closed_number + 1;
  int64_t before = 0;
  for (orvel_node *sibling = item->previous; sibling; sibling = sibling->previous) before++;
  return start + before;
}

// Marker byte of a list: its own bullet or delimiter, unless the list just
// before it used the same one, which would join the two lists into one.
char list_marker(commonmark_state *state, const orvel_node *list) {
  bool ordered = list->as.list.list_type == ORVEL_LIST_ORDERED;
  char marker;
  if (ordered) {
    marker = list->as.list.list_delim == ORVEL_DELIM_PAREN ? ')' : '.';
  } else {
    char bullet = static_cast<char>(list->as.list.bullet_byte);
    marker = bullet == '*' || bullet == '+' ? bullet : '-';
  }
  bool after_same = list->previous && list->previous == state->closed_list && state->closed_list_marker == marker;
  // Bullets of empty items on one line ("- - -") would make a thematic break.
  bool on_same_line = !ordered && list->parent && list->parent->type == ORVEL_NODE_ITEM &&
                      list->parent->first_child == list && state->list_count > 0 &&
                      state->list_markers[state->list_count - 1] == marker;
  if (!after_same && !on_same_line) return marker;
  if (ordered) return marker == '.' ? ')' : '.';
  return marker == '-' ? '*' : '-';
}

// Columns taken by the leading spaces and tabs of an HTML block's first
// line written from column (a tab runs to the next multiple of four).
int32_t html_block_indent(const orvel_node *block, int32_t column) {
  int32_t at = column;
  for (const unsigned char *p = block->literal; p && (*p == ' ' || *p == '\t') && at - column < 4; p++) {
    at = *p == '\t' ? at + 4 - at % 4 : at + 1;
  }
  return at - column;
}

// The indentation of the HTML block right after the list of item, when
// item is the list's last and the list lies in an item, written from
// column: the block keeps its leading spaces and tabs, and an item whose
// content column they reach would take it in. (Inside an item no blank
// line may separate them if the list is tight; elsewhere a definition line
// does, see html_block_reaches_item.)
int32_t indent_of_html_after(const orvel_node *item, int32_t column) {
  const orvel_node *list = item->parent;
  if (item->next || !list || !list->parent || list->parent->type != ORVEL_NODE_ITEM || !list->next ||
      list->next->type != ORVEL_NODE_HTML_BLOCK) {
    return 0;
  }
  return html_block_indent(list->next, column);
}

bool starts_indented(const orvel_node *block) {
  return block->literal && (block->literal[0] == ' ' || block->literal[0] == '\t');
}

// The frame of the innermost open item where item is the first item of the
// list that begins it, null otherwise.
const item_frame *opening_frame(const commonmark_state *state, const orvel_node *item) {
  const orvel_node *list = item->parent;
  if (item->previous || !list || list->previous || state->item_count == 0) return nullptr;
  const item_frame *frame = &state->items[state->item_count - 1];
  return frame->item == list->parent ? frame : nullptr;
}

// Whether item's first line may hold only its marker: it is empty, begins
// with an indented HTML block (which starts on the next line), or begins
// with a list whose first item is such, whose marker may move to a line of
// its own. Its content column is then one past its marker, whatever spaces
// follow that, so its marker moves right where the content must. The first
// item of a list that begins the innermost open item shares its answer, so
// a chain of such items is walked once.
bool starts_blank(const commonmark_state *state, const orvel_node *item) {
  if (const item_frame *frame = opening_frame(state, item)) {
    // Also where that item's list starts on its marker's line instead.
    return frame->blank_first_line || frame->list_on_marker_line;
  }
  for (;;) {
    const orvel_node *first = item->first_child;
    if (!first) return true;
    if (first->type == ORVEL_NODE_HTML_BLOCK) return starts_indented(first);
    if (first->type != ORVEL_NODE_LIST || !first->first_child) return false;
    item = first->first_child;
  }
}

// Whether every HTML block of item keeps its leading tabs below four
// columns at the content column given.
bool html_children_fit(const orvel_node *item, int32_t content_column) {
  for (const orvel_node *child = item->first_child; child; child = child->next) {
    if (child->type == ORVEL_NODE_HTML_BLOCK && html_block_indent(child, content_column) >= 4) return false;
  }
  return true;
}

// Whether item is the first of a list right after the list left last.
bool follows_closed_list(const commonmark_state *state, const orvel_node *item) {
  const orvel_node *list = item->parent;
  return !item->previous && list && state->closed_list && list->previous == state->closed_list;
}

bool is_outside_items(const orvel_node *block) { return block->parent && block->parent->type != ORVEL_NODE_ITEM; }

// How far the marker of item may move right: short of the content column
// of the item before it, or of the last item of the list just before its
// list, which would take the marker in.
int32_t marker_indent_limit(const commonmark_state *state, const orvel_node *item) {
  const orvel_node *before = item->previous;
  if (follows_closed_list(state, item)) {
    // Outside items, an unused definition between the lists ends the one
    // before (see separates_from_list_before).
    if (is_outside_items(item->parent)) return 4;
    before = state->closed_list->last_child;
  }
  if (before && before == state->closed_item) return state->closed_item_width < 4 ? state->closed_item_width : 4;
  return 4;
}

// Whether item opens a list right after another, outside any item, and
// its marker moves as far as the content of that list's last item, which
// would take it in: an unused definition, with blank lines around it, ends
// that list first (it makes no list loose there).
bool separates_from_list_before(const commonmark_state *state, const orvel_node *item, int32_t indent) {
  return indent > 0 && follows_closed_list(state, item) && is_outside_items(item->parent) &&
         state->closed_item == state->closed_list->last_child && indent >= state->closed_item_width;
}

// The spaces an item that starts blank wants before its marker, at least
// at_least: its content column is its marker's width past where the marker
// starts, whatever spaces follow, so the marker itself moves right (on a
// line of its own) until the block after its list no longer reaches its
// content and the tabs of the blocks inside fit. 4 where no shift helps.
int32_t wanted_blank_indent(const orvel_node *item, int32_t column, int32_t width, int32_t at_least) {
  int32_t indent = indent_of_html_after(item, column) - width + 1;
  if (indent < at_least) indent = at_least;
  if (indent < 0) indent = 0;
  while (indent < 4 && !html_children_fit(item, column + indent + width)) indent++;
  return indent;
}

// The item written after item at the same column: its next sibling, or
// the first item of a list right after its own inside the same container.
// A top-level list after may not be parsed yet when the document is
// streamed, so none is looked at.
const orvel_node *following_item(const orvel_node *item) {
  const orvel_node *list = item->parent;
  if (item->next || !list || !list->next || list->next->type != ORVEL_NODE_LIST || !list->parent ||
      list->parent->type == ORVEL_NODE_DOCUMENT) {
    return item->next;
  }
  return list->next->first_child;
}

// The need of the first of count items that start blank, each raised so
// that the marker of the next stays out of its content, where the item
// after the last needs tail.
int32_t chained_need(const orvel_node *const *items, int32_t count, int32_t column, int32_t width, int32_t tail) {
  int32_t need = tail;
  for (int32_t k = count - 1; k >= 0; k--) {
    need = wanted_blank_indent(items[k], column, width, need - width + 1);
    if (need > 3) need = 0;
  }
  return need;
}

// The spaces the item after item wants before its marker, raised so that
// the markers of the items after it stay out of its content in turn; the
// content of item must lie past them. A need mostly fades by a column or
// more per item, but where tabs of raw HTML fit at some columns only, it
// may come back from further on: the items are looked at until the need
// no longer depends on those after them (at most 32). An item that no
// shift helps writes its marker at the margin.
int32_t next_item_indent(const commonmark_state *state, const orvel_node *item, int32_t column, int32_t width) {
  const int32_t most = 32;
  const orvel_node *items[most];
  int32_t count = 0;
  const orvel_node *next = following_item(item);
  for (int32_t window = 4;; window = window * 2 < most ? window * 2 : most) {
    for (; next && count < window && starts_blank(state, next); next = following_item(next)) items[count++] = next;
    int32_t need = chained_need(items, count, column, width, 0);
    // The items ended, or looking further is no use.
    if (count < window || count == most) return need;
    bool settled = true;
    for (int32_t tail = 1; tail <= 3 && settled; tail++) {
      settled = chained_need(items, count, column, width, tail) == need;
    }
    if (settled) return need;
  }
}

// The spaces before the marker of an item that starts blank (see
// wanted_blank_indent), at least at_least; -1 where that takes four spaces
// or reaches the content of the item before.
int32_t blank_item_indent(const commonmark_state *state, const orvel_node *item, int32_t column, int32_t width,
                          int32_t at_least) {
  int32_t indent = wanted_blank_indent(item, column, width, at_least);
  if (indent == 0) return 0;
  return indent < 4 && indent < marker_indent_limit(state, item) ? indent : -1;
}

// The columns from an empty item's marker to its content: its marker and
// one space.
int32_t empty_item_width(const orvel_node *item) {
  if (orvel_node_get_list_type(item->parent) != ORVEL_LIST_ORDERED) return 2;
  char digits[16];
  int64_t start = orvel_node_get_list_start(item->parent);
  return snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(start > 999999999 ? 999999999 : start)) + 2;
}

// The width of item's marker and the spaces after it when its content
// starts on the marker's line, from width (one space) and at least
// min_width: an HTML block of the item keeps its leading tabs, which would
// reach four columns (and make code) where its column is a multiple of
// four away from the one it was read at, and the HTML block after its list
// must not reach its content. Up to three more spaces move the content
// column past that.
//
// beside: the first item of the list that begins item on its marker's
// line where the item may not start blank. That item starts blank itself
// (its content begins on the next line), so its content column is its
// marker's width past where the spaces put its marker.
int32_t content_width(const orvel_node *item, int32_t column, int32_t width, int32_t min_width,
                      const orvel_node *beside) {
  int32_t least = indent_of_html_after(item, column) + 1;
  if (least < min_width) least = min_width;
  if (least < width) least = width;
  if (least > width + 3) least = width + 3;
  // An empty item that begins item's content is written at its column, and
  // the HTML block after its list must not reach that item's content.
  const orvel_node *first = item->first_child;
  const orvel_node *empty = first && first->type == ORVEL_NODE_LIST ? first->first_child : nullptr;
  if (empty && empty->first_child) empty = nullptr;
  for (int32_t padded = least; padded <= width + 3; padded++) {
    if (!html_children_fit(item, column + padded)) continue;
    if (empty && indent_of_html_after(empty, column + padded) >= empty_item_width(empty)) continue;
    if (beside && !html_children_fit(beside, column + padded + empty_item_width(beside))) continue;
    return padded;
  }
  return least;
}

// Formats the marker of item into scratch, followed by one space, and
// returns its width.
int32_t format_item_marker(commonmark_state *state, orvel_node *item, char (&scratch)[24], int64_t *number) {
  *number = 0;
  char marker = state->list_count > 0 ? state->list_markers[state->list_count - 1] : '-';
  if (orvel_node_get_list_type(item->parent) != ORVEL_LIST_ORDERED) {
    scratch[0] = marker;
    scratch[1] = ' ';
    scratch[2] = 0;
    return 2;
  }
  *number = item_number(state, item);
  // A marker has at most nine digits; past that, repeat the largest one,
  // as only the first item's number is read back anyway.
  // Numbers are never negative (list starts are not).
  unsigned shown = static_cast<unsigned>(*number > 999999999 ? 999999999 : *number);
  return snprintf(scratch, sizeof scratch, "%u%c ", shown, marker);
}

// An unset string writes "", which still flushes pending line ends.
void write_raw_text(orvel_renderer *renderer, const unsigned char *text) {
  write_text(renderer, text_or_empty(text), false, ESCAPE_RAW);
}

// Writes count copies of byte as raw text, in pieces.
void write_repeated(orvel_renderer *renderer, char byte, int32_t count) {
  char piece[33];
  while (count > 0) {
    int32_t n = count < 32 ? count : 32;
    memset(piece, byte, static_cast<size_t>(n));
    piece[n] = 0;
    write_raw_text(renderer, piece);
    count -= n;
  }
}

int32_t longest_run(const unsigned char *text, int32_t length, unsigned char byte) {
  int32_t longest = 0;
  int32_t run = 0;
  for (int32_t i = 0; i < length; i++) {
    run = text[i] == byte ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

// The parser trims the info string: a space at either end is written as a
// reference (other whitespace, a control character, is one anyway).
void write_info_string(orvel_renderer *renderer, const unsigned char *info) {
  int32_t start = 0;
  int32_t end = static_cast<int32_t>(strlen(reinterpret_cast<const char *>(info)));
  if (info[start] == ' ') {
    write_raw_text(renderer, "&#32;");
    start++;
  }
  bool space_at_end = end > start && info[end - 1] == ' ';
  if (space_at_end) end--;
  write_text(renderer, info + start, end - start, false, ESCAPE_TITLE);
  if (space_at_end) write_raw_text(renderer, "&#32;");
}

void render_code_block(orvel_renderer *renderer, orvel_node *node) {
  orvel_node *parent = node->parent;
  bool first_after_marker = parent && parent->first_child == node &&
                            (parent->type == ORVEL_NODE_ITEM || parent->type == ORVEL_NODE_FOOTNOTE_DEFINITION);
  if (!first_after_marker) request_blank_line(renderer);
  const unsigned char *info = text_or_empty(node->as.code_block.fence_info);
  // Backquotes unless the info string holds one or the code holds longer
  // runs of them than of tildes: the shorter fence is the easier to read.
  int32_t backquotes = longest_run(node->literal, node->literal_length, '`');
  int32_t tildes = longest_run(node->literal, node->literal_length, '~');
  bool tilde_fence = strchr(reinterpret_cast<const char *>(info), '`') || tildes < backquotes;
  char fence_byte = tilde_fence ? '~' : '`';
  int32_t run = tilde_fence ? tildes : backquotes;
  int32_t fence_length = run + 1 > 3 ? run + 1 : 3;
  write_repeated(renderer, fence_byte, fence_length);
  if (info[0]) {
    write_raw_text(renderer, " ");
    write_info_string(renderer, info);
  }
  request_newline(renderer);
  write_raw_text(renderer, node->literal);
  request_newline(renderer);
  write_repeated(renderer, fence_byte, fence_length);
  request_blank_line(renderer);
}

// Smallest backquote count n, from shortest on, such that the literal holds
// no run of exactly n backquotes. A literal with k runs has an answer of at
// most shortest + k, so only runs up to that length are marked.
int32_t code_span_fence_length(orvel_mem_allocator *allocator, const unsigned char *text, int32_t length,
                               int32_t shortest) {
  int32_t runs = 0;
  for (int32_t i = 0; i < length; i++) {
    if (text[i] == '`' && (i + 1 == length || text[i + 1] != '`')) runs++;
  }
  if (runs == 0) return shortest;
  // One of the runs + 1 lengths from shortest on is free.
  bool *seen = static_cast<bool *>(allocator->zeroed_alloc(static_cast<size_t>(runs) + 1, sizeof(bool)));
  int32_t run = 0;
  for (int32_t i = 0; i <= length; i++) {
    if (i < length && text[i] == '`') {
      run++;
      continue;
    }
    if (run >= shortest && run - shortest <= runs) seen[run - shortest] = true;
    run = 0;
  }
  int32_t n = 0;
  while (seen[n]) n++;
  allocator->release(seen);
  return shortest + n;
}

// The kind (1 to 7) of the HTML block whose literal this is, from its first
// line past the indentation; 0 for none.
int32_t html_block_kind(const unsigned char *literal) {
  while (*literal == ' ' || *literal == '\t') literal++;
  return classify_html_block_start(literal);
}

// Whether an HTML block of kinds 1 to 5 lacks the end marker that would
// close it: its last line holds none.
bool html_block_is_open(const unsigned char *literal) {
  int32_t kind = html_block_kind(literal);
  if (kind < 1 || kind > 5) return false;
  const unsigned char *last_line = literal;
  for (const unsigned char *p = literal; *p; p++) {
    if (*p == '\n' && p[1] != 0) last_line = p + 1;
  }
  return html_block_end_table[kind - 1](last_line) == 0;
}

// Indents a continuation line so that no block start is seen on it: four
// columns past its containers' content. A lazy line carries no prefix and
// is measured from the margin; the items outside the first block quote
// still match it by their indentation, and what a block quote would match
// is not there, so those items' widths plus four columns suffice. Markup
// that cannot interrupt a paragraph needs only the four columns, wherever
// they are counted from.
void write_guard_indent(orvel_renderer *renderer, bool interrupts) {
  int32_t width = 4;
  if (renderer->lazy_lines && interrupts) {
    const orvel_strbuf *prefix = renderer->line_prefix;
    const void *quote = memchr(prefix->bytes, '>', static_cast<size_t>(prefix->length));
    width += quote ? static_cast<int32_t>(static_cast<const unsigned char *>(quote) - prefix->bytes) : prefix->length;
  }
  write_repeated(renderer, ' ', width);
}

// A link reference definition that nothing refers to (every "[" of text is
// escaped and links are written inline): it reads back as nothing, but as
// the first line of a paragraph it lets the next line continue that
// paragraph where the line alone would start an HTML block.
const char unused_definition[] = "[//]: #";

// Whether the first line of paragraph, as written, would start an HTML
// block: raw HTML that starts one of kinds 1 to 6, or that stands alone on
// the line.
bool starts_with_block_html(const orvel_node *paragraph) {
  const orvel_node *first = paragraph->first_child;
  // An email autolink may begin like a processing instruction or a
  // declaration ("<?a@b.c>", "<!x@b.c>").
  if (first && first->type == ORVEL_NODE_LINK && first->as.link.url &&
      strncmp(reinterpret_cast<const char *>(first->as.link.url), mailto_prefix, mailto_length) == 0 &&
      first->first_child && first->first_child->type == ORVEL_NODE_TEXT && first->first_child->literal &&
      (first->first_child->literal[0] == '?' || first->first_child->literal[0] == '!')) {
    return true;
  }
  if (!first || first->type != ORVEL_NODE_HTML_INLINE || !first->literal) return false;
  if (classify_html_block_start(first->literal) != 0) return true;
  bool one_line = memchr(first->literal, '\n', static_cast<size_t>(first->literal_length)) == nullptr;
  // Only whitespace may follow on its line (empty text writes nothing).
  const orvel_node *next = first->next;
  while (next && next->type == ORVEL_NODE_TEXT &&
         strspn(reinterpret_cast<const char *>(text_or_empty(next->literal)), " \t\v\f") ==
             static_cast<size_t>(next->literal_length)) {
    next = next->next;
  }
  return one_line && (!next || next->type == ORVEL_NODE_SOFTBREAK);
}

// The inline a paragraph or heading begins with, past empty text.
const orvel_node *first_inline(const orvel_node *block) {
  const orvel_node *first = block->first_child;
  while (first && first->type == ORVEL_NODE_TEXT && first->literal_length == 0) first = first->next;
  return first;
}

// The node after node in document order within root's subtree, children
// first; NULL past the subtree's end.
const orvel_node *next_in_subtree(const orvel_node *node, const orvel_node *root) {
  return node->first_child ? node->first_child : next_skipping_children(const_cast<orvel_node *>(node), root);
}

// Whether node writes a "]" that is not escaped: code, raw HTML or an
// autolink that holds one.
bool writes_bare_close_bracket(const orvel_node *node) {
  if ((node->type == ORVEL_NODE_CODE || node->type == ORVEL_NODE_HTML_INLINE) && node->literal &&
      memchr(node->literal, ']', static_cast<size_t>(node->literal_length))) {
    return true;
  }
  // Only an autolink can lie inside a link.
  return node->type == ORVEL_NODE_LINK && node->as.link.url &&
         strchr(reinterpret_cast<const char *>(node->as.link.url), ']');
}

// Whether a paragraph begins with a link whose text holds a "]" that is
// not escaped (in a code span, raw HTML or an autolink). Written as it is,
// the first line then starts with what reads as a definition's label and
// colon, and a line end anywhere after them could complete a link
// reference definition; such a paragraph is not wrapped, and the quotes
// of its text are escaped, so that a title in quotes begun after the colon
// ends nowhere before a line end.
bool starts_with_label_like_link(const orvel_node *paragraph) {
  const orvel_node *link = first_inline(paragraph);
  if (!link || link->type != ORVEL_NODE_LINK) return false;
  for (const orvel_node *node = link->first_child; node; node = next_in_subtree(node, link)) {
    if (writes_bare_close_bracket(node)) return true;
  }
  return false;
}

// Whether the text written from the output's byte from on, the start of a
// paragraph or setext heading, reads back as a link reference definition.
// Its later lines are read as the parser reads them, without the prefix
// and the indentation it strips.
bool reads_as_definition(const orvel_renderer *renderer, orvel_mem_allocator *allocator, int32_t from) {
  const unsigned char *bytes = renderer->output->bytes;
  const int32_t end = renderer->output->length;
  const orvel_strbuf *prefix = renderer->line_prefix;
  // What was written before the block's "[": line ends and the prefix.
  while (from < end && bytes[from] != '[') from++;
  orvel_strbuf text;
  orvel_strbuf_setup(allocator, &text, end - from);
  for (int32_t at = from; at < end;) {
    int32_t line_end = at;
    while (line_end < end && bytes[line_end] != '\n') line_end++;
    if (line_end < end) line_end++;
    orvel_strbuf_append(&text, bytes + at, line_end - at);
    at = line_end;
    if (prefix->length > 0 && end - at >= prefix->length &&
        memcmp(bytes + at, prefix->bytes, static_cast<size_t>(prefix->length)) == 0) {
      at += prefix->length;
    }
    while (at < end && (bytes[at] == ' ' || bytes[at] == '\t')) at++;
  }
  orvel_slice input = orvel_slice_make(text.bytes, text.length);
  orvel_slice label, destination, title;
  bool definition = match_reference_definition(&input, &label, &destination, &title) > 0;
  orvel_strbuf_release(&text);
  return definition;
}

// Writes the inlines of block, just entered, and returns whether they read
// back as a link reference definition; the output and the writer's state
// are then put back as they were, but for the block's emphasis plan, which
// is kept and read again from its start.
bool written_as_definition(orvel_renderer *renderer, commonmark_state *state, orvel_node *block) {
  const orvel_renderer renderer_before = *renderer;
  const commonmark_state state_before = *state;
  const int32_t from = renderer->output->length;
  orvel_iter *iter = orvel_iter_new(block);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    if (node == block) continue;
    if (!commonmark_render_node(renderer, node, event, renderer->option_bits)) {
      orvel_iter_reset(iter, node, ORVEL_ITER_EXIT);
    }
  }
  orvel_iter_free(iter);
  bool definition = reads_as_definition(renderer, state->allocator, from);
  orvel_strbuf_shorten(renderer->output, from);
  *renderer = renderer_before;
  // The open delimiters' array may have moved as it grew.
  char *delimiters = state->delimiters;
  int32_t delimiter_capacity = state->delimiter_capacity;
  const orvel_node *planned = state->planned;
  *state = state_before;
  state->delimiters = delimiters;
  state->delimiter_capacity = delimiter_capacity;
  state->planned = planned;
  rewind_emphasis_plan(state->emphasis);
  return definition;
}

// Chooses how a paragraph or setext heading that begins with a label-like
// link is written. Its link's bare brackets and padded code spans mostly
// keep it from reading as a definition, with quotes in its text written as
// references and parentheses as they are (unmatched, a ")" ends a
// destination). Where it still reads as one, a title may end at a line
// end: a ")" in text may close one in parentheses, which a "(" before a
// later ")" may also stop early, and a quote in raw HTML may close one in
// quotes, where a quote in text would have closed it before. Each of the
// three is then tried the other way; with smart punctuation, closing
// curly quotes may also be written as the straight quotes they come from.
// Where no way helps, the link's first code span gets a fence longer than
// a label may be.
void choose_label_guard(orvel_renderer *renderer, commonmark_state *state, orvel_node *block) {
  for (int way = 0; way < 8; way++) {
    renderer->escape_close_parens = (way & 1) != 0;
    renderer->escape_title_ends = (way & 2) == 0;
    renderer->escape_open_parens = (way & 4) != 0;
    if (!written_as_definition(renderer, state, block)) return;
  }
  renderer->escape_close_parens = false;
  renderer->escape_open_parens = false;
  if (renderer->option_bits & ORVEL_OPT_SMART_PUNCT) {
    // A quote in text may then only come from a curly one.
    renderer->escape_title_ends = false;
    renderer->straight_closing_quotes = true;
    if (!written_as_definition(renderer, state, block)) return;
    renderer->straight_closing_quotes = false;
  }
  renderer->escape_title_ends = true;
  const orvel_node *link = first_inline(block);
  for (const orvel_node *node = link->first_child; node; node = next_in_subtree(node, link)) {
    if (node->type == ORVEL_NODE_CODE) {
      state->long_fence_span = node;
      break;
    }
  }
}

void end_label_guard(orvel_renderer *renderer, commonmark_state *state) {
  renderer->escape_title_ends = false;
  renderer->escape_close_parens = false;
  renderer->escape_open_parens = false;
  renderer->straight_closing_quotes = false;
  state->long_fence_span = nullptr;
}

// Whether node, or anything inside it, is written with brackets.
bool writes_brackets(const orvel_node *node) {
  for (const orvel_node *inner = node; inner; inner = next_in_subtree(inner, node)) {
    if (inner->type == ORVEL_NODE_LINK || inner->type == ORVEL_NODE_IMAGE || inner->type == ORVEL_NODE_CUSTOM_INLINE) {
      return true;
    }
  }
  return false;
}

// Where the bytes between bare brackets, from at in text to close in the
// same or a later text, could name what the written document defines (an
// unused definition's "//", a footnote's "^" label), the byte to escape so
// that they do not: the first "/" or the "^"; else NULL. Only texts lie
// between them if so; anything else writes syntax into the label.
const unsigned char *byte_naming_definition(const orvel_node *text, const unsigned char *at,
                                            const unsigned char *close) {
  const unsigned char *first_slash = nullptr;
  int32_t slashes = 0;
  bool after_slashes = false;
  for (;;) {
    const unsigned char *end = text->literal + text->literal_length;
    for (; at < end && at != close; at++) {
      bool space = *at == ' ' || *at == '\t' || *at == '\n';
      if (*at == '^' && slashes == 0 && !after_slashes) return at;
      if (*at == '/' && !after_slashes && slashes < 2) {
        if (slashes++ == 0) first_slash = at;
      } else if (space) {
        after_slashes = slashes > 0;
      } else {
        return nullptr;
      }
    }
    if (at == close) return slashes == 2 ? first_slash : nullptr;
    text = text->next;
    if (!text || text->type != ORVEL_NODE_TEXT || !text->literal) return nullptr;
    at = text->literal;
  }
}

// The "(" that follows the byte at in text, there or in the next text, or
// NULL.
const unsigned char *paren_after(const orvel_node *text, const unsigned char *at) {
  if (at + 1 < text->literal + text->literal_length) return at[1] == '(' ? at + 1 : nullptr;
  const orvel_node *next = text->next;
  while (next && next->type == ORVEL_NODE_TEXT && next->literal_length == 0) next = next->next;
  return next && next->type == ORVEL_NODE_TEXT && next->literal[0] == '(' ? next->literal : nullptr;
}

// A label holding an unescaped "[" is no label. In a label-like link whose
// text holds a literal "[" before the first "]" of its code, raw HTML or
// autolinks, and a literal "]" after it, both are written unescaped: they
// pair as brackets that form no link, and the first line no longer starts
// with a definition's label. Both are text right inside the link, with no
// brackets written between them. Sets open and close to the two bytes, or
// to NULL, escaped to a byte between them that is escaped so that they name
// nothing defined, and paren to a "(" right after the "]", which is
// written as a reference so that it starts no destination.
void find_bare_brackets(const orvel_node *link, const unsigned char **open, const unsigned char **escaped,
                        const unsigned char **close, const unsigned char **paren) {
  *open = *escaped = *close = *paren = nullptr;
  const orvel_node *text = link->first_child;
  const unsigned char *open_at = nullptr;
  while (text) {
    for (const orvel_node *node = text; node; node = next_in_subtree(node, text)) {
      if (writes_bare_close_bracket(node)) return;
    }
    if (text->type == ORVEL_NODE_TEXT && text->literal) {
      open_at = static_cast<const unsigned char *>(memchr(text->literal, '[', static_cast<size_t>(text->literal_length)));
      if (open_at) break;
    }
    text = text->next;
  }
  if (!open_at) return;
  const orvel_node *open_text = text;
  const unsigned char *from = open_at + 1;
  const unsigned char *close_at = nullptr;
  for (;;) {
    if (text->type == ORVEL_NODE_TEXT && text->literal) {
      const unsigned char *end = text->literal + text->literal_length;
      close_at = static_cast<const unsigned char *>(memchr(from, ']', static_cast<size_t>(end - from)));
      if (close_at) break;
    }
    text = text->next;
    if (!text || writes_brackets(text)) return;
    from = text->type == ORVEL_NODE_TEXT ? text->literal : nullptr;
  }
  *escaped = byte_naming_definition(open_text, open_at + 1, close_at);
  *open = open_at;
  *close = close_at;
  *paren = paren_after(text, close_at);
}

// Whether item is an empty item that interrupts a paragraph (see
// interrupts_paragraph): a blank line would make the list loose, so the
// item holds an unused definition instead. The line after it must then
// start a block, not continue the definition's paragraph: that holds
// before another item and before any block but a paragraph, raw HTML or a
// heading written with setext lines (its first line is paragraph text).
bool needs_item_stand_in(const orvel_node *item) {
  if (item->first_child || !interrupts_paragraph(item)) return false;
  // Top-level blocks are kept apart by blank lines (and the ones after the
  // current one may not be parsed yet when the document is streamed).
  for (const orvel_node *node = item; node->parent && node->parent->type != ORVEL_NODE_DOCUMENT;
       node = node->parent) {
    if (!node->next) continue;
    auto after = node->next->type;
    if (after == ORVEL_NODE_HEADING) return written_to_interrupt(node->next);
    return after == ORVEL_NODE_ITEM || (after != ORVEL_NODE_PARAGRAPH && after != ORVEL_NODE_HTML_BLOCK);
  }
  return true;
}

// The spaces to write before the marker of the block quote that holds an
// HTML block directly, on the block's lines, so that its leading tabs stay
// below four columns (a quote marker may be indented up to three spaces);
// 0 where they already are or no shift helps.
int32_t quote_shift_for_html(const orvel_node *block, int32_t column) {
  if (!block->parent || block->parent->type != ORVEL_NODE_BLOCK_QUOTE || html_block_indent(block, column) < 4) return 0;
  for (int32_t shift = 1; shift < 4; shift++) {
    if (html_block_indent(block, column + shift) < 4) return shift;
  }
  return 0;
}

// Whether the last block inside container is a paragraph.
bool ends_in_paragraph(const orvel_node *container) {
  const orvel_node *last = container->last_child;
  while (last && (last->type == ORVEL_NODE_BLOCK_QUOTE || last->type == ORVEL_NODE_LIST || last->type == ORVEL_NODE_ITEM)) {
    last = last->last_child;
  }
  return last && last->type == ORVEL_NODE_PARAGRAPH;
}

// Ends the line so that what follows starts a line of its own; a line that
// holds only container markers loses its trailing spaces.
void end_marker_line(orvel_renderer *renderer) {
  orvel_strbuf *output = renderer->output;
  int32_t length = output->length;
  while (renderer->at_container_start && length > 0 && output->bytes[length - 1] == ' ') length--;
  orvel_strbuf_shorten(output, length);
  renderer->at_container_start = false;
  request_newline(renderer);
}

// Whether an HTML block right after a list is indented as far as the
// content of the list's last item, which would take it in. A blank line
// closes an empty item but not one with content; a definition line at the
// margin closes any, and a blank line after it ends its paragraph.
bool html_block_reaches_item(const commonmark_state *state, const orvel_node *block, int32_t column) {
  if (!block->previous || block->previous != state->closed_list || !block->literal) return false;
  const orvel_node *last_item = block->previous->last_child;
  if (!last_item || last_item != state->closed_item) return false;
  return html_block_indent(block, column) >= state->closed_item_width;
}

// Raw markup that could start a block when it begins a line inside a
// paragraph or heading is indented (a continuation line may be indented
// freely).
void guard_line_start(orvel_renderer *renderer, commonmark_state *state, bool interrupts) {
  if (state->block_continues && (renderer->pending_newlines > 0 || renderer->at_line_start)) {
    write_guard_indent(renderer, interrupts);
  }
}

// Inline raw HTML is written as it stands; each of its lines after the
// first is a continuation line that is guarded like any other.
void render_inline_html(orvel_renderer *renderer, commonmark_state *state, const orvel_node *node) {
  const unsigned char *literal = text_or_empty(node->literal);
  int32_t length = node->literal ? node->literal_length : 0;
  // Raw HTML that starts a block of kinds 1 to 6 interrupts a paragraph.
  guard_line_start(renderer, state, classify_html_block_start(literal) != 0);
  int32_t start = 0;
  for (int32_t i = 0; i < length; i++) {
    if (literal[i] != '\n') continue;
    write_text(renderer, literal + start, i + 1 - start, false, ESCAPE_RAW);
    write_guard_indent(renderer, true);
    start = i + 1;
  }
  write_text(renderer, literal + start, length - start, false, ESCAPE_RAW);
}

void render_code_span(orvel_renderer *renderer, commonmark_state *state, orvel_node *node) {
  const unsigned char *literal = text_or_empty(node->literal);
  int32_t length = node->literal_length;
  int32_t fence = code_span_fence_length(state->allocator, literal, length, 1);
  if (node == state->long_fence_span) {
    // The longest fence the parser takes; the label holding it and a
    // space or the closing fence is longer than a label may be.
    static_assert(MAX_BACKTICK_RUN >= MAX_LINK_LABEL_LENGTH);
    int32_t long_fence = code_span_fence_length(state->allocator, literal, length, MAX_BACKTICK_RUN);
    if (long_fence == MAX_BACKTICK_RUN) fence = long_fence;
  }
  bool all_spaces = true;
  for (int32_t i = 0; i < length && all_spaces; i++) all_spaces = literal[i] == ' ';
  // In a link that may read as a definition's label, a span holding "]"
  // may end that label, and what follows in the span its destination: a
  // space then the closing fence keep anything but blanks from following
  // that destination on its line (the line may end right after the span).
  bool in_label = state->label_like_link && memchr(literal, ']', static_cast<size_t>(length));
  bool pad = length == 0 || literal[0] == '`' || literal[length - 1] == '`' ||
             (literal[0] == ' ' && literal[length - 1] == ' ' && !all_spaces) || in_label;
  // Three backquotes or more would open a fence.
  if (fence >= 3) guard_line_start(renderer, state, true);
  write_repeated(renderer, '`', fence);
  if (pad) write_raw_text(renderer, " ");
  // A code span is never wrapped: a line end in it would read as a space.
  write_code_span_text(renderer, literal, length);
  if (pad) write_raw_text(renderer, " ");
  write_repeated(renderer, '`', fence);
}

// Whether the "&" at p could start a character reference: letters, digits
// or "#" up to a ";".
bool may_start_reference(const unsigned char *p) {
  const unsigned char *q = p + 1;
  while ((*q >= '0' && *q <= '9') || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '#') q++;
  return q > p + 1 && *q == ';';
}

// Appends "<" target ">" to written (email: an e-mail address) and returns
// whether it reads back as that autolink. Character references are decoded
// in a URI there, so an "&" that could start one is written as one, and so
// are control characters, which an autolink cannot hold as they are; with
// all_bytes, spaces and angle brackets too.
bool append_autolink(orvel_strbuf *written, const char *target, bool email, bool all_bytes) {
  orvel_strbuf_append_byte(written, '<');
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(target); *p; p++) {
    bool as_reference = (*p == '&' && may_start_reference(p)) || *p < 0x20 || *p == 0x7F ||
                        (all_bytes && (*p == ' ' || *p == '<' || *p == '>'));
    if (email || !as_reference) {
      orvel_strbuf_append_byte(written, *p);
      continue;
    }
    char reference[8];
    snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(*p));
    orvel_strbuf_append_cstr(written, reference);
  }
  orvel_strbuf_append_byte(written, '>');
  // The recognizers read past the "<". A NUL inside the target ends their
  // input early.
  const unsigned char *inside = written->bytes + 1;
  int32_t matched = email ? match_email_autolink(inside) : match_uri_autolink(inside);
  return matched == written->length - 1;
}

// Builds the autolink form of link into written, or returns false when the
// link must be written with brackets: the link has no title, its text is
// its URL (or its URL without "mailto:"), and that form reads back as the
// same autolink. The text may be split over several adjacent text nodes.
// Inside a link's text (in_link), where no other link may stand, the
// autolink form is the only one, and a URI's spaces and angle brackets are
// written as references there.
bool autolink_form(const orvel_node *link, orvel_strbuf *written, bool in_link) {
  const char *url = reinterpret_cast<const char *>(link->as.link.url);
  if (!url || link->as.link.title) return false;
  size_t length = strlen(url);
  if (children_spell_text(link, link->as.link.url, length)) return append_autolink(written, url, false, in_link);
  if (strncmp(url, mailto_prefix, mailto_length) != 0) return false;
  if (!children_spell_text(link, link->as.link.url + mailto_length, length - mailto_length)) return false;
  return append_autolink(written, url + mailto_length, true, false);
}

// Whether link is the label-like link that its paragraph or heading begins
// with (see starts_with_label_like_link): the rest of the link could read
// as a definition's destination, ending with its line.
bool may_read_as_definition(const orvel_node *link) {
  const orvel_node *block = link->parent;
  return block && node_is_block(block) && first_inline(block) == link && starts_with_label_like_link(block);
}

void render_link_tail(orvel_renderer *renderer, commonmark_state *state, orvel_node *node) {
  // A space before the destination: what follows it is no title, so no
  // definition can end there.
  write_raw_text(renderer, node == state->label_like_link ? "]( " : "](");
  const unsigned char *url = text_or_empty(node->as.link.url);
  const unsigned char *title = node->as.link.title;
  // Before a title, an empty destination is written "<>": the title would
  // be read as the destination.
  if (*url == 0 && title) {
    write_raw_text(renderer, "<>");
  } else {
    write_text(renderer, url, false, ESCAPE_URL);
  }
  if (title) {
    write_raw_text(renderer, " \"");
    write_text(renderer, title, false, ESCAPE_TITLE);
    write_raw_text(renderer, "\"");
  }
  write_raw_text(renderer, ")");
}

// Inside a paragraph or a setext heading, the lines after the first are
// written as lazy continuation lines, without the containers' prefix; a
// setext underline gets its prefix back, as it may not be lazy. A break
// that starts the block ends its first line, which needs the prefix.
void begin_continuation_line(orvel_renderer *renderer, commonmark_state *state, const orvel_node *block) {
  if (block && state->block_continues && (block->type == ORVEL_NODE_PARAGRAPH || state->setext_heading)) {
    renderer->lazy_lines = true;
  }
}

void render_soft_break(orvel_renderer *renderer, commonmark_state *state, const orvel_node *node, int options,
                       bool allow_wrap) {
  if (options & ORVEL_OPT_HARD_BREAKS) {
    write_raw_text(renderer, planned_break_as_spaces(state->emphasis, node) ? "  " : "\\");
    request_newline(renderer);
  } else if (state->setext_heading && !(options & ORVEL_OPT_NO_BREAKS)) {
    request_newline(renderer);
  } else if (renderer->wrap_suppressed || renderer->wrap_width != 0 || (options & ORVEL_OPT_NO_BREAKS)) {
    write_text(renderer, " ", allow_wrap, ESCAPE_RAW);
  } else {
    request_newline(renderer);
  }
}

bool is_line_break(const orvel_node *node) {
  return node->type == ORVEL_NODE_SOFTBREAK || node->type == ORVEL_NODE_LINEBREAK;
}

// Writes one code point as a numeric character reference.
void write_reference(orvel_renderer *renderer, int32_t c) {
  char scratch[16];
  snprintf(scratch, sizeof scratch, "&#x%X;", static_cast<unsigned>(c));
  write_raw_text(renderer, scratch);
}

// Writes text escaped, but for the bare brackets of a label-like link, the
// byte between them escaped as it would not be, and the "(" after them.
void write_body_text(orvel_renderer *renderer, const commonmark_state *state, const unsigned char *text,
                     int32_t length, bool allow_wrap) {
  if (!state->bare_open) {
    write_text(renderer, text, length, allow_wrap, ESCAPE_BODY);
    return;
  }
  const unsigned char *bares[4] = {state->bare_open, state->bare_escaped, state->bare_close, state->bare_paren};
  for (const unsigned char *bare : bares) {
    if (!bare || bare < text || bare >= text + length) continue;
    int32_t before = static_cast<int32_t>(bare - text);
    write_text(renderer, text, before, allow_wrap, ESCAPE_BODY);
    if (bare == state->bare_escaped) write_raw_text(renderer, "\\");
    if (bare == state->bare_paren) {
      write_raw_text(renderer, "&#40;");
    } else {
      write_text(renderer, bare, 1, false, ESCAPE_RAW);
    }
    text = bare + 1;
    length -= before + 1;
  }
  write_text(renderer, text, length, allow_wrap, ESCAPE_BODY);
}

// Text is written escaped; the first or last character becomes a reference
// where the emphasis plan asks for it (a reference counts as punctuation
// next to a delimiter run), and a space or tab ending a line does too, as
// the parser would strip it. A leading or trailing run of "*" or "_" that
// the plan joins to the delimiter run next to it is written unescaped; the
// character inside such a run is then the first or last one.
void render_text(orvel_renderer *renderer, commonmark_state *state, const orvel_node *node, bool allow_wrap) {
  const unsigned char *text = text_or_empty(node->literal);
  int32_t length = node->literal ? node->literal_length : 0;
  if (length == 0) {
    write_text(renderer, text, 0, false, ESCAPE_BODY);
    return;
  }
  uint32_t references = planned_references(state->emphasis, node);
  int32_t joined_tail = 0;
  if (references & JOINED_LAST) {
    while (joined_tail < length && text[length - 1 - joined_tail] == text[length - 1]) joined_tail++;
    if (joined_last_count(references) > 0) joined_tail = joined_last_count(references);
    length -= joined_tail;
  }
  if (references & JOINED_FIRST) {
    int32_t head = 0;
    while (head < length && text[head] == text[0]) head++;
    if (joined_first_count(references) > 0) head = joined_first_count(references);
    write_text(renderer, text, head, false, ESCAPE_RAW);
    text += head;
    length -= head;
  }
  int32_t first;
  int32_t first_length = length > 0 ? utf8_read_code_point(text, length, &first) : 0;
  if ((references & REFERENCE_FIRST) && first_length > 0) {
    write_reference(renderer, first);
    text += first_length;
    length -= first_length;
  } else if (first_length > 0 && first == ':' && node->previous &&
             node->previous->type == ORVEL_NODE_FOOTNOTE_REFERENCE) {
    // "[^a]:" begins a footnote's definition on a line of its own.
    write_raw_text(renderer, "\\:");
    text++;
    length--;
  }
  // The last code point starts at the last byte that is not a continuation.
  int32_t last_start = length;
  while (last_start > 0 && length - last_start < 4) {
    last_start--;
    if ((text[last_start] & 0xC0) != 0x80) break;
  }
  int32_t last = 0;
  bool reference_last = length > 0 &&
                        utf8_read_code_point(text + last_start, length - last_start, &last) == length - last_start &&
                        ((references & REFERENCE_LAST) || (joined_tail == 0 && is_space_before_line_end(node, last)));
  write_body_text(renderer, state, text, reference_last ? last_start : length, allow_wrap);
  if (reference_last) write_reference(renderer, last);
  if (joined_tail > 0) write_text(renderer, text + length, joined_tail, false, ESCAPE_RAW);
}

void render_delimiter(orvel_renderer *renderer, commonmark_state *state, orvel_node *node, bool entering) {
  char byte;
  if (entering) {
    byte = planned_delimiter(state->emphasis, node);
    push(state, &state->delimiters, &state->delimiter_count, &state->delimiter_capacity, byte);
  } else {
    byte = state->delimiter_count > 0 ? state->delimiters[--state->delimiter_count] : '*';
  }
  write_repeated(renderer, byte, node->type == ORVEL_NODE_STRONG ? 2 : 1);
}

// Plans the emphasis of the inlines that node belongs to, once per block
// (or once for an inline subtree written on its own).
void plan_inlines(orvel_renderer *renderer, commonmark_state *state, const orvel_node *block, int options) {
  const orvel_node *root = node_is_block(state->root) ? block : state->root;
  if (root == state->planned || !root) return;
  state->planned = root;
  emphasis_context context;
  bool in_table = renderer->in_table;
  context.starts_line = (root->type == ORVEL_NODE_PARAGRAPH && !follows_task_marker(root)) ||
                        (root->type == ORVEL_NODE_HEADING && state->setext_heading);
  context.starts_document = renderer->output->length == 0 && renderer->line_prefix->length == 0;
  context.soft_break_is_hard = (options & ORVEL_OPT_HARD_BREAKS) != 0;
  context.soft_break_ends_line = context.soft_break_is_hard ||
                                 (state->setext_heading && !(options & ORVEL_OPT_NO_BREAKS)) ||
                                 (!renderer->wrap_suppressed && renderer->wrap_width == 0 &&
                                  !(options & ORVEL_OPT_NO_BREAKS));
  context.breaks_are_spaces = in_table;
  plan_emphasis(state->emphasis, root, context);
}

// Ends the line of an item's marker with an unused definition and writes a
// blank line, which ends the definition's paragraph even in a tight item.
void write_definition_line(orvel_renderer *renderer) {
  write_raw_text(renderer, unused_definition);
  write_raw_text(renderer, "\n\n");
  renderer->last_line_blank = true;
}

void enter_item(orvel_renderer *renderer, commonmark_state *state, orvel_node *node) {
  char marker[24];
  int64_t number;
  int32_t column = renderer->line_prefix->length;
  bool blank_first_line = starts_blank(state, node);
  // A line holding only a marker does not interrupt a paragraph. Where no
  // blank line may follow an unused definition there instead (see below),
  // the list that the item begins starts on its marker's line.
  bool list_on_marker_line = blank_first_line && node->first_child && node->first_child->type == ORVEL_NODE_LIST &&
                             interrupts_paragraph(node) && !blank_line_allowed_in(node);
  if (list_on_marker_line) blank_first_line = false;
  // The first item of such a list stays on that line: the spaces after
  // the marker before it place its own marker.
  const item_frame *outer_frame = opening_frame(state, node);
  bool kept_beside = outer_frame && outer_frame->list_on_marker_line;
  int32_t width = format_item_marker(state, node, marker, &number);
  int32_t next_indent = next_item_indent(state, node, column, width);
  int32_t indent = blank_first_line && !kept_beside
                       ? blank_item_indent(state, node, column, width, next_indent - width + 1)
                       : 0;
  // An item beginning with an HTML block whose marker cannot move far
  // enough holds an unused definition after its marker instead, where a
  // blank line may follow it: the spaces before the definition then set
  // the content column, and the blank line ends the definition's paragraph
  // before the block.
  bool definition_line = indent < 0 && node->first_child && blank_line_allowed_in(node);
  if (indent < 0 || definition_line) indent = 0;
  // Spaces after the marker of an item that starts blank set no content
  // column.
  if (!blank_first_line || definition_line) {
    const orvel_node *beside = list_on_marker_line ? node->first_child->first_child : nullptr;
    for (int32_t padded = content_width(node, column, width, next_indent + 1, beside); width < padded;) {
      marker[width++] = ' ';
    }
    marker[width] = 0;
  }
  if (separates_from_list_before(state, node, indent)) {
    request_blank_line(renderer);
    write_raw_text(renderer, unused_definition);
    request_blank_line(renderer);
  }
  if (indent > 0) {
    // The marker moves to a line of its own. Where its list begins an item
    // that interrupts a paragraph, that item's line would hold only its
    // marker and not interrupt it: an unused definition fills the line
    // (the item's content column stays the one a blank start gives).
    const orvel_node *outer = node->parent ? node->parent->parent : nullptr;
    if (renderer->at_container_start && !node->previous && outer && outer->type == ORVEL_NODE_ITEM &&
        outer->first_child == node->parent && interrupts_paragraph(outer) && blank_line_allowed_in(outer)) {
      write_definition_line(renderer);
      renderer->at_container_start = false;
    } else {
      end_marker_line(renderer);
    }
    write_repeated(renderer, ' ', indent);
  }
  bool stand_in = needs_item_stand_in(node);
  // An empty item's marker ends its line: no space after it.
  if (!node->first_child && !stand_in) marker[strcspn(marker, " ")] = 0;
  write_raw_text(renderer, marker);
  renderer->at_content_start = true;
  write_task_marker(renderer, node);
  if (stand_in) write_raw_text(renderer, unused_definition);
  renderer->at_container_start = true;
  for (int32_t i = 0; i < indent + width; i++) orvel_strbuf_append_byte(renderer->line_prefix, ' ');
  if (definition_line) write_definition_line(renderer);
  push(state, &state->items, &state->item_count, &state->item_capacity,
       item_frame{node, number, width, indent, blank_first_line, list_on_marker_line});
}

// Whether block, written on the line after the paragraph that ends the
// last item of the list before it, starts there instead of continuing the
// paragraph lazily. The paragraph's item does not go on there, so any list
// starts (one not starting at 1 or whose first item is empty too): only
// the blocks that could not interrupt the paragraph in its own item are
// then checked.
bool written_to_interrupt(const orvel_node *block) {
  switch (block->type) {
    case ORVEL_NODE_LIST:
    case ORVEL_NODE_BLOCK_QUOTE:
    case ORVEL_NODE_CODE_BLOCK:  // always fenced
    case ORVEL_NODE_THEMATIC_BREAK:
      return true;
    case ORVEL_NODE_HEADING:
      return block->as.heading.heading_level > 2 || !heading_has_line_break(block);
    case ORVEL_NODE_HTML_BLOCK: {
      int32_t kind = html_block_kind(text_or_empty(block->literal));
      return kind >= 1 && kind <= 6;
    }
    default:
      return false;
  }
}

// Whether block (an item, a list or another block) ends with raw HTML of
// kinds 1 to 5 left open, itself or as the last block of its last item,
// which takes in any blank line after it.
bool ends_with_open_html(const orvel_node *block) {
  while (block && (block->type == ORVEL_NODE_ITEM || block->type == ORVEL_NODE_LIST)) block = block->last_child;
  return block && block->type == ORVEL_NODE_HTML_BLOCK && html_block_is_open(text_or_empty(block->literal));
}

// Whether the list continues a tight item with a block that would continue
// the paragraph of an unused definition written right before it.
bool continued_by_paragraph_text(const orvel_node *list) {
  return list->next && block_is_in_tight_item(list) && !written_to_interrupt(list->next);
}

// Whether item is the last item of a loose list and ends with a paragraph,
// and no blank line shows that the list is loose: it is the only item, or
// the one before ends with raw HTML left open, and so does each block of
// item before the paragraph. An unused definition then follows the
// paragraph after a blank line. Where the list continues a
// tight item, the item's next block follows on the next line if it
// interrupts the definition's paragraph; if not, a blank line must end
// that paragraph, which may be written only where it shows nowhere.
bool needs_loose_stand_in(const orvel_node *item) {
  const orvel_node *list = item->parent;
  if (!list || list->type != ORVEL_NODE_LIST || list->as.list.list_tight || item->next) return false;
  if (item->previous && !ends_with_open_html(item->previous)) return false;
  const orvel_node *last = item->last_child;
  if (!last || last->type != ORVEL_NODE_PARAGRAPH) return false;
  for (const orvel_node *block = item->first_child; block != last; block = block->next) {
    if (!ends_with_open_html(block)) return false;
  }
  return !continued_by_paragraph_text(list) || blank_line_allowed_in(list->parent);
}

void exit_item(orvel_renderer *renderer, commonmark_state *state, orvel_node *node) {
  if (needs_loose_stand_in(node)) {
    request_blank_line(renderer);
    write_raw_text(renderer, unused_definition);
    if (continued_by_paragraph_text(node->parent)) {
      // Written now: the next block, in a tight item, asks for a line end.
      request_blank_line(renderer);
      write_raw_text(renderer, "");
    }
  }
  renderer->at_container_start = false;
  int32_t width = 0;
  if (state->item_count > 0) {
    item_frame frame = state->items[--state->item_count];
    width = frame.indent + frame.width;
    state->closed_item = node;
    state->closed_number = frame.number;
    state->closed_item_width = frame.indent + frame.width;
  }
  orvel_strbuf_shorten(renderer->line_prefix, renderer->line_prefix->length - width);
  // Items of a loose list are kept apart by blank lines: an item without a
  // paragraph would otherwise make the list tight.
  if (node->parent && node->parent->type == ORVEL_NODE_LIST && !node->parent->as.list.list_tight && node->next) {
    request_blank_line(renderer);
  } else {
    request_newline(renderer);
  }
}

void render_list(orvel_renderer *renderer, commonmark_state *state, orvel_node *node, bool entering) {
  if (entering) {
    char marker = list_marker(state, node);
    push(state, &state->list_markers, &state->list_count, &state->list_capacity, marker);
    return;
  }
  state->closed_list = node;
  state->closed_list_marker = state->list_count > 0 ? state->list_markers[--state->list_count] : '-';
  request_blank_line(renderer);
}

// Whether a heading holds line breaks, or raw HTML spanning lines, which
// only the setext form keeps.
bool heading_has_line_break(const orvel_node *heading) {
  for (const orvel_node *node = heading->first_child; node; node = next_in_subtree(node, heading)) {
    if (is_line_break(node)) return true;
    if (node->type == ORVEL_NODE_HTML_INLINE && node->literal &&
        memchr(node->literal, '\n', static_cast<size_t>(node->literal_length))) {
      return true;
    }
  }
  return false;
}

void render_heading(orvel_renderer *renderer, commonmark_state *state, orvel_node *node, bool entering) {
  int32_t level = node->as.heading.heading_level;
  level = level < 1 ? 1 : level > 6 ? 6 : level;
  if (entering) {
    request_blank_line(renderer);
    state->setext_heading = level <= 2 && heading_has_line_break(node);
    if (!state->setext_heading) {
      write_repeated(renderer, '#', level);
      write_raw_text(renderer, " ");
      renderer->at_content_start = true;
    } else if (starts_with_block_html(node)) {
      // As for a paragraph: the raw HTML then continues the definition's.
      write_raw_text(renderer, unused_definition);
      request_newline(renderer);
      state->block_continues = true;
    }
    renderer->wrap_suppressed = true;
    renderer->escape_title_ends = state->setext_heading && starts_with_label_like_link(node);
    if (renderer->escape_title_ends) choose_label_guard(renderer, state, node);
    return;
  }
  renderer->wrap_suppressed = false;
  end_label_guard(renderer, state);
  if (state->setext_heading) {
    request_newline(renderer);
    write_raw_text(renderer, level == 1 ? "===" : "---");
    state->setext_heading = false;
  }
  request_blank_line(renderer);
}

}  // namespace

int commonmark_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options) {
  commonmark_state *state = static_cast<commonmark_state *>(renderer->writer_state);
  bool entering = event == ORVEL_ITER_ENTER;
  orvel_node *block = containing_block(state, node);
  // The first item keeps the list's own value, so that a blank line asked
  // for before a tight list is still written.
  if (!(entering && node->type == ORVEL_NODE_ITEM && !node->previous)) {
    renderer->in_tight_item = block_is_in_tight_item(block);
  }
  bool allow_wrap = renderer->wrap_width > 0 && !(options & (ORVEL_OPT_NO_BREAKS | ORVEL_OPT_HARD_BREAKS));
  // The node after such raw HTML is written on its line.
  if (state->line_is_lone_tag) allow_wrap = false;
  state->line_is_lone_tag = !state->block_continues && node->type == ORVEL_NODE_HTML_INLINE;
  if (node_is_block(node)) {
    state->block_continues = false;
    renderer->lazy_lines = false;
    // A block written later may reuse this one's memory.
    state->planned = nullptr;
  } else {
    plan_inlines(renderer, state, block, options);
  }
  if (entering) state->open_html_block = false;
  if (commonmark_render_extension(renderer, node, entering)) return 1;

  switch (node->type) {
    case ORVEL_NODE_BLOCK_QUOTE:
      if (entering) {
        request_blank_line(renderer);
        write_raw_text(renderer, "> ");
        renderer->at_content_start = true;
        renderer->at_container_start = true;
        orvel_strbuf_append_chars(renderer->line_prefix, "> ", 2);
      } else {
        renderer->at_container_start = false;
        orvel_strbuf_shorten(renderer->line_prefix, renderer->line_prefix->length - 2);
        // In a tight item no blank line follows the quote, and the next
        // block's first line would continue the quote's last paragraph
        // lazily: a line holding only the quote marker ends it. The same
        // holds where the quote ends an item of a tight list and that list,
        // for the block after the list (a next item starts with its marker
        // instead; in a loose list a blank line already ends the quote).
        const orvel_node *ended = node;
        bool tight = true;
        while (!ended->next && ended->parent &&
               (ended->parent->type == ORVEL_NODE_ITEM || ended->parent->type == ORVEL_NODE_LIST)) {
          ended = ended->parent;
          if (ended->type == ORVEL_NODE_ITEM && !is_item_of_tight_list(ended)) tight = false;
        }
        if (tight && ended->type != ORVEL_NODE_ITEM && block_is_in_tight_item(ended) && ended->next &&
            !state->open_html_block && ends_in_paragraph(node)) {
          request_newline(renderer);
          write_raw_text(renderer, ">");
        }
        // A quote right after it, with no blank line between, would
        // continue it: an unused definition between them ends it.
        if (block_is_in_tight_item(node) && node->next && node->next->type == ORVEL_NODE_BLOCK_QUOTE) {
          request_newline(renderer);
          write_raw_text(renderer, unused_definition);
        }
        // A blank line without this quote's marker ends the quote and with
        // it an open HTML block inside; unlike an item, a quote does not
        // take in a blank line, and a later quote would otherwise join it.
        if (state->open_html_block) renderer->last_line_blank = false;
        state->open_html_block = false;
        request_blank_line(renderer);
      }
      break;
    case ORVEL_NODE_LIST:
      render_list(renderer, state, node, entering);
      break;
    case ORVEL_NODE_ITEM:
      if (entering) {
        enter_item(renderer, state, node);
      } else {
        exit_item(renderer, state, node);
      }
      break;
    case ORVEL_NODE_CODE_BLOCK:
      render_code_block(renderer, node);
      break;
    case ORVEL_NODE_HTML_BLOCK: {
      int32_t quote_shift = quote_shift_for_html(node, renderer->line_prefix->length);
      // Indentation right after a list marker would count towards the
      // item's content column, and a quote marker moved right must start
      // its line: such a block starts on the next line (not after a blank
      // one, which would end the item).
      if (renderer->at_container_start && starts_indented(node) && node->parent &&
          (node->parent->type == ORVEL_NODE_ITEM || quote_shift > 0)) {
        end_marker_line(renderer);
      } else {
        request_blank_line(renderer);
      }
      if (html_block_reaches_item(state, node, renderer->line_prefix->length) &&
          (node->parent->type != ORVEL_NODE_ITEM || blank_line_allowed_in(node->parent))) {
        write_raw_text(renderer, unused_definition);
        request_blank_line(renderer);
      }
      orvel_strbuf *prefix = renderer->line_prefix;
      if (quote_shift > 0) {
        orvel_strbuf_shorten(prefix, prefix->length - 2);
        for (int32_t i = 0; i < quote_shift; i++) orvel_strbuf_append_byte(prefix, ' ');
        orvel_strbuf_append_chars(prefix, "> ", 2);
      }
      write_raw_text(renderer, node->literal);
      if (quote_shift > 0) {
        orvel_strbuf_shorten(prefix, prefix->length - 2 - quote_shift);
        orvel_strbuf_append_chars(prefix, "> ", 2);
      }
      request_blank_line(renderer);
      // A block of kinds 1 to 5 without its end marker runs on through
      // blank lines: only the end of its container closed it, so nothing
      // may stand between it and what follows. Marking the last line as
      // blank keeps the blank lines asked for after it from being written,
      // until a block quote around it ends (see there).
      state->open_html_block = html_block_is_open(text_or_empty(node->literal));
      if (state->open_html_block) renderer->last_line_blank = true;
      break;
    }
    case ORVEL_NODE_CUSTOM_BLOCK:
      request_blank_line(renderer);
      write_raw_text(renderer, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      request_blank_line(renderer);
      break;
    case ORVEL_NODE_PARAGRAPH:
      request_blank_line(renderer);
      // A line holding only a form feed is not blank: it reads back as a
      // paragraph whose text is empty. After a task marker the marker
      // itself keeps the paragraph.
      if (entering && !node->first_child && !follows_task_marker(node)) write_raw_text(renderer, "\f");
      if (entering && starts_with_block_html(node)) {
        // The raw HTML then starts a continuation line, guarded as such.
        write_raw_text(renderer, unused_definition);
        request_newline(renderer);
        state->block_continues = true;
      }
      if (starts_with_label_like_link(node)) {
        if (renderer->wrap_width > 0) renderer->wrap_suppressed = entering;
        renderer->escape_title_ends = entering;
        if (entering) {
          choose_label_guard(renderer, state, node);
        } else {
          end_label_guard(renderer, state);
        }
      }
      break;
    case ORVEL_NODE_HEADING:
      render_heading(renderer, state, node, entering);
      break;
    case ORVEL_NODE_THEMATIC_BREAK:
      // "___" is neither a setext underline nor a bullet marker.
      request_blank_line(renderer);
      write_raw_text(renderer, "___");
      request_blank_line(renderer);
      break;
    case ORVEL_NODE_TEXT:
      render_text(renderer, state, node, allow_wrap);
      break;
    case ORVEL_NODE_SOFTBREAK:
      // A line with nothing on it would be blank; a form feed keeps it.
      begin_continuation_line(renderer, state, block);
      if (!state->block_continues || renderer->pending_newlines > 0 || renderer->at_line_start) {
        write_raw_text(renderer, "\f");
        request_newline(renderer);
      } else {
        render_soft_break(renderer, state, node, options, allow_wrap);
      }
      break;
    case ORVEL_NODE_LINEBREAK:
      // The backslash form keeps spaces before the break and also works at
      // the start of a paragraph; after a closing delimiter run, spaces
      // keep the run from opening.
      begin_continuation_line(renderer, state, block);
      write_raw_text(renderer, planned_break_as_spaces(state->emphasis, node) ? "  " : "\\");
      request_newline(renderer);
      break;
    case ORVEL_NODE_CODE:
      render_code_span(renderer, state, node);
      break;
    case ORVEL_NODE_HTML_INLINE:
      render_inline_html(renderer, state, node);
      break;
    case ORVEL_NODE_CUSTOM_INLINE:
      write_raw_text(renderer, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      break;
    case ORVEL_NODE_EMPH:
    case ORVEL_NODE_STRONG:
      render_delimiter(renderer, state, node, entering);
      break;
    case ORVEL_NODE_LINK:
      if (entering) {
        orvel_strbuf written;
        orvel_strbuf_setup(state->allocator, &written, 0);
        bool autolink = autolink_form(node, &written, state->open_links > 0);
        // An email autolink may begin like a processing instruction or a
        // declaration ("<?a@b.c>", "<!x@b.c>"), which starts an HTML block
        // on a line of its own.
        if (autolink && classify_html_block_start(written.bytes) != 0) guard_line_start(renderer, state, true);
        if (autolink) write_text(renderer, written.bytes, written.length, false, ESCAPE_RAW);
        orvel_strbuf_release(&written);
        if (autolink) {
          state->block_continues = true;
          return 0;
        }
        write_raw_text(renderer, "[");
        state->open_links++;
        if (may_read_as_definition(node)) {
          state->label_like_link = node;
          find_bare_brackets(node, &state->bare_open, &state->bare_escaped, &state->bare_close, &state->bare_paren);
        }
      } else {
        state->open_links--;
        render_link_tail(renderer, state, node);
        state->label_like_link = nullptr;
        state->bare_open = state->bare_escaped = state->bare_close = state->bare_paren = nullptr;
      }
      break;
    case ORVEL_NODE_IMAGE:
      if (entering) {
        write_raw_text(renderer, "![");
      } else {
        render_link_tail(renderer, state, node);
      }
      break;
    default:
      break;
  }
  if (!node_is_block(node)) state->block_continues = true;
  if (!entering && node->type == ORVEL_NODE_PARAGRAPH) renderer->lazy_lines = false;
  return 1;
}

namespace {

void release_commonmark_state(void *record) {
  commonmark_state *state = static_cast<commonmark_state *>(record);
  if (state->items) state->allocator->release(state->items);
  if (state->delimiters) state->allocator->release(state->delimiters);
  free_emphasis_plan(state->emphasis);
  if (state->list_markers) state->allocator->release(state->list_markers);
  state->allocator->release(state);
}

}  // namespace

void setup_commonmark_stream(text_stream *stream, orvel_mem_allocator *allocator, orvel_node *root, int options,
                             int32_t width) {
  commonmark_state *state = static_cast<commonmark_state *>(allocator->zeroed_alloc(1, sizeof(commonmark_state)));
  state->allocator = allocator;
  state->root = root;
  state->emphasis = new_emphasis_plan(allocator);
  int32_t wrap_width = (options & ORVEL_OPT_HARD_BREAKS) ? 0 : width;
  setup_text_stream(stream, allocator, options, wrap_width,
                    {commonmark_escape_char, commonmark_render_node, commonmark_may_start_line, release_commonmark_state},
                    state);
}

}  // namespace orvel

using namespace orvel;

extern "C" char *orvel_render_commonmark(orvel_node *root, int options, int width) {
  if (root == nullptr) return nullptr;
  text_stream stream;
  setup_commonmark_stream(&stream, node_allocator(root), root, options, width < 0 ? 0 : width);
  char *result = render_text_tree(&stream, root);
  release_text_stream(&stream);
  return result;
}
