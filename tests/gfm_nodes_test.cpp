// SPDX-License-Identifier: MIT
// The extension node types built through the API: their typed fields, the
// walker's view of them and text consolidation inside them.
#include <gtest/gtest.h>

#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"

namespace {

class GfmNodes : public CountingAllocatorTest {
 protected:
  orvel_node *make(orvel_node_type type) { return orvel_node_new_with_mem(type, counting_allocator()); }
  orvel_node *add(orvel_node *parent, orvel_node_type type) {
    orvel_node *node = make(type);
    EXPECT_EQ(orvel_node_append_child(parent, node), 1) << orvel_node_get_type_string(node);
    return node;
  }
};

// Each enumerated field: its default, the values it takes, out-of-range
// values and other node types refused without change.
TEST_F(GfmNodes, EnumeratedFields) {
  orvel_node *cell = make(ORVEL_NODE_TABLE_CELL);
  EXPECT_EQ(orvel_node_get_table_cell_alignment(cell), ORVEL_ALIGN_NONE);
  for (orvel_table_align a : {ORVEL_ALIGN_LEFT, ORVEL_ALIGN_CENTER, ORVEL_ALIGN_RIGHT, ORVEL_ALIGN_NONE}) {
    EXPECT_EQ(orvel_node_set_table_cell_alignment(cell, a), 1);
    EXPECT_EQ(orvel_node_get_table_cell_alignment(cell), a);
  }
  orvel_node_set_table_cell_alignment(cell, ORVEL_ALIGN_RIGHT);
  EXPECT_EQ(orvel_node_set_table_cell_alignment(cell, (orvel_table_align)4), 0);
  EXPECT_EQ(orvel_node_set_table_cell_alignment(cell, (orvel_table_align)-1), 0);
  EXPECT_EQ(orvel_node_get_table_cell_alignment(cell), ORVEL_ALIGN_RIGHT);

  orvel_node *row = make(ORVEL_NODE_TABLE_ROW);
  EXPECT_EQ(orvel_node_get_table_row_header(row), 0);
  EXPECT_EQ(orvel_node_set_table_row_header(row, 1), 1);
  EXPECT_EQ(orvel_node_get_table_row_header(row), 1);
  EXPECT_EQ(orvel_node_set_table_row_header(row, 2), 1);  // only 1 marks a header
  EXPECT_EQ(orvel_node_get_table_row_header(row), 0);

  orvel_node *item = make(ORVEL_NODE_ITEM);
  EXPECT_EQ(orvel_node_get_task_state(item), ORVEL_TASK_NONE);
  for (orvel_task_state t : {ORVEL_TASK_CHECKED, ORVEL_TASK_UNCHECKED, ORVEL_TASK_NONE}) {
    EXPECT_EQ(orvel_node_set_task_state(item, t), 1);
    EXPECT_EQ(orvel_node_get_task_state(item), t);
  }
  orvel_node_set_task_state(item, ORVEL_TASK_CHECKED);
  EXPECT_EQ(orvel_node_set_task_state(item, (orvel_task_state)3), 0);
  EXPECT_EQ(orvel_node_get_task_state(item), ORVEL_TASK_CHECKED);

  // Wrong types and NULL.
  orvel_node *list = make(ORVEL_NODE_LIST);
  EXPECT_EQ(orvel_node_set_task_state(list, ORVEL_TASK_CHECKED), 0);
  EXPECT_EQ(orvel_node_get_task_state(list), ORVEL_TASK_NONE);
  EXPECT_EQ(orvel_node_set_table_cell_alignment(row, ORVEL_ALIGN_LEFT), 0);
  EXPECT_EQ(orvel_node_get_table_cell_alignment(row), ORVEL_ALIGN_NONE);
  EXPECT_EQ(orvel_node_set_table_row_header(cell, 1), 0);
  EXPECT_EQ(orvel_node_get_table_row_header(cell), 0);
  EXPECT_EQ(orvel_node_get_table_row_header(nullptr), 0);
  EXPECT_EQ(orvel_node_get_task_state(nullptr), ORVEL_TASK_NONE);
  EXPECT_EQ(orvel_node_set_task_state(nullptr, ORVEL_TASK_CHECKED), 0);
  EXPECT_EQ(orvel_node_get_table_cell_alignment(nullptr), ORVEL_ALIGN_NONE);
  EXPECT_EQ(orvel_node_get_footnote_label(nullptr), nullptr);
  for (orvel_node *n : {cell, row, item, list}) orvel_node_free(n);
}

// A footnote reference is a leaf; tables, rows, cells, struck text and
// footnote definitions are entered and exited.
TEST_F(GfmNodes, WalkerAndConsolidation) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *table = add(doc, ORVEL_NODE_TABLE);
  orvel_node *cell = add(add(table, ORVEL_NODE_TABLE_ROW), ORVEL_NODE_TABLE_CELL);
  for (const char *s : {"a", "b"}) orvel_node_set_literal(add(cell, ORVEL_NODE_TEXT), s);
  orvel_node *strike = add(cell, ORVEL_NODE_STRIKETHROUGH);
  for (const char *s : {"c", "d"}) orvel_node_set_literal(add(strike, ORVEL_NODE_TEXT), s);
  orvel_node *para = add(add(doc, ORVEL_NODE_FOOTNOTE_DEFINITION), ORVEL_NODE_PARAGRAPH);
  add(para, ORVEL_NODE_FOOTNOTE_REFERENCE);

  orvel_consolidate_text_nodes(doc);
  std::string events;
  orvel_iter *iter = orvel_iter_new(doc);
  orvel_event_type ev;
  while ((ev = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    events += ev == ORVEL_ITER_ENTER ? "+" : "-";
    events += orvel_node_get_type_string(node);
    if (orvel_node_get_type(node) == ORVEL_NODE_TEXT) events += std::string("'") + orvel_node_get_literal(node);
    events += " ";
  }
  orvel_iter_free(iter);
  EXPECT_EQ(events,
            "+document +table +table_row +table_cell +text'ab +strikethrough +text'cd -strikethrough -table_cell "
            "-table_row -table +footnote_definition +paragraph +footnote_reference -paragraph -footnote_definition "
            "-document ");
  EXPECT_EQ(orvel_node_check(doc, nullptr), 0);
  orvel_node_free(doc);
}

}  // namespace
