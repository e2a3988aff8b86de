// SPDX-License-Identifier: MIT
// The LaTeX writer's output for the extension nodes. Tables are tabular
// environments; struck text is a box with a rule through it; task items
// start with a box; a footnote reference is \footnotemark and its note
// follows as \footnotetext once the block that holds the reference is
// closed, which works in headings and table cells as well. Everything here
// uses LaTeX's own commands only.
#include <stdio.h>
#include <string.h>

#include "core/strbuf.h"
#include "render/latex_writer.h"
#include "render/text_renderer.h"
#include "tree/node.h"

namespace orvel {

namespace {

const char *column_letter(orvel_table_align alignment) {
  switch (alignment) {
    case ORVEL_ALIGN_CENTER: return "c";
    case ORVEL_ALIGN_RIGHT: return "r";
    default: return "l";
  }
}

// Starts a tabular with as many columns as its longest row has cells,
// aligned as the cells of the first row say.
void enter_table(orvel_renderer *renderer, orvel_node *table) {
  int32_t columns = 1;
  for (orvel_node *row = table->first_child; row; row = row->next) {
    int32_t cells = 0;
    for (orvel_node *cell = row->first_child; cell; cell = cell->next) cells++;
    if (cells > columns) columns = cells;
  }
  request_blank_line(renderer);
  write_raw_text(renderer, "\\noindent\\begin{tabular}{");
  orvel_node *cell = table->first_child->first_child;
  for (int32_t i = 0; i < columns; i++) {
    write_raw_text(renderer, column_letter(orvel_node_get_table_cell_alignment(cell)));
    if (cell) cell = cell->next;
  }
  write_raw_text(renderer, "}");
  request_newline(renderer);
}

// Only the first row can be the header row, and only when marked so.
bool is_header_row(orvel_node *row) {
  return row && row->parent && row->parent->first_child == row && orvel_node_get_table_row_header(row) == 1;
}

// "\\" looks ahead for "*" (and "["), so a row after it must not start
// with one.
bool starts_with_star(const orvel_node *cell) {
  const orvel_node *node = cell->first_child;
  while (node && node->first_child) node = node->first_child;
  return node && node->type == ORVEL_NODE_TEXT && node->literal && node->literal[0] == '*';
}

// Returns 0 for a table without rows, which is skipped.
int render_table_part(orvel_renderer *renderer, latex_writer_state *state, orvel_node *node, bool entering) {
  switch (node->type) {
    case ORVEL_NODE_TABLE:
      if (!node->first_child) return 0;
      if (entering) {
        enter_table(renderer, node);
        renderer->in_table = true;
      } else {
        write_raw_text(renderer, "\\end{tabular}");
        request_blank_line(renderer);
        renderer->in_table = false;
        latex_write_pending_notes(renderer, state);
      }
      break;
    case ORVEL_NODE_TABLE_ROW:
      if (!entering) {
        write_raw_text(renderer, is_header_row(node) ? " \\\\ \\hline" : " \\\\");
        request_newline(renderer);
      }
      break;
    default: {  // cell
      bool header = is_header_row(node->parent);
      if (entering) {
        if (node->previous) write_raw_text(renderer, " & ");
        else if (!header && starts_with_star(node)) write_raw_text(renderer, "{}");
        if (header) write_raw_text(renderer, "\\textbf{");
      } else if (header) {
        write_raw_text(renderer, "}");
      }
      break;
    }
  }
  return 1;
}

// Code in a note is an argument, where verbatim cannot work: each line is
// set in typewriter type with its spaces kept.
void write_code_in_argument(orvel_renderer *renderer, const unsigned char *code, int32_t length) {
  request_blank_line(renderer);
  write_raw_text(renderer, "{\\ttfamily\\noindent");
  orvel_strbuf piece;
  orvel_strbuf_setup(renderer->allocator, &piece, 0);
  int32_t i = 0;
  while (i < length) {
    request_newline(renderer);
    write_raw_text(renderer, "\\mbox{}");
    while (i < length && code[i] != '\n') {
      if (code[i] == ' ' || code[i] == '\t') {
        write_raw_text(renderer, "\\ ");
        i++;
        continue;
      }
      int32_t end = i;
      while (end < length && code[end] != '\n' && code[end] != ' ' && code[end] != '\t') end++;
      orvel_strbuf_assign(&piece, code + i, end - i);
      write_text(renderer, piece.bytes, false, ESCAPE_BODY);
      i = end;
    }
    i++;  // the line feed
    write_raw_text(renderer, i < length ? "\\\\" : "\\par}");
  }
  if (length == 0) write_raw_text(renderer, "\\mbox{}\\par}");
  orvel_strbuf_release(&piece);
  request_blank_line(renderer);
}

// Writes a note's blocks as the argument of \footnotetext, walking them
// with the writer's own node handling.
void write_note(orvel_renderer *renderer, latex_writer_state *state, const footnote_note &note, int options) {
  char opening[40];
  snprintf(opening, sizeof opening, "\\footnotetext[%d]{", note.number);
  request_newline(renderer);
  write_raw_text(renderer, opening);
  state->in_note = true;
  state->horizontal_mode = false;
  orvel_iter *iter = orvel_iter_new(note.definition);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    if (node == note.definition) continue;
    if (!latex_render_node(renderer, node, event, options)) orvel_iter_reset(iter, node, ORVEL_ITER_EXIT);
  }
  orvel_iter_free(iter);
  write_raw_text(renderer, "}");
  request_blank_line(renderer);
  state->in_note = false;
  state->horizontal_mode = false;
}

void write_task_box(orvel_renderer *renderer, latex_writer_state *state, orvel_node *item) {
  orvel_task_state task = orvel_node_get_task_state(item);
  if (task == ORVEL_TASK_NONE) return;
  write_raw_text(renderer, task == ORVEL_TASK_CHECKED ? "\\fbox{x} " : "\\fbox{\\phantom{x}} ");
  state->horizontal_mode = true;
}

}  // namespace

