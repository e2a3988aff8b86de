// SPDX-License-Identifier: MIT
// The walker, text consolidation, and very deep trees.
#include <gtest/gtest.h>

#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"
#include "tree/node.h"

using namespace orvel;

namespace {

// Runs the tree walker and text consolidation over small hand-built trees and one a million levels
// deep. Tests build with make, add and add_text, then turn a walk into a string with events or
// walk, and a child list into one with children, so a whole order is compared in one expectation.
// Nodes come from the counting allocator, and whatever is still attached at the end goes with the
// root. An iterator is freed before the tree it walks.
class WalkTest : public CountingAllocatorTest {
 protected:
  orvel_node *make(orvel_node_type type) { return orvel_node_new_with_mem(type, counting_allocator()); }
  // Returns the child so that calls can nest, as in add(add(custom, paragraph), link). EXPECT is
  // used because gtest's ASSERT macros need a function returning void.
  orvel_node *add(orvel_node *parent, orvel_node_type type) {
    orvel_node *node = make(type);
    EXPECT_EQ(orvel_node_append_child(parent, node), 1);
    return node;
  }
  // Writes the positions straight into the record. A null literal makes a text node without
  // content.
  orvel_node *add_text(orvel_node *parent, const char *literal, int start_column = 0, int end_column = 0) {
    orvel_node *node = add(parent, ORVEL_NODE_TEXT);
    orvel_node_set_literal(node, literal);
    node->start_line = node->end_line = 1;
    node->start_column = start_column;
    node->end_column = end_column;
    return node;
  }

  // "+type" for enter, "-type" for exit, space separated; "." at the end
  // when the walk reported done.
  static std::string events(orvel_iter *iter) {
    // Starts from wherever the iterator stands and leaves out the event that is already current,
    // so after a reset the string begins with the following step. On a finished walk the result is
    // just ".".
    std::string out;
    orvel_event_type ev;
    // The loop ends before the node is asked for, because there is no node once the walk is done.
    while ((ev = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
      out += ev == ORVEL_ITER_ENTER ? "+" : "-";
      out += orvel_node_get_type_string(orvel_iter_get_node(iter));
      out += " ";
    }
    return out + ".";
  }
  static std::string walk(orvel_node *root) {
    orvel_iter *iter = orvel_iter_new(root);
    std::string out = events(iter);
    orvel_iter_free(iter);
    return out;
  }
  // The children's literals (or "<type>" for non-text), comma separated.
  static std::string children(orvel_node *parent) {
    std::string out;
    for (orvel_node *c = parent->first_child; c; c = c->next) {
      // The comma depends on the output so far, not on the child's position, so leading empty
      // texts leave no trace: "" then "a" gives "a".
      if (!out.empty()) out += ",";
      out += c->type == ORVEL_NODE_TEXT ? orvel_node_get_literal(c) : "<" + std::string(orvel_node_get_type_string(c)) + ">";
    }
    return out;
  }
};

TEST_F(WalkTest, StatesBeforeAndAfterTheWalk) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_iter *iter = orvel_iter_new(doc);
  EXPECT_EQ(orvel_iter_get_root(iter), doc);
  // A new iterator stands before the root; the first call to next reports the root's enter.
  EXPECT_EQ(orvel_iter_get_node(iter), nullptr);
  EXPECT_EQ(orvel_iter_get_event_type(iter), ORVEL_ITER_NONE);
  EXPECT_EQ(events(iter), "+document -document .");
  EXPECT_EQ(orvel_iter_get_node(iter), nullptr);
  // Done is a lasting state: further calls repeat it.
  for (int i = 0; i < 3; i++) EXPECT_EQ(orvel_iter_next(iter), ORVEL_ITER_DONE);
  EXPECT_EQ(orvel_iter_get_event_type(iter), ORVEL_ITER_DONE);
  orvel_iter_free(iter);
  EXPECT_EQ(orvel_iter_new(nullptr), nullptr);
  orvel_node_free(doc);
}

TEST_F(WalkTest, EventSequences) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *para = add(doc, ORVEL_NODE_PARAGRAPH);
  add_text(para, "a");
  orvel_node *emph = add(para, ORVEL_NODE_EMPH);
  add_text(emph, "b");
  add(para, ORVEL_NODE_SOFTBREAK);
  orvel_node *list = add(doc, ORVEL_NODE_LIST);
  add(doc, ORVEL_NODE_CODE_BLOCK);
  orvel_node *custom = add(doc, ORVEL_NODE_CUSTOM_BLOCK);
  orvel_node *link = add(add(custom, ORVEL_NODE_PARAGRAPH), ORVEL_NODE_LINK);
  add(add(custom, ORVEL_NODE_PARAGRAPH), ORVEL_NODE_CUSTOM_INLINE);

