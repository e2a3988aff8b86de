// SPDX-License-Identifier: MIT
// The groff man writer: man macro requests for blocks, font escapes for
// inline markup, on the wrapping text renderer.
#include <stdio.h>
#include <string.h>

#include "core/strbuf.h"
#include "recognizers/recognizers.h"
#include "render/man_writer.h"
#include "render/text_renderer.h"
#include "tree/node.h"

namespace orvel {

// A hard line break: a paragraph break without vertical space. Requests
// must stand at the start of a line.
static void write_line_break(orvel_renderer *renderer) {
  request_newline(renderer);
  write_raw_text(renderer, ".PD 0\n.P\n.PD");
  request_newline(renderer);
}

// An indentation for a quote or an item's body; see man_max_indents.
static void open_indent(orvel_renderer *renderer, man_writer_state *state) {
  if (++state->open_indents > man_max_indents) return;
  request_newline(renderer);
  write_raw_text(renderer, ".RS");
  request_newline(renderer);
}

static void close_indent(orvel_renderer *renderer, man_writer_state *state) {
  if (state->open_indents-- > man_max_indents) return;
  request_newline(renderer);
  write_raw_text(renderer, ".RE");
  request_newline(renderer);
}

static void push_list(man_writer_state *state, const orvel_node *list) {
  reserve_array(state->allocator, &state->lists, &state->list_capacity, state->list_count + 1);
  man_list_counter *counter = &state->lists[state->list_count++];
  counter->list = list;
  counter->next_number = list->as.list.list_start;
}

static void pop_list(man_writer_state *state, const orvel_node *list) {
  if (state->list_count > 0 && state->lists[state->list_count - 1].list == list) state->list_count--;
}

// The list's start plus the number of items before this one. Counted as the
// items go by; by walking the siblings only when the walk began inside the
// list.
static int64_t item_number(man_writer_state *state, const orvel_node *item) {
  const orvel_node *list = item->parent;
  if (state->list_count > 0 && state->lists[state->list_count - 1].list == list) {
    return state->lists[state->list_count - 1].next_number++;
  }
  int64_t number = list->as.list.list_start;
  for (const orvel_node *sibling = item->previous; sibling; sibling = sibling->previous) number++;
  return number;
}

static void enter_item(orvel_renderer *renderer, man_writer_state *state, const orvel_node *item) {
  reserve_array(state->allocator, &state->frames, &state->frame_capacity, state->frame_count + 1);
  state->frames[state->frame_count++].blocks_seen = 0;
  request_newline(renderer);
  write_raw_text(renderer, ".IP ");
  const orvel_node *list = item->parent;
  if (list && list->type == ORVEL_NODE_LIST && list->as.list.list_type == ORVEL_LIST_ORDERED) {
    char tag[32];
    snprintf(tag, sizeof tag, "\"%lld.\" 4", static_cast<long long>(item_number(state, item)));
    write_raw_text(renderer, tag);
  } else {
    write_raw_text(renderer, "\\[bu] 2");
  }
  request_newline(renderer);
}

void man_exit_item(orvel_renderer *renderer, man_writer_state *state) {
  if (state->frame_count > 0) {
    if (state->frames[state->frame_count - 1].blocks_seen >= 2) close_indent(renderer, state);
    state->frame_count--;
  }
  request_newline(renderer);
}

int man_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options) {
  man_writer_state *state = static_cast<man_writer_state *>(renderer->writer_state);
  bool entering = event == ORVEL_ITER_ENTER;
  bool allow_wrap = renderer->wrap_width > 0 && !(options & ORVEL_OPT_NO_BREAKS);

  // The second and later blocks of an item are indented under its tag.
  if (entering && state->frame_count > 0 && node_is_block(node) && node->type != ORVEL_NODE_TABLE_ROW &&
      node->type != ORVEL_NODE_TABLE_CELL) {
    man_item_frame *frame = &state->frames[state->frame_count - 1];
    if (frame->blocks_seen < 2 && ++frame->blocks_seen == 2) open_indent(renderer, state);
  }

  int result;
  if (man_render_extension(renderer, state, node, entering, &result)) return result;

  switch (node->type) {
    case ORVEL_NODE_BLOCK_QUOTE:
      if (entering) open_indent(renderer, state);
      else close_indent(renderer, state);
      break;
    case ORVEL_NODE_LIST:
      if (entering) push_list(state, node);
      else pop_list(state, node);
      break;
    case ORVEL_NODE_ITEM:
      if (entering) enter_item(renderer, state, node);
      else man_exit_item(renderer, state);
      break;
    case ORVEL_NODE_CODE_BLOCK:
      request_newline(renderer);
      write_raw_text(renderer, ".IP\n.nf\n\\f[C]\n");
      write_text(renderer, text_or_empty(node->literal), false, ESCAPE_BODY);
      request_newline(renderer);
      write_raw_text(renderer, "\\f[]\n.fi");
      request_newline(renderer);
      break;
    case ORVEL_NODE_CUSTOM_BLOCK:
      request_newline(renderer);
      write_custom_text(renderer, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      request_newline(renderer);
      break;
    case ORVEL_NODE_PARAGRAPH:
      if (entering) {
        bool first_in_item = node->parent && !node->previous &&
                             (node->parent->type == ORVEL_NODE_ITEM || node->parent->type == ORVEL_NODE_FOOTNOTE_DEFINITION);
        if (!first_in_item) {
          request_newline(renderer);
          write_raw_text(renderer, ".PP");
          request_newline(renderer);
        }
      } else {
        request_newline(renderer);
      }
      break;
    case ORVEL_NODE_HEADING:
      request_newline(renderer);
      if (entering) {
        write_raw_text(renderer, node->as.heading.heading_level == 1 ? ".SH" : ".SS");
        request_newline(renderer);
      }
      break;
    case ORVEL_NODE_THEMATIC_BREAK:
      request_newline(renderer);
      write_raw_text(renderer, ".PP\n  *  *  *  *  *");
      request_newline(renderer);
      break;
    case ORVEL_NODE_TEXT:
      write_text(renderer, text_or_empty(node->literal), allow_wrap, ESCAPE_BODY);
      break;
    case ORVEL_NODE_SOFTBREAK:
      if (options & ORVEL_OPT_HARD_BREAKS) {
        write_line_break(renderer);
      } else if (renderer->wrap_width == 0 && !(options & ORVEL_OPT_NO_BREAKS)) {
        request_newline(renderer);
      } else {
        write_text(renderer, " ", allow_wrap, ESCAPE_RAW);
      }
      break;
    case ORVEL_NODE_LINEBREAK:
      write_line_break(renderer);
      break;
    case ORVEL_NODE_CODE:
      write_raw_text(renderer, "\\f[C]");
      write_text(renderer, text_or_empty(node->literal), allow_wrap, ESCAPE_BODY);
      write_raw_text(renderer, "\\f[]");
      break;
    case ORVEL_NODE_CUSTOM_INLINE:
      write_custom_text(renderer, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      break;
    case ORVEL_NODE_EMPH:
      write_raw_text(renderer, entering ? "\\f[I]" : "\\f[]");
      break;
    case ORVEL_NODE_STRONG:
      write_raw_text(renderer, entering ? "\\f[B]" : "\\f[]");
      break;
    case ORVEL_NODE_LINK:
      // In the safe default a URL that HTML would drop is not shown.
      if (!entering && (options & ORVEL_OPT_RAW_HTML || !node->as.link.url ||
                        !match_unsafe_url(node->as.link.url))) {
        write_raw_text(renderer, " (");
        write_text(renderer, text_or_empty(node->as.link.url), allow_wrap, ESCAPE_URL);
        write_raw_text(renderer, ")");
      }
      break;
    case ORVEL_NODE_IMAGE:
      write_raw_text(renderer, entering ? "[IMAGE: " : "]");
      break;
    default:  // document, HTML block, raw HTML: nothing
      break;
  }
  man_finish_node(renderer, state, node, entering);
  return 1;
}

namespace {

void release_man_state(void *record) {
  man_writer_state *state = static_cast<man_writer_state *>(record);
  man_release_extensions(state);
  if (state->frames) state->allocator->release(state->frames);
  if (state->lists) state->allocator->release(state->lists);
  state->allocator->release(state);
}

}  // namespace

// Blocks that count towards an item's body; rows and cells do not.
static bool counts_as_block(const orvel_node *node) {
  return node_is_block(node) && node->type != ORVEL_NODE_TABLE_ROW && node->type != ORVEL_NODE_TABLE_CELL;
}

// The indentations that the containers above root open for it when the
// whole document is written: one per block quote, and one per item or note
// whose body is indented by root's blocks, that is when root lies in its
// second block or later, below its first block, or is that block and holds
// blocks. A subtree written on its own is then flattened at the same depth.
static int32_t indents_open_above(const orvel_node *root) {
  int32_t indents = 0;
  // A block on the path below child, or in root.
  bool block_below = root->first_child && counts_as_block(root->first_child);
  const orvel_node *child = root;
  for (const orvel_node *up = root->parent; up; child = up, up = up->parent) {
    if (up->type == ORVEL_NODE_BLOCK_QUOTE) {
      indents++;
    } else if ((up->type == ORVEL_NODE_ITEM || up->type == ORVEL_NODE_FOOTNOTE_DEFINITION) &&
               (child->previous || block_below)) {
      indents++;
    }
    block_below = block_below || counts_as_block(child);
  }
  return indents;
}

void setup_man_stream(text_stream *stream, orvel_mem_allocator *allocator, orvel_node *root, int options,
                      int32_t width) {
  man_writer_state *state = static_cast<man_writer_state *>(allocator->zeroed_alloc(1, sizeof(man_writer_state)));
  state->allocator = allocator;
  state->root = root;
  state->open_indents = indents_open_above(root);
  setup_text_stream(stream, allocator, options, width,
                    {man_escape_char, man_render_node, man_may_start_line, release_man_state}, state);
}

}  // namespace orvel

using namespace orvel;

extern "C" char *orvel_render_man(orvel_node *root, int options, int width) {
  if (root == nullptr) return nullptr;
  text_stream stream;
  setup_man_stream(&stream, node_allocator(root), root, options, width < 0 ? 0 : width);
  char *result = render_text_tree(&stream, root);
  result = man_finish_output(static_cast<man_writer_state *>(stream.renderer.writer_state), result);
  release_text_stream(&stream);
  return result;
}
