// SPDX-License-Identifier: MIT
// Tree editing under the containment rule, freeing, and link repair.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"
#include "tree/node.h"

using namespace orvel;

namespace {

// Builds small trees by hand, edits them through the library's node calls and compares the outcome
// with the links expected afterwards. The fixture's helpers make nodes from the counting
// allocator, so a test can measure what a free gives back, and turn a paragraph of one-letter
// texts into a string such as "abcd" that shows child order at a glance. Ownership follows the
// links: freeing a root takes the nodes attached below it, while a node that was refused, replaced
// or unlinked stays with the test and needs its own free. Edits report 1 when done and 0 when
// refused, and the refusal tests also look at the tree afterwards to see that it kept its shape.
class TreeEditTest : public CountingAllocatorTest {
 protected:
  orvel_node *make(orvel_node_type type) { return orvel_node_new_with_mem(type, counting_allocator()); }
  orvel_node *text(const char *literal) {
    orvel_node *node = make(ORVEL_NODE_TEXT);
    orvel_node_set_literal(node, literal);
    return node;
  }
  // A paragraph holding one text node per letter.
  orvel_node *paragraph_of(const char *letters) {
    orvel_node *para = make(ORVEL_NODE_PARAGRAPH);
    for (const char *p = letters; *p; p++) {
      // The letter needs its own terminator, since the literal is passed on as a C string.
      char literal[2] = {*p, 0};
      EXPECT_EQ(orvel_node_append_child(para, text(literal)), 1);
    }
    return para;
  }
  // The children's literals in order, read forwards; checks that reading
  // backwards agrees and that every link is consistent.
  static std::string children(orvel_node *parent) {
    // Both walks finish before orvel_node_check runs, because that call also repairs what it
    // finds; checking first would hide a broken link from the comparison. The children must have
    // literals, as each one is added to a std::string.
    std::string forward, backward;
    for (orvel_node *c = parent->first_child; c; c = c->next) forward += orvel_node_get_literal(c);
    // Walking from the last child, each literal goes in at the front, so intact links give the
    // same string as the forward walk: "c", then "bc", then "abc".
    for (orvel_node *c = parent->last_child; c; c = c->previous) backward.insert(0, orvel_node_get_literal(c));
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(orvel_node_check(parent, nullptr), 0) << "inconsistent links";
    return forward;
  }
  // Counts from 0 and does no bounds check, so the index must be that of an existing child.
  static orvel_node *child(orvel_node *parent, int index) {
    orvel_node *c = parent->first_child;
    while (index-- > 0) c = c->next;
    return c;
  }
};

TEST_F(TreeEditTest, ContainmentRule) {
  // Each row is tried on a fresh pair of nodes, and accepted is both the expected return value and
  // whether the child ends up linked. Rows often come in pairs that mark a boundary: a table takes
  // a row but not a cell, and a custom block takes an item or a text but not a document.
  struct {
    orvel_node_type parent, child;
    int accepted;
  } cases[] = {
      {ORVEL_NODE_TEXT, ORVEL_NODE_PARAGRAPH, 0},
      {ORVEL_NODE_BLOCK_QUOTE, ORVEL_NODE_ITEM, 0},
      {ORVEL_NODE_DOCUMENT, ORVEL_NODE_TEXT, 0},
      {ORVEL_NODE_DOCUMENT, ORVEL_NODE_DOCUMENT, 0},
      {ORVEL_NODE_CUSTOM_BLOCK, ORVEL_NODE_DOCUMENT, 0},
      {ORVEL_NODE_CUSTOM_BLOCK, ORVEL_NODE_ITEM, 1},
      {ORVEL_NODE_CUSTOM_BLOCK, ORVEL_NODE_TEXT, 1},
      {ORVEL_NODE_DOCUMENT, ORVEL_NODE_THEMATIC_BREAK, 1},
      {ORVEL_NODE_ITEM, ORVEL_NODE_LIST, 1},
      {ORVEL_NODE_ITEM, ORVEL_NODE_ITEM, 0},
      {ORVEL_NODE_LIST, ORVEL_NODE_ITEM, 1},
      {ORVEL_NODE_LIST, ORVEL_NODE_PARAGRAPH, 0},
      {ORVEL_NODE_HEADING, ORVEL_NODE_IMAGE, 1},
      {ORVEL_NODE_LINK, ORVEL_NODE_CUSTOM_INLINE, 1},
      {ORVEL_NODE_EMPH, ORVEL_NODE_PARAGRAPH, 0},
      {ORVEL_NODE_CUSTOM_INLINE, ORVEL_NODE_STRONG, 1},
      {ORVEL_NODE_CODE_BLOCK, ORVEL_NODE_TEXT, 0},
      {ORVEL_NODE_CODE, ORVEL_NODE_TEXT, 0},
      {ORVEL_NODE_DOCUMENT, ORVEL_NODE_TABLE, 1},
      {ORVEL_NODE_ITEM, ORVEL_NODE_TABLE, 1},
      {ORVEL_NODE_TABLE, ORVEL_NODE_TABLE_ROW, 1},
      {ORVEL_NODE_TABLE, ORVEL_NODE_TABLE_CELL, 0},
      {ORVEL_NODE_TABLE, ORVEL_NODE_PARAGRAPH, 0},
      {ORVEL_NODE_TABLE_ROW, ORVEL_NODE_TABLE_CELL, 1},
      {ORVEL_NODE_TABLE_ROW, ORVEL_NODE_TEXT, 0},
      {ORVEL_NODE_TABLE_CELL, ORVEL_NODE_STRIKETHROUGH, 1},
      {ORVEL_NODE_TABLE_CELL, ORVEL_NODE_PARAGRAPH, 0},
      {ORVEL_NODE_DOCUMENT, ORVEL_NODE_TABLE_ROW, 0},
      {ORVEL_NODE_BLOCK_QUOTE, ORVEL_NODE_TABLE_CELL, 0},
      {ORVEL_NODE_STRIKETHROUGH, ORVEL_NODE_EMPH, 1},
      {ORVEL_NODE_EMPH, ORVEL_NODE_STRIKETHROUGH, 1},
      {ORVEL_NODE_STRIKETHROUGH, ORVEL_NODE_PARAGRAPH, 0},
      {ORVEL_NODE_PARAGRAPH, ORVEL_NODE_FOOTNOTE_REFERENCE, 1},
      {ORVEL_NODE_FOOTNOTE_REFERENCE, ORVEL_NODE_TEXT, 0},
      {ORVEL_NODE_DOCUMENT, ORVEL_NODE_FOOTNOTE_DEFINITION, 1},
      {ORVEL_NODE_FOOTNOTE_DEFINITION, ORVEL_NODE_LIST, 1},
      {ORVEL_NODE_FOOTNOTE_DEFINITION, ORVEL_NODE_TEXT, 0},
      {ORVEL_NODE_FOOTNOTE_DEFINITION, ORVEL_NODE_FOOTNOTE_DEFINITION, 0},
      {ORVEL_NODE_BLOCK_QUOTE, ORVEL_NODE_FOOTNOTE_DEFINITION, 0},
      {ORVEL_NODE_ITEM, ORVEL_NODE_FOOTNOTE_DEFINITION, 0},
  };
  for (auto c : cases) {
    orvel_node *parent = make(c.parent);
    orvel_node *kid = make(c.child);
    EXPECT_EQ(orvel_node_append_child(parent, kid), c.accepted)
        << orvel_node_get_type_string(parent) << " <- " << orvel_node_get_type_string(kid);
    EXPECT_EQ(orvel_node_parent(kid) == parent, c.accepted == 1);
    // A refused child was never attached, so freeing the parent would not reach it. An accepted
    // one goes with the parent and must not be freed twice.
    if (!c.accepted) orvel_node_free(kid);
    orvel_node_free(parent);
  }
}

TEST_F(TreeEditTest, CyclesAreRefused) {
  orvel_node *quote = make(ORVEL_NODE_BLOCK_QUOTE);
  orvel_node *inner = make(ORVEL_NODE_BLOCK_QUOTE);
  orvel_node *deepest = make(ORVEL_NODE_BLOCK_QUOTE);
  ASSERT_EQ(orvel_node_append_child(quote, inner), 1);
  ASSERT_EQ(orvel_node_append_child(inner, deepest), 1);

  // A block quote may hold another block quote, as the setup above has just shown, so these
  // refusals can come only from the ancestry and not from the containment rule.
  EXPECT_EQ(orvel_node_append_child(deepest, quote), 0);
  EXPECT_EQ(orvel_node_prepend_child(inner, quote), 0);
  EXPECT_EQ(orvel_node_append_child(quote, quote), 0);
  EXPECT_EQ(orvel_node_insert_before(deepest, inner), 0);  // inner would contain itself
  // Four refused calls must leave the chain quote > inner > deepest as it was, with quote still a
  // root.
  EXPECT_EQ(quote->parent, nullptr);
  EXPECT_EQ(inner->parent, quote);
  EXPECT_EQ(deepest->parent, inner);
  EXPECT_EQ(orvel_node_check(quote, nullptr), 0);

  // The same for inlines: emph > link > custom inline > strong.
  orvel_node *para = make(ORVEL_NODE_PARAGRAPH);
  orvel_node *emph = make(ORVEL_NODE_EMPH);
  orvel_node *link = make(ORVEL_NODE_LINK);
  orvel_node *custom = make(ORVEL_NODE_CUSTOM_INLINE);
  orvel_node *strong = make(ORVEL_NODE_STRONG);
  // Hanging the inline chain below the deepest quote puts all nodes in one tree, which the single
  // free at the end releases.
  ASSERT_EQ(orvel_node_append_child(deepest, para), 1);
  ASSERT_EQ(orvel_node_append_child(para, emph), 1);
  ASSERT_EQ(orvel_node_append_child(emph, link), 1);
  ASSERT_EQ(orvel_node_append_child(link, custom), 1);
  ASSERT_EQ(orvel_node_append_child(custom, strong), 1);
  EXPECT_EQ(orvel_node_append_child(strong, emph), 0);
  // The new parent here would be that of strong, which is custom, and custom lies inside link. The
  // ancestry therefore has to be checked from the sibling's parent.
  EXPECT_EQ(orvel_node_insert_after(strong, link), 0);
  EXPECT_EQ(orvel_node_prepend_child(custom, emph), 0);
  EXPECT_EQ(emph->parent, para);
  // The refusals left strong usable: it still takes a child that is not one of its ancestors.
  EXPECT_EQ(orvel_node_append_child(strong, make(ORVEL_NODE_TEXT)), 1);
  EXPECT_EQ(orvel_node_append_child(emph, strong), 1);  // moving down the other way is fine
  EXPECT_EQ(orvel_node_check(quote, nullptr), 0);
  orvel_node_free(quote);
}

TEST_F(TreeEditTest, SiblingInsertionsNeedAParentAndAnotherNode) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *para = paragraph_of("ab");
  orvel_node *loose = make(ORVEL_NODE_PARAGRAPH);
  // A document without a parent has no sibling list to insert into, so both directions are refused
  // and loose stays detached.
  EXPECT_EQ(orvel_node_insert_before(doc, loose), 0);
  EXPECT_EQ(orvel_node_insert_after(doc, loose), 0);
  EXPECT_EQ(orvel_node_insert_before(nullptr, loose), 0);
  EXPECT_EQ(orvel_node_insert_after(child(para, 0), nullptr), 0);