  // Text and softbreak are leaves and give an enter only, while emph and the paragraph also give
  // an exit after their children.
  EXPECT_EQ(walk(para), "+paragraph +text +emph +text -emph +softbreak -paragraph .");
  // Only the subtree: neither siblings nor parent are visited.
  EXPECT_EQ(walk(list), "+list -list .");
  // A container without children still gives both events, so code pairing enter with exit need not
  // treat it apart.
  EXPECT_EQ(walk(link), "+link -link .");
  // With a leaf as root the walk is a single enter.
  EXPECT_EQ(walk(emph->first_child), "+text .");
  EXPECT_EQ(walk(doc),
            "+document +paragraph +text +emph +text -emph +softbreak -paragraph +list -list +code_block "
            "+custom_block +paragraph +link -link -paragraph +paragraph +custom_inline -custom_inline -paragraph "
            "-custom_block -document .");
  orvel_node_free(doc);
}

TEST_F(WalkTest, ResetContinuesFromTheGivenStep) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *first = add(doc, ORVEL_NODE_BLOCK_QUOTE);
  add(first, ORVEL_NODE_PARAGRAPH);
  orvel_node *last = add(doc, ORVEL_NODE_BLOCK_QUOTE);
  add(last, ORVEL_NODE_THEMATIC_BREAK);
  orvel_iter *iter = orvel_iter_new(doc);

  // Resetting to a node's exit skips its children: the paragraph inside the first quote does not
  // appear below. It works before any call to next.
  orvel_iter_reset(iter, first, ORVEL_ITER_EXIT);
  EXPECT_EQ(orvel_iter_get_node(iter), first);
  EXPECT_EQ(orvel_iter_get_event_type(iter), ORVEL_ITER_EXIT);
  EXPECT_EQ(events(iter), "+block_quote +thematic_break -block_quote -document .");

  // The last quote has no next sibling, so the step after its exit is the parent's exit.
  orvel_iter_reset(iter, last, ORVEL_ITER_EXIT);
  EXPECT_EQ(events(iter), "-document .");

  orvel_iter_reset(iter, first, ORVEL_ITER_ENTER);  // a walk may be restarted after done
  // The enter given to reset is not reported again; the first new event is the child paragraph.
  EXPECT_EQ(events(iter), "+paragraph -paragraph -block_quote +block_quote +thematic_break -block_quote -document .");
  orvel_iter_free(iter);
  orvel_node_free(doc);
}

TEST_F(WalkTest, NodesMayBeRemovedOnceReported) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *para = add(doc, ORVEL_NODE_PARAGRAPH);
  add_text(para, "a");
  add(add(para, ORVEL_NODE_STRONG), ORVEL_NODE_LINEBREAK);
  add_text(para, "c");
  add(doc, ORVEL_NODE_THEMATIC_BREAK);

  // Free each leaf on enter and each container other than the root on exit.
  orvel_iter *iter = orvel_iter_new(doc);
  std::string seen;
  orvel_event_type ev;
  while ((ev = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    seen += (ev == ORVEL_ITER_ENTER ? "+" : "-") + std::string(orvel_node_get_type_string(node)) + " ";
    // Leaves have no exit event, so enter is the only chance to free them. A container has to wait
    // for its exit, since its children are still to be walked.
    bool leaf = node->type == ORVEL_NODE_TEXT || node->type == ORVEL_NODE_LINEBREAK ||
                node->type == ORVEL_NODE_THEMATIC_BREAK;
    // The iterator must already know its next step here, as the reported node is gone when next is
    // called again. Strong still gets its exit although its only child was freed just before.
    if (node != doc && (leaf || ev == ORVEL_ITER_EXIT)) orvel_node_free(node);
  }
  orvel_iter_free(iter);
  EXPECT_EQ(seen, "+document +paragraph +text +strong +linebreak -strong +text -paragraph +thematic_break -document ");
  // Freeing a child also takes it out of its parent's list, so the document ends up empty.
  EXPECT_EQ(doc->first_child, nullptr);
  orvel_node_free(doc);
}

