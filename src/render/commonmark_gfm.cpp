// SPDX-License-Identifier: MIT
// The CommonMark writer's output for the extension nodes: pipe tables,
// ~~struck text~~, [^label] footnote references and definitions, and the
// [ ] / [x] markers of task items.
#include <string.h>

#include "render/commonmark.h"
#include "tree/node.h"

namespace orvel {

namespace {

// Width of the line prefix that the lines of a footnote definition after
// its first carry, so that they continue it.
const int32_t definition_indent = 4;

const char *delimiter_cell(orvel_table_align alignment) {
  switch (alignment) {
    case ORVEL_ALIGN_LEFT: return " :-- |";
    case ORVEL_ALIGN_CENTER: return " :-: |";
    case ORVEL_ALIGN_RIGHT: return " --: |";
    default: return " --- |";
  }
}

// The row under the header row: one cell per header cell, with its
// alignment.
void write_delimiter_row(orvel_renderer *renderer, orvel_node *header) {
  request_newline(renderer);
  write_raw_text(renderer, "|");
  if (!header->first_child) write_raw_text(renderer, delimiter_cell(ORVEL_ALIGN_NONE));
  for (orvel_node *cell = header->first_child; cell; cell = cell->next) {
    write_raw_text(renderer, delimiter_cell(orvel_node_get_table_cell_alignment(cell)));
  }
}

void write_footnote_label(orvel_renderer *renderer, orvel_node *node) {
  write_raw_text(renderer, "[^");
  write_text(renderer, text_or_empty(reinterpret_cast<const unsigned char *>(orvel_node_get_footnote_label(node))),
             false, ESCAPE_RAW);
  write_raw_text(renderer, "]");
}

void render_table_part(orvel_renderer *renderer, orvel_node *node, bool entering) {
  switch (node->type) {
    case ORVEL_NODE_TABLE:
      // A row must stay on one line; pipes in its text are escaped. The
      // block before has asked for the blank line that must come first.
      renderer->in_table = entering;
      renderer->wrap_suppressed = entering;
      if (!entering) request_blank_line(renderer);
      break;
    case ORVEL_NODE_TABLE_ROW:
      if (entering) {
        write_raw_text(renderer, "|");
      } else {
        if (node->parent && node->parent->first_child == node) write_delimiter_row(renderer, node);
        request_newline(renderer);
      }
      break;
    default:  // cell
      write_raw_text(renderer, entering ? " " : " |");
      break;
  }
}

}  // namespace

bool commonmark_render_extension(orvel_renderer *renderer, orvel_node *node, bool entering) {
  switch (node->type) {
    case ORVEL_NODE_TABLE:
    case ORVEL_NODE_TABLE_ROW:
    case ORVEL_NODE_TABLE_CELL:
      render_table_part(renderer, node, entering);
      return true;
    case ORVEL_NODE_SOFTBREAK:
    case ORVEL_NODE_LINEBREAK:
      return write_break_in_table(renderer, node);
    case ORVEL_NODE_STRIKETHROUGH:
      write_raw_text(renderer, "~~");
      return true;
    case ORVEL_NODE_FOOTNOTE_REFERENCE:
      write_footnote_label(renderer, node);
      return true;
    case ORVEL_NODE_FOOTNOTE_DEFINITION:
      // Its blocks follow the label like an item's follow its marker.
      if (entering) {
        write_footnote_label(renderer, node);
        write_raw_text(renderer, ": ");
        renderer->at_content_start = true;
        renderer->at_container_start = true;
        for (int32_t i = 0; i < definition_indent; i++) orvel_strbuf_append_byte(renderer->line_prefix, ' ');
      } else {
        orvel_strbuf_shorten(renderer->line_prefix, renderer->line_prefix->length - definition_indent);
        request_blank_line(renderer);
      }
      return true;
    default:
      return false;
  }
}

void write_task_marker(orvel_renderer *renderer, orvel_node *item) {
  orvel_task_state task = orvel_node_get_task_state(item);
  // The marker is read back only at the start of a paragraph.
  if (task == ORVEL_TASK_NONE || !item->first_child || item->first_child->type != ORVEL_NODE_PARAGRAPH) return;
  write_raw_text(renderer, task == ORVEL_TASK_CHECKED ? "[x] " : "[ ] ");
}

bool follows_task_marker(const orvel_node *paragraph) {
  const orvel_node *item = paragraph->parent;
  return item && item->type == ORVEL_NODE_ITEM && item->first_child == paragraph &&
         item->task_state != ORVEL_TASK_NONE;
}

void write_code_span_text(orvel_renderer *renderer, const unsigned char *literal, int32_t length) {
  if (!renderer->in_table || !memchr(literal, '|', static_cast<size_t>(length))) {
    write_text(renderer, literal, length, false, ESCAPE_RAW);
    return;
  }
  // Cells are split at unescaped pipes before their inlines are read, code
  // spans included, and "\|" stands for a pipe there.
  orvel_strbuf escaped;
  orvel_strbuf_setup(renderer->allocator, &escaped, 0);
  for (int32_t i = 0; i < length; i++) {
    if (literal[i] == '|') orvel_strbuf_append_byte(&escaped, '\\');
    orvel_strbuf_append_byte(&escaped, literal[i]);
  }
  write_text(renderer, escaped.bytes, escaped.length, false, ESCAPE_RAW);
  orvel_strbuf_release(&escaped);
}

}  // namespace orvel