  orvel_node *a = child(para, 0);
  // With the same node in both roles there is no position to move to. The calls must refuse before
  // unlinking anything, or the child would drop out of "ab".
  EXPECT_EQ(orvel_node_insert_before(a, a), 0);
  EXPECT_EQ(orvel_node_insert_after(a, a), 0);
  EXPECT_EQ(orvel_node_replace(a, a), 0);
  EXPECT_EQ(children(para), "ab");
  orvel_node_free(doc);
  orvel_node_free(para);
  orvel_node_free(loose);
}

// Each row starts from a paragraph of "abcd" and moves one child.
TEST_F(TreeEditTest, MovesWithinOneParent) {
  enum op { BEFORE, AFTER, PREPEND, APPEND };
  struct {
    op operation;
    // Indexes into the starting "abcd"; -1 marks a target that the operation does not use. For
    // example {BEFORE, 3, 0} puts a before d and gives "bcad", while {BEFORE, 2, 1} puts b before
    // c, where it already is, and changes nothing.
    int target, moved;
    const char *result;
  } cases[] = {
      {BEFORE, 0, 3, "dabc"}, {BEFORE, 2, 1, "abcd"}, {BEFORE, 1, 2, "acbd"}, {BEFORE, 3, 0, "bcad"},
      {AFTER, 3, 0, "bcda"},  {AFTER, 1, 2, "abcd"},  {AFTER, 2, 1, "acbd"},  {AFTER, 0, 3, "adbc"},
      {PREPEND, -1, 0, "abcd"}, {PREPEND, -1, 3, "dabc"}, {APPEND, -1, 3, "abcd"}, {APPEND, -1, 0, "bcda"},
  };
  for (auto c : cases) {
    orvel_node *para = paragraph_of("abcd");
    orvel_node *moved = child(para, c.moved);
    int done = 0;
    switch (c.operation) {
      // The target is looked up before the call unlinks the moved child, so its index still refers
      // to "abcd".
      case BEFORE: done = orvel_node_insert_before(child(para, c.target), moved); break;
      case AFTER: done = orvel_node_insert_after(child(para, c.target), moved); break;
      case PREPEND: done = orvel_node_prepend_child(para, moved); break;
      case APPEND: done = orvel_node_append_child(para, moved); break;
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(children(para), c.result) << c.operation << " " << c.target << " " << c.moved;
    orvel_node_free(para);
  }
}

TEST_F(TreeEditTest, MovingBetweenParentsUpdatesBoth) {
  orvel_node *from = paragraph_of("xyz");
  orvel_node *to = paragraph_of("ab");
  // The steps share the two paragraphs and build on each other, so their order matters. After x
  // and z have left, "y" is the only child and index 0 means y; the last step empties the source.
  struct {
    int (*move)(orvel_node *, orvel_node *);
    bool to_parent;  // first argument is the new parent, else a sibling there
    int source_index;
    const char *from_after, *to_after;
  } steps[] = {
      {orvel_node_append_child, true, 0, "yz", "abx"},   // first child leaves
      {orvel_node_prepend_child, true, 1, "y", "zabx"},  // last child leaves
      {orvel_node_insert_after, false, 0, "", "zayb" "x"},
  };
  for (auto s : steps) {
    orvel_node *moved = child(from, s.source_index);
    // For the sibling step the target is index 1 of "zabx", which is a, so y lands between a and b
    // and gives "zaybx".
    orvel_node *target = s.to_parent ? to : child(to, 1);
    EXPECT_EQ(s.move(target, moved), 1);
    EXPECT_EQ(moved->parent, to);
    EXPECT_EQ(children(from), s.from_after);
    EXPECT_EQ(children(to), s.to_after);
  }
  EXPECT_EQ(from->first_child, nullptr);
  EXPECT_EQ(from->last_child, nullptr);
  orvel_node_free(from);
  orvel_node_free(to);
}

TEST_F(TreeEditTest, ReplaceDetachesOldNodeWithItsChildren) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *first = paragraph_of("ab");
  orvel_node *old = paragraph_of("cd");
  orvel_node *last = paragraph_of("ef");
  orvel_node *fresh = make(ORVEL_NODE_THEMATIC_BREAK);
  for (orvel_node *n : {first, old, last}) orvel_node_append_child(doc, n);

  // The old node comes back detached but whole. It is no longer reachable from doc, so it is freed
  // separately below, while fresh now goes with doc.
  EXPECT_EQ(orvel_node_replace(old, fresh), 1);
  EXPECT_EQ(old->parent, nullptr);
  EXPECT_EQ(old->next, nullptr);
  EXPECT_EQ(old->previous, nullptr);
  EXPECT_EQ(children(old), "cd");
  EXPECT_EQ(first->next, fresh);
  EXPECT_EQ(fresh->next, last);
  EXPECT_EQ(orvel_node_check(doc, nullptr), 0);

  // A replacement the parent cannot hold changes nothing.
  orvel_node *item = make(ORVEL_NODE_ITEM);
  // The item must be turned down before fresh is unlinked, otherwise the document would lose a
  // child to a failed call.
  EXPECT_EQ(orvel_node_replace(fresh, item), 0);
  EXPECT_EQ(first->next, fresh);
  orvel_node_free(item);
  orvel_node_free(old);
  orvel_node_free(doc);
}

