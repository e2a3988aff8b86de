// SPDX-License-Identifier: MIT
// HTML for the extension nodes (tables, task items, footnotes) and the tag
// filter, used by the HTML writer.
#pragma once

#include "core/strbuf.h"
#include "orvel.h"
#include "render/footnote_index.h"
#include "tree/node.h"

namespace orvel {

// Table markup around a row: <thead>/<tbody> open before and close after.
void write_table_row_html(orvel_strbuf *out, const orvel_node *row, bool entering, int options);
void write_table_cell_html(orvel_strbuf *out, const orvel_node *cell, bool entering, int options);
void write_table_html(orvel_strbuf *out, const orvel_node *table, bool entering, int options);
// The checkbox of a task item, when node is a task item or the paragraph
// that opens one.
void write_task_checkbox_html(orvel_strbuf *out, const orvel_node *node);
inline bool starts_task_item(const orvel_node *paragraph) {
  const orvel_node *item = paragraph->parent;
  return item != nullptr && item->task_state != ORVEL_TASK_NONE && item->type == ORVEL_NODE_ITEM &&
         item->first_child == paragraph;
}
void write_footnote_reference_html(orvel_strbuf *out, footnote_index *index, orvel_node *root, const orvel_node *ref);
void write_footnote_definition_html(orvel_strbuf *out, footnote_index *index, orvel_node *root,
                                    const orvel_node *definition, bool entering, int options);
// Back links of the definition that the paragraph ends, when it ends one.
inline bool ends_footnote_definition(const orvel_node *paragraph) {
  const orvel_node *parent = paragraph->parent;
  return parent != nullptr && parent->type == ORVEL_NODE_FOOTNOTE_DEFINITION && parent->last_child == paragraph;
}
void write_footnote_backrefs_html(orvel_strbuf *out, footnote_index *index, orvel_node *root,
                                  const orvel_node *definition);
// Raw HTML with the "<" of each filtered tag written as "&lt;".
void copy_tag_filtered(orvel_strbuf *out, const unsigned char *html, int32_t length);

}  // namespace orvel
