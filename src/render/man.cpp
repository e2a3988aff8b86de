// SPDX-License-Identifier: MIT
// The groff man writer: man macro requests for blocks, font escapes for
// inline markup, on the wrapping text renderer.
#include <stdio.h>
#include <string.h>

#include "core/strbuf.h"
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

static void exit_item(orvel_renderer *renderer, man_writer_state *state) {
  if (state->frame_count > 0) {
    if (state->frames[state->frame_count - 1].blocks_seen >= 2) {
      request_newline(renderer);
      write_raw_text(renderer, ".RE");
    }
    state->frame_count--;
  }
  request_newline(renderer);
}

int man_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options) {
  man_writer_state *state = static_cast<man_writer_state *>(renderer->writer_state);
  bool entering = event == ORVEL_ITER_ENTER;
  bool allow_wrap = renderer->wrap_width > 0 && !(options & ORVEL_OPT_NO_BREAKS);

  // The second and later blocks of an item are indented under its tag.
  if (entering && state->frame_count > 0 && node_is_block(node)) {
    man_item_frame *frame = &state->frames[state->frame_count - 1];
    if (frame->blocks_seen < 2 && ++frame->blocks_seen == 2) {
      request_newline(renderer);
      write_raw_text(renderer, ".RS");
      request_newline(renderer);
    }
  }

  switch (node->type) {
    case ORVEL_NODE_BLOCK_QUOTE:
      request_newline(renderer);
      write_raw_text(renderer, entering ? ".RS" : ".RE");
      request_newline(renderer);
      break;
    case ORVEL_NODE_LIST:
      if (entering) push_list(state, node);
      else pop_list(state, node);
      break;
    case ORVEL_NODE_ITEM:
      if (entering) enter_item(renderer, state, node);
      else exit_item(renderer, state);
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
        bool first_in_item = node->parent && node->parent->type == ORVEL_NODE_ITEM && !node->previous;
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
      if (!entering) {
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
  return 1;
}

// Inserts "\&" before every guarded "." or "'" that wrapping moved to the
// start of a line. The man writer never sets a line prefix, so breaking a
// line turns a space into a line feed in place and positions stay valid.
static char *guard_wrapped_line_starts(orvel_mem_allocator *allocator, char *text, const man_writer_state *state) {
  int32_t moved = 0;
  for (int32_t i = 0; i < state->guard_count; i++) {
    if (text[state->guard_positions[i] - 1] == '\n') moved++;
  }
  if (moved == 0) return text;
  int32_t length = static_cast<int32_t>(strlen(text));
  orvel_strbuf result;
  orvel_strbuf_setup(allocator, &result, length + 2 * moved);
  int32_t copied = 0;
  for (int32_t i = 0; i < state->guard_count; i++) {
    int32_t position = state->guard_positions[i];
    if (text[position - 1] != '\n') continue;
    orvel_strbuf_append_chars(&result, text + copied, position - copied);
    orvel_strbuf_append_chars(&result, "\\&", 2);
    copied = position;
  }
  orvel_strbuf_append_chars(&result, text + copied, length - copied);
  allocator->release(text);
  return reinterpret_cast<char *>(orvel_strbuf_take(&result));
}

static void release_man_state(void *record) {
  man_writer_state *state = static_cast<man_writer_state *>(record);
  if (state->frames) state->allocator->release(state->frames);
  if (state->lists) state->allocator->release(state->lists);
  if (state->guard_positions) state->allocator->release(state->guard_positions);
}

// Applies the guards of the first `length` bytes (no later wrapping can
// move a line start there) and moves the others back by `length`.
static int32_t settle_man_output(text_stream *stream, int32_t length) {
  man_writer_state *state = static_cast<man_writer_state *>(stream->state);
  orvel_strbuf *output = &stream->output;
  int32_t done = 0;
  int32_t inserted = 0;
  while (done < state->guard_count && state->guard_positions[done] <= length) {
    int32_t position = state->guard_positions[done] + inserted;
    if (output->bytes[position - 1] == '\n') {
      orvel_strbuf_grow(output, output->length + 2);
      memmove(output->bytes + position + 2, output->bytes + position, static_cast<size_t>(output->length - position + 1));
      memcpy(output->bytes + position, "\\&", 2);
      output->length += 2;
      inserted += 2;
    }
    done++;
  }
  for (int32_t i = done; i < state->guard_count; i++) state->guard_positions[i - done] = state->guard_positions[i] - length;
  state->guard_count -= done;
  return length + inserted;
}

void setup_man_stream(text_stream *stream, orvel_mem_allocator *allocator, int options, int32_t width) {
  man_writer_state *state = static_cast<man_writer_state *>(allocator->zeroed_alloc(1, sizeof(man_writer_state)));
  state->allocator = allocator;
  setup_text_renderer(&stream->renderer, allocator, &stream->output, &stream->line_prefix, options, width,
                      man_escape_char, man_render_node, state);
  stream->state = state;
  stream->settle = settle_man_output;
  stream->release_state = release_man_state;
}

}  // namespace orvel

using namespace orvel;

extern "C" char *orvel_render_man(orvel_node *root, int options, int width) {
  man_writer_state state = {};
  state.allocator = root->allocator;
  char *result = run_text_renderer_with_state(root, options, width, man_escape_char, man_render_node, &state);
  result = guard_wrapped_line_starts(root->allocator, result, &state);
  if (state.frames) state.allocator->release(state.frames);
  if (state.lists) state.allocator->release(state.lists);
  if (state.guard_positions) state.allocator->release(state.guard_positions);
  return result;
}

