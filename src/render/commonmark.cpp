// SPDX-License-Identifier: MIT
// The CommonMark writer: per-node output on top of the text renderer, which
// owns line prefixes, blank lines and wrapping.
#include "render/commonmark.h"

#include <stdio.h>
#include <string.h>

#include "core/memory.h"
#include "recognizers/recognizers.h"
#include "tree/node.h"

namespace orvel {

namespace {

// Marker of an open list item: its number (ordered lists) and the width of
// the prefix it added.
struct item_frame {
  int64_t number;
  int32_t width;
};

// What the writer remembers during one render, so that every event costs
// constant time however long the lists or deep the inlines.
struct commonmark_state {
  orvel_mem_allocator *allocator;
  item_frame *items;  // open items, innermost last
  int32_t item_count;
  int32_t item_capacity;
  // The item that was left last, with its number: the previous sibling of
  // the next item entered.
  orvel_node *closed_item;
  int64_t closed_number;
  // Containing block of the inline nodes of the current block, once found.
  orvel_node *inline_block;
  bool inline_block_known;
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
    if (state) state->inline_block_known = false;
    return node;
  }
  // Inlines never contain blocks, so every inline of one block shares it.
  if (!state) return nearest_block(node);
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

void push_item(commonmark_state *state, int64_t number, int32_t width) {
  reserve_array(state->allocator, &state->items, &state->item_capacity, state->item_count + 1);
  state->items[state->item_count++] = item_frame{number, width};
}

// Number of an ordered item: the list's start plus the items before it.
int64_t item_number(commonmark_state *state, orvel_node *item) {
  int64_t start = orvel_node_get_list_start(item->parent);
  if (!item->previous) return start;
  // The previous item was left just before this one is entered.
  if (state && state->closed_item == item->previous) return state->closed_number + 1;
  int64_t before = 0;
  for (orvel_node *sibling = item->previous; sibling; sibling = sibling->previous) before++;
  return start + before;
}

// Formats the marker of item into scratch and returns its width.
int32_t format_item_marker(commonmark_state *state, orvel_node *item, char (&scratch)[20], int64_t *number) {
  *number = 0;
  if (orvel_node_get_list_type(item->parent) != ORVEL_LIST_ORDERED) {
    memcpy(scratch, "  - ", 5);
    return 4;
  }
  *number = item_number(state, item);
  const char *delim = orvel_node_get_list_delim(item->parent) == ORVEL_DELIM_PAREN ? ")" : ".";
  // A marker has at most nine digits; past that, repeat the largest one, as
  // only the first item's number is read back anyway.
  // Numbers are never negative (list starts are not).
  unsigned shown = static_cast<unsigned>(*number > 999999999 ? 999999999 : *number);
  snprintf(scratch, sizeof scratch, "%u%s%s", shown, delim, shown < 10 ? "  " : " ");
  return static_cast<int32_t>(strlen(scratch));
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

void render_code_block(orvel_renderer *renderer, orvel_node *node) {
  orvel_node *parent = node->parent;
  if (!(parent && parent->type == ORVEL_NODE_ITEM && parent->first_child == node)) request_blank_line(renderer);
  const unsigned char *info = text_or_empty(node->as.code_block.fence_info);
  char fence_byte = strchr(reinterpret_cast<const char *>(info), '`') ? '~' : '`';
  int32_t run = longest_run(node->literal, node->literal_length, static_cast<unsigned char>(fence_byte));
  int32_t fence_length = run + 1 > 3 ? run + 1 : 3;
  write_repeated(renderer, fence_byte, fence_length);
  write_raw_text(renderer, " ");
  write_raw_text(renderer, info);
  request_newline(renderer);
  write_raw_text(renderer, node->literal);
  request_newline(renderer);
  write_repeated(renderer, fence_byte, fence_length);
  request_blank_line(renderer);
}

// Smallest backquote count n such that the literal holds no run of exactly
// n backquotes (runs up to 31 long are considered).
int32_t code_span_fence_length(const unsigned char *text, int32_t length) {
  uint32_t runs = 0;  // bit k: a run of exactly k backquotes exists
  int32_t run = 0;
  for (int32_t i = 0; i <= length; i++) {
    if (i < length && text[i] == '`') {
      run++;
      continue;
    }
    if (run > 0 && run < 32) runs |= 1u << run;
    run = 0;
  }
  int32_t n = 1;
  while (n < 32 && (runs & (1u << n))) n++;
  return n;
}

void render_code_span(orvel_renderer *renderer, orvel_node *node, bool allow_wrap) {
  const unsigned char *literal = text_or_empty(node->literal);
  int32_t length = node->literal_length;
  int32_t fence = code_span_fence_length(literal, length);
  bool all_spaces = true;
  for (int32_t i = 0; i < length && all_spaces; i++) all_spaces = literal[i] == ' ';
  bool pad = length == 0 || literal[0] == '`' || literal[length - 1] == '`' ||
             (literal[0] == ' ' && literal[length - 1] == ' ' && !all_spaces);
  write_repeated(renderer, '`', fence);
  if (pad) write_raw_text(renderer, " ");
  write_text(renderer, literal, allow_wrap, ESCAPE_RAW);
  if (pad) write_raw_text(renderer, " ");
  write_repeated(renderer, '`', fence);
}

// A link whose text is its URL (without "mailto:") and which has a scheme
// and no title is written as an autolink. Its text may be split over several
// adjacent text nodes; anything else after it would be lost in that form.
bool is_autolink(const orvel_node *link) {
  const unsigned char *url = link->as.link.url;
  if (!url || match_uri_scheme(url) == 0) return false;
  if (link->as.link.title && link->as.link.title[0]) return false;
  const char *target = reinterpret_cast<const char *>(url);
  if (strncmp(target, mailto_prefix, mailto_length) == 0) target += mailto_length;
  return children_spell_text(link, reinterpret_cast<const unsigned char *>(target), strlen(target));
}

void render_link_tail(orvel_renderer *renderer, orvel_node *node, bool title_may_wrap) {
  write_raw_text(renderer, "](");
  write_text(renderer, text_or_empty(node->as.link.url), false, ESCAPE_URL);
  const unsigned char *title = node->as.link.title;
  if (title && title[0]) {
    write_text(renderer, " \"", title_may_wrap, ESCAPE_RAW);
    write_text(renderer, title, false, ESCAPE_TITLE);
    write_raw_text(renderer, "\"");
  }
  write_raw_text(renderer, ")");
}

void render_soft_break(orvel_renderer *renderer, int options, bool allow_wrap) {
  if (options & ORVEL_OPT_HARD_BREAKS) {
    write_raw_text(renderer, "  ");
    request_newline(renderer);
  } else if (renderer->wrap_suppressed || renderer->wrap_width != 0 || (options & ORVEL_OPT_NO_BREAKS)) {
    write_text(renderer, " ", allow_wrap, ESCAPE_RAW);
  } else {
    request_newline(renderer);
  }
}

void enter_item(orvel_renderer *renderer, commonmark_state *state, orvel_node *node) {
  char marker[20];
  int64_t number;
  int32_t width = format_item_marker(state, node, marker, &number);
  write_raw_text(renderer, marker);
  renderer->at_content_start = true;
  for (int32_t i = 0; i < width; i++) orvel_strbuf_append_byte(renderer->line_prefix, ' ');
  if (state) push_item(state, number, width);
}

void exit_item(orvel_renderer *renderer, commonmark_state *state, orvel_node *node) {
  int32_t width;
  if (state && state->item_count > 0) {
    item_frame frame = state->items[--state->item_count];
    width = frame.width;
    state->closed_item = node;
    state->closed_number = frame.number;
  } else {
    char marker[20];
    int64_t number;
    width = format_item_marker(state, node, marker, &number);
  }
  orvel_strbuf_shorten(renderer->line_prefix, renderer->line_prefix->length - width);
  request_newline(renderer);
}

}  // namespace

int commonmark_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options) {
  commonmark_state *state = static_cast<commonmark_state *>(renderer->writer_state);
  bool entering = event == ORVEL_ITER_ENTER;
  // The first item keeps the list's own value, so that a blank line asked
  // for before a tight list is still written.
  if (!(entering && node->type == ORVEL_NODE_ITEM && !node->previous)) {
    renderer->in_tight_item = block_is_in_tight_item(containing_block(state, node));
  } else if (state) {
    state->inline_block_known = false;
  }
  bool allow_wrap = renderer->wrap_width > 0 && !(options & (ORVEL_OPT_NO_BREAKS | ORVEL_OPT_HARD_BREAKS));

  switch (node->type) {
    case ORVEL_NODE_BLOCK_QUOTE:
      if (entering) {
        write_raw_text(renderer, "> ");
        renderer->at_content_start = true;
        orvel_strbuf_append_chars(renderer->line_prefix, "> ", 2);
      } else {
        orvel_strbuf_shorten(renderer->line_prefix, renderer->line_prefix->length - 2);
        request_blank_line(renderer);
      }
      break;
    case ORVEL_NODE_LIST:
      if (!entering && node->next && node->next->type == ORVEL_NODE_LIST) {
        // Two lists in a row would otherwise read back as one.
        request_newline(renderer);
        write_raw_text(renderer, "<!-- end list -->");
        request_blank_line(renderer);
      }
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
    case ORVEL_NODE_HTML_BLOCK:
      request_blank_line(renderer);
      write_raw_text(renderer, node->literal);
      request_blank_line(renderer);
      break;
    case ORVEL_NODE_CUSTOM_BLOCK:
      request_blank_line(renderer);
      write_raw_text(renderer, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      request_blank_line(renderer);
      break;
    case ORVEL_NODE_PARAGRAPH:
      if (!entering) request_blank_line(renderer);
      break;
    case ORVEL_NODE_HEADING:
      if (entering) {
        int32_t level = node->as.heading.heading_level;
        write_repeated(renderer, '#', level < 1 ? 1 : level > 6 ? 6 : level);
        write_raw_text(renderer, " ");
        renderer->at_content_start = true;
        renderer->wrap_suppressed = true;
      } else {
        renderer->wrap_suppressed = false;
        request_blank_line(renderer);
      }
      break;
    case ORVEL_NODE_THEMATIC_BREAK:
      request_blank_line(renderer);
      write_raw_text(renderer, "-----");
      request_blank_line(renderer);
      break;
    case ORVEL_NODE_TEXT:
      write_text(renderer, text_or_empty(node->literal), allow_wrap, ESCAPE_BODY);
      break;
    case ORVEL_NODE_SOFTBREAK:
      render_soft_break(renderer, options, allow_wrap);
      break;
    case ORVEL_NODE_LINEBREAK:
      if (!(options & ORVEL_OPT_HARD_BREAKS)) write_raw_text(renderer, "  ");
      request_newline(renderer);
      break;
    case ORVEL_NODE_CODE:
      render_code_span(renderer, node, allow_wrap);
      break;
    case ORVEL_NODE_HTML_INLINE:
      write_raw_text(renderer, node->literal);
      break;
    case ORVEL_NODE_CUSTOM_INLINE:
      write_raw_text(renderer, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      break;
    case ORVEL_NODE_EMPH: {
      orvel_node *parent = node->parent;
      bool only_child_of_emph = parent && parent->type == ORVEL_NODE_EMPH && !node->previous && !node->next;
      write_raw_text(renderer, only_child_of_emph ? "_" : "*");
      break;
    }
    case ORVEL_NODE_STRONG:
      write_raw_text(renderer, "**");
      break;
    case ORVEL_NODE_LINK:
      if (entering) {
        if (is_autolink(node)) {
          const char *url = reinterpret_cast<const char *>(node->as.link.url);
          if (strncmp(url, mailto_prefix, mailto_length) == 0) url += mailto_length;
          write_raw_text(renderer, "<");
          write_raw_text(renderer, url);
          write_raw_text(renderer, ">");
          return 0;
        }
        write_raw_text(renderer, "[");
      } else {
        render_link_tail(renderer, node, false);
      }
      break;
    case ORVEL_NODE_IMAGE:
      if (entering) {
        write_raw_text(renderer, "![");
      } else {
        render_link_tail(renderer, node, allow_wrap);
      }
      break;
    default:
      break;
  }
  return 1;
}

static void release_commonmark_state(void *record) {
  commonmark_state *state = static_cast<commonmark_state *>(record);
  if (state->items) state->allocator->release(state->items);
}

void setup_commonmark_stream(text_stream *stream, orvel_mem_allocator *allocator, int options, int32_t width) {
  commonmark_state *state = static_cast<commonmark_state *>(allocator->zeroed_alloc(1, sizeof(commonmark_state)));
  state->allocator = allocator;
  int32_t wrap_width = (options & ORVEL_OPT_HARD_BREAKS) ? 0 : width;
  setup_text_renderer(&stream->renderer, allocator, &stream->output, &stream->line_prefix, options, wrap_width,
                      commonmark_escape_char, commonmark_render_node, state);
  stream->state = state;
  stream->settle = nullptr;
  stream->release_state = release_commonmark_state;
}

}  // namespace orvel

using namespace orvel;

extern "C" char *orvel_render_commonmark(orvel_node *root, int options, int width) {
  commonmark_state state = {};
  state.allocator = root->allocator;
  int32_t wrap_width = (options & ORVEL_OPT_HARD_BREAKS) ? 0 : width;
  char *result = run_text_renderer_with_state(root, options, wrap_width, commonmark_escape_char,
                                              commonmark_render_node, &state);
  if (state.items) state.allocator->release(state.items);
  return result;
}