TEST_F(TreeEditTest, FreeingAMiddleChildKeepsItsSiblings) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *a = paragraph_of("a");
  orvel_node *b = paragraph_of("bcd");
  orvel_node *c = paragraph_of("e");
  for (orvel_node *n : {a, b, c}) orvel_node_append_child(doc, n);
  orvel_node *emph = make(ORVEL_NODE_EMPH);
  orvel_node_append_child(emph, text("deep"));
  orvel_node_append_child(b, emph);

  // Taken once the tree is complete, so that the difference counts only what freeing b releases.
  long live = counting_allocator_stats().live;
  orvel_node_free(b);
  // The paragraph, 3 texts with literals, the emph and its text with literal.
  EXPECT_EQ(live - counting_allocator_stats().live, 1 + 3 * 2 + 1 + 2);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->previous, a);
  EXPECT_EQ(doc->first_child, a);
  EXPECT_EQ(doc->last_child, c);
  EXPECT_EQ(orvel_node_check(doc, nullptr), 0);

  // Freeing the remaining children one by one must also clear the parent's pointers at both ends,
  // or doc would be left pointing at released nodes.
  orvel_node_free(a);
  orvel_node_free(c);
  EXPECT_EQ(doc->first_child, nullptr);
  EXPECT_EQ(doc->last_child, nullptr);
  orvel_node_free(doc);
}