TEST_F(WalkTest, ConsolidationMergesRunsOfTextSiblings) {
  orvel_node *para = make(ORVEL_NODE_PARAGRAPH);
  // The first node of the run is kept and read again after the merge; b and c are folded into it.
  orvel_node *a = add_text(para, "a", 1, 1);
  add_text(para, "b", 2, 2);
  add_text(para, "c", 3, 3);
  add(para, ORVEL_NODE_SOFTBREAK);
  add_text(para, "d");
  orvel_node *emph = add(para, ORVEL_NODE_EMPH);
  add_text(emph, "e");
  add_text(emph, nullptr);  // an empty literal merges as nothing
  add_text(emph, "f");
  add_text(para, "g");
  add_text(para, "h");

  orvel_consolidate_text_nodes(para);
  // The softbreak and the emph each end a run, so d stays alone. The call also goes down into
  // emph.
  EXPECT_EQ(children(para), "abc,<softbreak>,d,<emph>,gh");
  EXPECT_EQ(children(emph), "ef");
  EXPECT_EQ(a->literal_length, 3);
  EXPECT_EQ(a->start_column, 1);
  // The start comes from the first text and the end from the last: 1..1, 2..2 and 3..3 become
  // 1..3.
  EXPECT_EQ(a->end_column, 3);
  EXPECT_EQ(orvel_node_check(para, nullptr), 0);

  orvel_consolidate_text_nodes(para);  // nothing left to merge
  EXPECT_EQ(children(para), "abc,<softbreak>,d,<emph>,gh");
  orvel_consolidate_text_nodes(nullptr);
  orvel_node_free(para);
}

TEST_F(WalkTest, ConsolidationOfEmptyTextsGivesAnEmptyLiteral) {
  orvel_node *para = make(ORVEL_NODE_PARAGRAPH);
  orvel_node *first = add_text(para, nullptr);
  add_text(para, nullptr);
  orvel_consolidate_text_nodes(para);
  EXPECT_EQ(children(para), "");
  // Reads the field itself, because the getter gives "" for a null pointer as well.
  ASSERT_NE(first->literal, nullptr);
  EXPECT_EQ(first->literal_length, 0);
  orvel_node_free(para);
}

// Consolidation stays inside what it is given: a text root keeps its
// siblings, which a caller may be holding.
TEST_F(WalkTest, ConsolidationFromATextRootLeavesItsSiblings) {
  orvel_node *link = make(ORVEL_NODE_LINK);
  add_text(link, "x");
  orvel_node *root = add_text(link, "a");
  orvel_node *b = add_text(link, "b");
  add_text(link, "c");
  add(link, ORVEL_NODE_CODE);
  add_text(link, "d");
  // The root is itself a text, with b and c right after it. Merging them would free nodes outside
  // the subtree that was passed in.
  orvel_consolidate_text_nodes(root);
  EXPECT_EQ(children(link), "x,a,b,c,<code>,d");
  EXPECT_EQ(root->next, b);
  EXPECT_STREQ(orvel_node_get_literal(b), "b");
  // From the parent the same texts are in reach, so x, a, b and c become one. root and b must not
  // be used after this.
  orvel_consolidate_text_nodes(link);
  EXPECT_EQ(children(link), "xabc,<code>,d");
  orvel_node_free(link);
}

// A million nested block quotes, built, walked, checked, consolidated and
// freed through the public API: nothing may recurse over depth.
TEST_F(WalkTest, MillionDeepChain) {
  constexpr int depth = 1000000;
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *cur = doc;
  for (int i = 0; i < depth; i++) {
    orvel_node *quote = make(ORVEL_NODE_BLOCK_QUOTE);
    // ASSERT stops at the first failure instead of reporting up to a million of them.
    ASSERT_EQ(orvel_node_append_child(cur, quote), 1);
    cur = quote;
  }
  orvel_node *para = add(cur, ORVEL_NODE_PARAGRAPH);
  add_text(para, "x");
  add_text(para, "y");

  orvel_iter *iter = orvel_iter_new(doc);
  long enters = 0, exits = 0;
  orvel_event_type ev;
  while ((ev = orvel_iter_next(iter)) != ORVEL_ITER_DONE) (ev == ORVEL_ITER_ENTER ? enters : exits)++;
  orvel_iter_free(iter);
  // Enters are the million quotes plus the document, the paragraph and two texts, 1000004. The
  // texts have no exit, which leaves 1000002 exits.
  EXPECT_EQ(enters, depth + 4);
  EXPECT_EQ(exits, depth + 2);

  EXPECT_EQ(orvel_node_check(doc, nullptr), 0);
  orvel_consolidate_text_nodes(doc);
  EXPECT_EQ(children(para), "xy");

  // Moving the whole chain under a new root walks up a million parents once.
  orvel_node *outer = make(ORVEL_NODE_DOCUMENT);
  orvel_node *wrapper = add(outer, ORVEL_NODE_BLOCK_QUOTE);
  EXPECT_EQ(orvel_node_append_child(para, doc->first_child), 0);  // would be a cycle
  // Appending a node that already has a parent moves it. doc is left empty, so freeing it does not
  // touch the chain, which now goes with outer.
  EXPECT_EQ(orvel_node_append_child(wrapper, doc->first_child), 1);
  orvel_node_free(doc);
  orvel_node_free(outer);
}

}  // namespace
