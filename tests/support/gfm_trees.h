// SPDX-License-Identifier: MIT
// Trees that use every extension node, built through the node functions,
// for the writers' consumer checks. Header-only.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "orvel.h"

namespace gfm_trees {

// Allocator of the nodes built here; NULL for the default one.
inline orvel_mem_allocator *tree_memory = nullptr;

// The builders below get their nodes through here. tree_memory is read at each call, so set it
// before building starts if the whole tree is to come from one allocator.
inline orvel_node *new_node(orvel_node_type type) {
  return tree_memory ? orvel_node_new_with_mem(type, tree_memory) : orvel_node_new(type);
}

// Children are built first, as arguments, and then attached in the order given. Trees are
// therefore written inside out, and the caller ends up with the root, through which the whole tree
// is freed.
inline orvel_node *node(orvel_node_type type, std::initializer_list<orvel_node *> children = {}) {
  orvel_node *result = new_node(type);
  for (orvel_node *child : children) orvel_node_append_child(result, child);
  return result;
}

inline orvel_node *with_literal(orvel_node_type type, const char *literal) {
  orvel_node *result = new_node(type);
  orvel_node_set_literal(result, literal);
  return result;
}
inline orvel_node *text(const char *literal) { return with_literal(ORVEL_NODE_TEXT, literal); }
inline orvel_node *code(const char *literal) { return with_literal(ORVEL_NODE_CODE, literal); }
inline orvel_node *code_block(const char *literal) { return with_literal(ORVEL_NODE_CODE_BLOCK, literal); }
inline orvel_node *paragraph(std::initializer_list<orvel_node *> children) {
  return node(ORVEL_NODE_PARAGRAPH, children);
}
inline orvel_node *struck(std::initializer_list<orvel_node *> children) {
  return node(ORVEL_NODE_STRIKETHROUGH, children);
}

// With no children this is an empty cell, which the trees below use on purpose.
inline orvel_node *cell(orvel_table_align alignment, std::initializer_list<orvel_node *> children = {}) {
  orvel_node *result = node(ORVEL_NODE_TABLE_CELL, children);
  orvel_node_set_table_cell_alignment(result, alignment);
  return result;
}
inline orvel_node *cell(std::initializer_list<orvel_node *> children = {}) { return cell(ORVEL_ALIGN_NONE, children); }
inline orvel_node *row(std::initializer_list<orvel_node *> cells, bool header = false) {
  orvel_node *result = node(ORVEL_NODE_TABLE_ROW, cells);
  orvel_node_set_table_row_header(result, header ? 1 : 0);
  return result;
}

inline orvel_node *link(const char *url, std::initializer_list<orvel_node *> children) {
  orvel_node *result = node(ORVEL_NODE_LINK, children);
  orvel_node_set_url(result, url);
  return result;
}

// Stores only the label and does not look for a definition, so a reference may come before its
// note or have none at all.
inline orvel_node *reference(const char *label) {
  orvel_node *result = new_node(ORVEL_NODE_FOOTNOTE_REFERENCE);
  orvel_node_set_footnote_label(result, label);
  return result;
}
inline orvel_node *definition(const char *label, std::initializer_list<orvel_node *> blocks) {
  orvel_node *result = node(ORVEL_NODE_FOOTNOTE_DEFINITION, blocks);
  orvel_node_set_footnote_label(result, label);
  return result;
}

// Only items that carry a task state are built here; a plain item is made with
// node(ORVEL_NODE_ITEM, ...).
inline orvel_node *task(orvel_task_state state, std::initializer_list<orvel_node *> blocks) {
  orvel_node *result = node(ORVEL_NODE_ITEM, blocks);
  orvel_node_set_task_state(result, state);
  return result;
}
inline orvel_node *list(orvel_list_type type, bool tight, std::initializer_list<orvel_node *> items) {
  orvel_node *result = node(ORVEL_NODE_LIST, items);
  orvel_node_set_list_type(result, type);
  orvel_node_set_list_tight(result, tight ? 1 : 0);
  // A start number is set for ordered lists only; they begin at 1.
  if (type == ORVEL_LIST_ORDERED) orvel_node_set_list_start(result, 1);
  return result;
}

inline orvel_node *heading(int level, std::initializer_list<orvel_node *> children) {
  orvel_node *result = node(ORVEL_NODE_HEADING, children);
  orvel_node_set_heading_level(result, level);
  return result;
}

// Every extension node in the places where writers most easily go wrong:
// tables in quotes, items and notes; notes referred to from headings,
// cells, struck text and other notes (in a cycle); a reference without a
// note and a note without a reference; text that the writers must escape.
inline orvel_node *every_extension() {
  // Used both in a table cell and in a paragraph, since a character may need different escaping in
  // the two places.
  const char *specials = "| ~ # $ % & { } _ ^ \\ < > [ ] * ` ' \" -- T} .dot";
  // Only the header cells carry alignments; the body cells keep ORVEL_ALIGN_NONE. The fourth row
  // has one cell under a three-column header, and the last one has line breaks inside a cell and
  // an empty cell. Cells holding just "_" or "=" are there because tbl draws a rule for them.
  orvel_node *table = node(
      ORVEL_NODE_TABLE,
      {row({cell(ORVEL_ALIGN_LEFT, {text("Left")}), cell(ORVEL_ALIGN_CENTER, {code("a|b`c")}),
            cell(ORVEL_ALIGN_RIGHT, {struck({text("struck")}), reference("note")})},
           true),
       row({cell({text("*star")}), cell({text("x|y")}), cell({link("http://example.com/a_b", {text("link")})})}),
       row({cell({text(".dot")}), cell({text("_")}), cell({text(specials)})}),
       row({cell({text("'quote")})}),
       row({cell({text("a"), node(ORVEL_NODE_SOFTBREAK), text("b"), node(ORVEL_NODE_LINEBREAK), text("c")}), cell(),
            cell({text("=")})})});
  // "Note" and "CYCLE-A" differ in case from the labels of their definitions, so they resolve only
  // if matching ignores case. cycle-a refers to cycle-b, which refers back, so following
  // references without marking visited notes would not end. The code block in "note" has lines
  // that would close a LaTeX verbatim environment, end a tbl text block or start a roff request if
  // written out raw.
  return node(
      ORVEL_NODE_DOCUMENT,
      {heading(1, {text("Title"), reference("cycle-a")}),
       paragraph({text("Text "), struck({text("struck "), node(ORVEL_NODE_EMPH, {text("and emphasised")})}),
                  text(" with a note"), reference("Note"), text("."), node(ORVEL_NODE_SOFTBREAK), text(specials),
                  node(ORVEL_NODE_LINEBREAK), text("~~not struck~~ [ ] [^note]")}),
       table,
       list(ORVEL_LIST_BULLET, true,
            {task(ORVEL_TASK_UNCHECKED, {paragraph({text("to do")})}),
             task(ORVEL_TASK_CHECKED, {paragraph({text("done "), reference("note")})}),
             node(ORVEL_NODE_ITEM, {paragraph({text("[ ] not a task")})})}),
       list(ORVEL_LIST_ORDERED, false,
            {task(ORVEL_TASK_CHECKED, {paragraph({text("first")}), paragraph({text("second")})}),
             task(ORVEL_TASK_UNCHECKED, {code_block("code\n")})}),
       node(ORVEL_NODE_BLOCK_QUOTE,
            {node(ORVEL_NODE_TABLE, {row({cell({text("quoted")}), cell({text("table")})}, true),
                                     row({cell({reference("cycle-b")}), cell()})})}),
       paragraph({text("Undefined "), reference("missing"), text(" and "), reference("cycle-b")}),
       definition("note", {paragraph({text("A "), node(ORVEL_NODE_EMPH, {text("note")}), text(" with code:")}),
                           code_block("code  with   spaces\n\\end{verbatim}\nT}\n.so x\n'x\n\n  last\n"),
                           list(ORVEL_LIST_BULLET, true, {node(ORVEL_NODE_ITEM, {paragraph({text("item")})})})}),
       definition("cycle-a", {paragraph({text("Refers to "), reference("cycle-b")})}),
       definition("cycle-b", {paragraph({text("Refers back "), reference("CYCLE-A")}),
                              node(ORVEL_NODE_TABLE, {row({cell({text("in")}), cell({text("note")})}, true)})}),
       definition("unused", {paragraph({text("never written")})})});
}

// A table of rows x columns cells (the first row its header) holding the
// text that content gives for (row, column).
inline orvel_node *table_of(int rows, int columns, const std::function<std::string(int, int)> &content) {
  orvel_node *table = node(ORVEL_NODE_TABLE);
  for (int r = 0; r < rows; r++) {
    orvel_node *table_row = row({}, r == 0);
    for (int c = 0; c < columns; c++) {
      // The alignment values 0 to 3 repeat across the columns, so column 5 is aligned like column
      // 1. Body cells get the same value as the header cell above them.
      orvel_table_align alignment = static_cast<orvel_table_align>(c % 4);
      orvel_node_append_child(table_row, cell(alignment, {text(content(r, c).c_str())}));
    }
    orvel_node_append_child(table, table_row);
  }
  return table;
}

// Tables of the shapes that do not fit a line: long descriptions, many
// columns; and tables nested deep.
inline orvel_node *wide_tables() {
  std::string words;
  // Gives "word0 " to "word39 ", 270 characters with a space after each word, so the text is far
  // wider than a line but can be wrapped.
  for (int i = 0; i < 40; i++) words += "word" + std::to_string(i) + " ";
  // Only column 1 is long: row 2 has "opt2" in column 0 and "2 word0 word1 ..." in column 1.
  auto description = [&](int r, int c) { return c == 1 ? std::to_string(r) + " " + words : "opt" + std::to_string(r); };
  // A word without spaces to break at, with a number that tells cells apart: row 2, column 7 gives
  // "fifteen-letters207".
  auto fifteen = [](int r, int c) { return "fifteen-letters" + std::to_string(r * 100 + c); };
  // Used with 1000 columns, where the width comes from the number of cells and not from their
  // text.
  auto tiny = [](int, int) { return std::string("a"); };
  // A temporary root that gives the first quote a parent, so the loop can treat every level alike.
  orvel_node *deep = node(ORVEL_NODE_DOCUMENT);
  orvel_node *parent = deep;
  for (int i = 0; i < 5; i++) {
    orvel_node *quote = node(ORVEL_NODE_BLOCK_QUOTE);
    orvel_node_append_child(parent, quote);
    orvel_node_append_child(quote, table_of(2, 3, description));
    // The next quote goes inside this one, after its table, so the last table sits within five
    // quotes.
    parent = quote;
  }
  orvel_node *doc = node(ORVEL_NODE_DOCUMENT,
                         {table_of(4, 2, description), table_of(3, 8, fifteen), table_of(2, 1000, tiny),
                          table_of(3, 5, description),
                          list(ORVEL_LIST_BULLET, false, {node(ORVEL_NODE_ITEM, {table_of(3, 3, description)})})});
  // The root has a single child, the outermost quote, which holds the whole nest. It is unlinked
  // before deep is freed, as otherwise it would be freed along with it; afterwards doc owns the
  // nest and only the emptied root goes away.
  orvel_node *quote = orvel_node_first_child(deep);
  orvel_node_unlink(quote);
  orvel_node_append_child(doc, quote);
  orvel_node_free(deep);
  return doc;
}

}  // namespace gfm_trees