// The nodes between them carry literals, fence info, URLs, titles and enter and exit texts, some
// nested two levels below the paragraph, and one free of the document has to reach them all. The
// image gets no title and the inline custom node no enter text, so strings left unset are met as
// well.
TEST_F(TreeEditTest, FreeReleasesEveryOwnedString) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *code = make(ORVEL_NODE_CODE_BLOCK);
  orvel_node_set_literal(code, "code");
  orvel_node_set_fence_info(code, "c++");
  orvel_node *custom = make(ORVEL_NODE_CUSTOM_BLOCK);
  orvel_node_set_on_enter(custom, "<x>");
  orvel_node_set_on_exit(custom, "</x>");
  orvel_node *para = make(ORVEL_NODE_PARAGRAPH);
  orvel_node *link = make(ORVEL_NODE_LINK);
  orvel_node_set_url(link, "/u");
  orvel_node_set_title(link, "t");
  orvel_node *image = make(ORVEL_NODE_IMAGE);
  orvel_node_set_url(image, "/i");
  orvel_node *inline_custom = make(ORVEL_NODE_CUSTOM_INLINE);
  orvel_node_set_on_exit(inline_custom, "]");
  orvel_node *html = make(ORVEL_NODE_HTML_INLINE);
  orvel_node_set_literal(html, "<br>");
  orvel_node_append_child(link, image);
  orvel_node_append_child(inline_custom, html);
  for (orvel_node *n : {link, inline_custom}) orvel_node_append_child(para, n);
  for (orvel_node *n : {code, custom, para}) orvel_node_append_child(doc, n);
  // A paragraph still holding raw text, as during parsing.
  orvel_node *raw = make(ORVEL_NODE_PARAGRAPH);
  // Written directly into the node's field, with the same allocator that made the node.
  replace_owned_string(counting_allocator(), &raw->literal, "raw *text*");
  orvel_node_append_child(custom, raw);
  orvel_node_free(doc);
}

