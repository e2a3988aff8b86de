// SPDX-License-Identifier: MIT
// The man writer's output for the extension nodes other than tables:
// struck text, task markers and footnotes, as readable text. A reference
// is its number in brackets; the notes follow the rendered tree as tagged
// paragraphs, in the order of first reference.
#include <stdio.h>
#include <string.h>

#include "core/memory.h"
#include "render/man_writer.h"
#include "render/text_renderer.h"
#include "tree/node.h"

namespace orvel {

namespace {

// A note is set like an item whose tag is its number.
void write_note(orvel_renderer *renderer, man_writer_state *state, const footnote_note &note, int options) {
  char tag[40];
  snprintf(tag, sizeof tag, ".IP \"[%d]\" 4", note.number);
  request_newline(renderer);
  write_raw_text(renderer, tag);
  request_newline(renderer);
  reserve_array(state->allocator, &state->frames, &state->frame_capacity, state->frame_count + 1);
  state->frames[state->frame_count++].blocks_seen = 0;
  orvel_iter *iter = orvel_iter_new(note.definition);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    if (node == note.definition) continue;
    if (!man_render_node(renderer, node, event, options)) orvel_iter_reset(iter, node, ORVEL_ITER_EXIT);
  }
  orvel_iter_free(iter);
  man_exit_item(renderer, state);
}

}  // namespace

bool man_render_extension(orvel_renderer *renderer, man_writer_state *state, orvel_node *node, bool entering,
                          int *result) {
  *result = 1;
  switch (node->type) {
    case ORVEL_NODE_TABLE:
    case ORVEL_NODE_TABLE_ROW:
    case ORVEL_NODE_TABLE_CELL:
      *result = man_render_table_part(renderer, state, node, entering);
      return true;
    case ORVEL_NODE_SOFTBREAK:
    case ORVEL_NODE_LINEBREAK:
      return write_break_in_table(renderer, node);
    case ORVEL_NODE_STRIKETHROUGH:
      write_raw_text(renderer, entering ? "[STRUCK: " : "]");
      return true;
    case ORVEL_NODE_FOOTNOTE_REFERENCE: {
      int32_t number = footnote_notes_refer(&state->footnotes, state->root, node);
      if (number == 0) {
        // No note to refer to: the reference stays as written.
        write_raw_text(renderer, "[^");
        write_text(renderer, text_or_empty(reinterpret_cast<const unsigned char *>(orvel_node_get_footnote_label(node))),
                   false, ESCAPE_BODY);
        write_raw_text(renderer, "]");
      } else {
        char mark[24];
        snprintf(mark, sizeof mark, "[%d]", number);
        write_raw_text(renderer, mark);
      }
      return true;
    }
    case ORVEL_NODE_FOOTNOTE_DEFINITION:
      // Written after the tree if referenced; as it stands only when it is
      // what is rendered.
      *result = node == state->root ? 1 : 0;
      return true;
    default:
      return false;
  }
}

void man_finish_node(orvel_renderer *renderer, man_writer_state *state, orvel_node *node, bool entering) {
  if (entering) {
    orvel_task_state task = orvel_node_get_task_state(node);
    if (task != ORVEL_TASK_NONE) write_raw_text(renderer, task == ORVEL_TASK_CHECKED ? "[x] " : "[ ] ");
    return;
  }
  if (node != state->root) return;
  footnote_note note;
  while (footnote_notes_next(&state->footnotes, &note)) write_note(renderer, state, note, renderer->option_bits);
}

void man_release_extensions(man_writer_state *state) {
  footnote_notes_release(&state->footnotes);
  if (state->table.block_widths) state->allocator->release(state->table.block_widths);
}

char *man_finish_output(man_writer_state *state, char *output) {
  if (!state->wrote_tbl_table) return output;
  // man runs the preprocessors that the first line names.
  static const char tbl_line[] = "'\\\" t\n";
  orvel_strbuf result;
  orvel_strbuf_setup(state->allocator, &result, 0);
  orvel_strbuf_append_cstr(&result, tbl_line);
  orvel_strbuf_append_cstr(&result, output);
  state->allocator->release(output);
  return reinterpret_cast<char *>(orvel_strbuf_take(&result));
}

}  // namespace orvel