void latex_write_pending_notes(orvel_renderer *renderer, latex_writer_state *state) {
  if (state->in_note || renderer->in_table) return;
  footnote_note note;
  while (footnote_notes_next(&state->footnotes, &note)) write_note(renderer, state, note, renderer->option_bits);
}

bool latex_render_extension(orvel_renderer *renderer, latex_writer_state *state, orvel_node *node, bool entering,
                            int *result) {
  *result = 1;
  switch (node->type) {
    case ORVEL_NODE_TABLE:
    case ORVEL_NODE_TABLE_ROW:
    case ORVEL_NODE_TABLE_CELL:
      *result = render_table_part(renderer, state, node, entering);
      return true;
    case ORVEL_NODE_SOFTBREAK:
    case ORVEL_NODE_LINEBREAK:
      return write_break_in_table(renderer, node);
    case ORVEL_NODE_CODE_BLOCK:
      if (!state->in_note) return false;
      write_code_in_argument(renderer, node->literal, node->literal_length);
      return true;
    case ORVEL_NODE_STRIKETHROUGH:
      if (entering ? latex_open_group(state) : latex_close_group(state)) {
        write_raw_text(renderer, entering ? "{\\leavevmode\\setbox0\\hbox{" : "}\\rlap{\\rule[0.5ex]{\\wd0}{0.4pt}}\\box0}");
      }
      state->horizontal_mode = true;
      return true;
    case ORVEL_NODE_FOOTNOTE_REFERENCE: {
      int32_t number = footnote_notes_refer(&state->footnotes, state->root, node);
      if (number == 0) {
        // No note to refer to: the reference stays as written.
        write_raw_text(renderer, "{[}\\^{}");
        write_text(renderer, text_or_empty(reinterpret_cast<const unsigned char *>(orvel_node_get_footnote_label(node))),
                   false, ESCAPE_BODY);
        write_raw_text(renderer, "{]}");
      } else {
        char mark[40];
        snprintf(mark, sizeof mark, "\\protect\\footnotemark[%d]", number);
        write_raw_text(renderer, mark);
      }
      state->horizontal_mode = true;
      return true;
    }
    case ORVEL_NODE_FOOTNOTE_DEFINITION:
      // Written where it is first referenced, if at all; as it stands only
      // when it is what is rendered.
      *result = node == state->root ? 1 : 0;
      return true;
    default:
      return false;
  }
}

void latex_finish_node(orvel_renderer *renderer, latex_writer_state *state, orvel_node *node, bool entering) {
  if (entering) {
    if (node->type == ORVEL_NODE_ITEM) write_task_box(renderer, state, node);
  } else if (node_is_block(node)) {
    latex_write_pending_notes(renderer, state);
  }
}

}  // namespace orvel