TEST_F(TreeEditTest, CheckReportsAndRepairsBrokenLinks) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *para = paragraph_of("abc");
  orvel_node_append_child(doc, para);
  orvel_node *b = child(para, 1);
  // Gives b a position of its own, so its report line reads 3:7 while the nodes without one read
  // 0:0.
  b->start_line = 3;
  b->start_column = 7;
  b->previous = nullptr;         // wrong 'prev' on the middle child
  // The last child c is now missing from the backward walk but can still be reached through b's
  // next link, which is what lets the check find the true end of the list.
  para->last_child = b;          // wrong 'last_child' on the parent
  child(para, 0)->parent = doc;  // wrong 'parent' on the first child

  char *report = nullptr;
  size_t report_size = 0;
  // The stream allocates the buffer itself; report is valid only after a flush or close, hence the
  // fclose before the comparison, and it must be given back with free.
  FILE *stream = open_memstream(&report, &report_size);
  EXPECT_EQ(orvel_node_check(doc, stream), 3);
  fclose(stream);
  EXPECT_STREQ(report,
               "Invalid 'parent' in node type text at 0:0\n"
               "Invalid 'prev' in node type text at 3:7\n"
               "Invalid 'last_child' in node type paragraph at 0:0\n");
  free(report);
  EXPECT_EQ(children(para), "abc");
  // A count of 0 on the second run shows that the first run repaired the three links and did not
  // merely report them.
  EXPECT_EQ(orvel_node_check(doc, stderr), 0);
  EXPECT_EQ(orvel_node_check(nullptr, stderr), 0);

  // Repairs are made without a stream too, and never outside the root.
  orvel_node *c = child(para, 2);
  // One wrong link inside the root and one on the root itself: only the first is counted and
  // repaired, so the result is 1.
  c->previous = doc;
  para->previous = c;
  EXPECT_EQ(orvel_node_check(para, nullptr), 1);
  EXPECT_EQ(para->previous, c);  // the root's own links are not looked at
  // The check left this link alone, so the test clears it before the tree is freed.
  para->previous = nullptr;
  orvel_node_free(doc);
}

TEST_F(TreeEditTest, UnlinkKeepsChildren) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *para = paragraph_of("ab");
  orvel_node_append_child(doc, para);
  orvel_node_unlink(para);
  EXPECT_EQ(doc->first_child, nullptr);
  EXPECT_EQ(para->parent, nullptr);
  EXPECT_EQ(children(para), "ab");
  orvel_node_unlink(para);  // already detached: harmless
  // After the unlink these are two separate trees, so each needs its own free.
  orvel_node_free(doc);
  orvel_node_free(para);
}

}  // namespace
