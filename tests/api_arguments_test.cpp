// SPDX-License-Identifier: MIT
// NULL and out-of-range arguments at the public entry points: writers,
// walker calls, constructors and enum setters refuse them or fall back to
// a documented default instead of crashing or storing a value no writer knows.
#include <gtest/gtest.h>
#include <limits.h>

#include <string>
#include <vector>

#include "orvel.h"
#include "support/counting_allocator.h"
#include "support/raw_enum_calls.h"

namespace {

// Copies a writer's text into a string before the buffer is released, so the tests can compare it
// afterwards. The buffer goes back through the default allocator, so text made by another
// allocator must not come here. The string constructor reads up to the terminating NUL, so the
// argument must not be NULL.
std::string take(char *text) {
  std::string out(text);
  orvel_get_default_mem_allocator()->release(text);
  return out;
}

// Passed as node types and as list enum values. Both 0x10000 and INT_MIN have their low 16 bits
// all zero, so a check made after narrowing to a 16-bit field would see 0 instead of the value
// passed.
const int out_of_range[] = {-1, INT_MIN, INT_MAX, 1000, 0x10000};

// The results are compared as raw pointers and not sent through take, which would build a string
// from NULL.
TEST(ApiArguments, WritersReturnNullForNullRoot) {
  EXPECT_EQ(orvel_render_html(nullptr, 0), nullptr);
  EXPECT_EQ(orvel_render_xml(nullptr, 0), nullptr);
  EXPECT_EQ(orvel_render_commonmark(nullptr, 0, 0), nullptr);
  EXPECT_EQ(orvel_render_man(nullptr, 0, 0), nullptr);
  EXPECT_EQ(orvel_render_latex(nullptr, 0, 0), nullptr);
}

TEST(ApiArguments, NegativeWidthMeansNoWrapping) {
  const std::string text = "A paragraph with a soft\nbreak and words enough to wrap at a small width.\n";
  orvel_node *doc = orvel_parse_document(text.data(), text.size(), 0);
  // The HTML and XML writers are left out because they take no width argument.
  const struct {
    const char *name;
    char *(*writer)(orvel_node *, int, int);
  } writers[] = {{"commonmark", orvel_render_commonmark}, {"man", orvel_render_man}, {"latex", orvel_render_latex}};
  for (auto w : writers) {
    // Width 0 gives the reference output for the two negative widths. INT_MIN is tested as well as
    // -1 because its negation does not fit in an int.
    std::string unwrapped = take(w.writer(doc, 0, 0));
    EXPECT_EQ(take(w.writer(doc, 0, -1)), unwrapped) << w.name;
    EXPECT_EQ(take(w.writer(doc, 0, INT_MIN)), unwrapped) << w.name;
  }
  orvel_node_free(doc);
}

// The free and the reset return nothing to compare, so their check is that the test gets past
// them.
TEST(ApiArguments, WalkerCallsOnNull) {
  orvel_iter_free(nullptr);
  EXPECT_EQ(orvel_iter_new(nullptr), nullptr);
  EXPECT_EQ(orvel_iter_next(nullptr), ORVEL_ITER_DONE);
  EXPECT_EQ(orvel_iter_get_node(nullptr), nullptr);
  EXPECT_EQ(orvel_iter_get_event_type(nullptr), ORVEL_ITER_NONE);
  EXPECT_EQ(orvel_iter_get_root(nullptr), nullptr);
  orvel_iter_reset(nullptr, nullptr, ORVEL_ITER_ENTER);
}

TEST(ApiArguments, WalkerResetRefusesStepsItCannotTake) {
  orvel_node *doc = orvel_parse_document("a *b*\n", 6, 0);
  orvel_node *paragraph = orvel_node_first_child(doc);
  orvel_iter *iter = orvel_iter_new(doc);
  // Two steps bring the walk to the entry of the paragraph: the first enters the document, the
  // second its first child.
  ASSERT_EQ(orvel_iter_next(iter), ORVEL_ITER_ENTER);
  ASSERT_EQ(orvel_iter_next(iter), ORVEL_ITER_ENTER);
  ASSERT_EQ(orvel_iter_get_node(iter), paragraph);

  // A refused reset leaves the walk where it was.
  for (int event : {static_cast<int>(ORVEL_ITER_NONE), -1, 4, INT_MAX}) raw_iter_reset(iter, paragraph, event);
  // A NULL node is refused with ENTER and with EXIT, since both need a node to stand on.
  raw_iter_reset(iter, nullptr, ORVEL_ITER_ENTER);
  raw_iter_reset(iter, nullptr, ORVEL_ITER_EXIT);
  EXPECT_EQ(orvel_iter_get_node(iter), paragraph);
  EXPECT_EQ(orvel_iter_get_event_type(iter), ORVEL_ITER_ENTER);
  // The next step is checked as well as the reported position, so a refused reset that had changed
  // only where the walk goes next would show here.
  EXPECT_EQ(orvel_iter_next(iter), ORVEL_ITER_ENTER);
  EXPECT_EQ(orvel_iter_get_node(iter), orvel_node_first_child(paragraph));

  // DONE ends the walk whatever node comes with it.
  orvel_iter_reset(iter, paragraph, ORVEL_ITER_DONE);
  EXPECT_EQ(orvel_iter_get_event_type(iter), ORVEL_ITER_DONE);
  EXPECT_EQ(orvel_iter_get_node(iter), nullptr);
  // A finished walk stays finished: asking again gives DONE once more.
  EXPECT_EQ(orvel_iter_next(iter), ORVEL_ITER_DONE);
  orvel_iter_free(iter);
  orvel_node_free(doc);
}

TEST(ApiArguments, NullAllocatorMeansDefault) {
  orvel_node *node = orvel_node_new_with_mem(ORVEL_NODE_PARAGRAPH, nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(orvel_node_get_type(node), ORVEL_NODE_PARAGRAPH);
  orvel_node *text = orvel_node_new_with_mem(ORVEL_NODE_TEXT, nullptr);
  EXPECT_EQ(orvel_node_set_literal(text, "hi"), 1);
  // After the append the text node belongs to the paragraph, so the single free of the paragraph
  // below covers both.
  EXPECT_EQ(orvel_node_append_child(node, text), 1);
  EXPECT_EQ(take(orvel_render_html(node, 0)), "<p>hi</p>\n");
  orvel_node_free(node);

  orvel_parser *parser = orvel_parser_new_with_mem(0, nullptr);
  orvel_parser_feed(parser, "*x*\n", 4);
  orvel_node *doc = orvel_parser_finish(parser);
  // The parser is freed before the document is rendered, so this also needs the document to
  // outlive the parser that built it.
  orvel_parser_free(parser);
  EXPECT_EQ(take(orvel_render_html(doc, 0)), "<p><em>x</em></p>\n");
  orvel_node_free(doc);
}

TEST(ApiArguments, NodeNewRefusesNoneAndUnknownTypes) {
  // Every type from the document on is made, up to the first unknown one.
  int past_last = ORVEL_NODE_DOCUMENT;
  // The loop ends at the first type that is refused, so past_last is found without naming the last
  // type here. It relies on the known types being consecutive integers.
  while (orvel_node *node = raw_node_new(past_last)) {
    EXPECT_EQ(static_cast<int>(orvel_node_get_type(node)), past_last);
    EXPECT_STRNE(orvel_node_get_type_string(node), "<unknown>");
    orvel_node_free(node);
    past_last++;
  }
  // Without this, a loop that stopped at once, or early, would pass unnoticed.
  EXPECT_GT(past_last, ORVEL_NODE_IMAGE);

  // Resetting here makes the count at the end cover the refused calls alone. It must stay at zero,
  // so the type has to be checked before memory is asked for.
  counting_allocator_reset();
  std::vector<int> refused(std::begin(out_of_range), std::end(out_of_range));
  refused.insert(refused.end(), {ORVEL_NODE_NONE, past_last, past_last + 1});
  for (int type : refused) {
    EXPECT_EQ(raw_node_new(type), nullptr) << type;
    EXPECT_EQ(raw_node_new_with_mem(type, counting_allocator()), nullptr) << type;
  }
  EXPECT_EQ(counting_allocator_stats().allocations, 0);
}

TEST(ApiArguments, EnumSettersRefuseIntsOutsideTheEnum) {
  orvel_node *list = orvel_node_new(ORVEL_NODE_LIST);
  // Both fields get a known value first, so a refused call that stored something anyway shows up
  // in the getters further down.
  ASSERT_EQ(orvel_node_set_list_type(list, ORVEL_LIST_ORDERED), 1);
  ASSERT_EQ(orvel_node_set_list_delim(list, ORVEL_DELIM_PAREN), 1);
  for (int value : out_of_range) {
    EXPECT_EQ(raw_set_list_type(list, value), 0) << value;
    EXPECT_EQ(raw_set_list_delim(list, value), 0) << value;
  }
  // These two lie close to the accepted values, where a range check that is off by one would let
  // them in.
  for (int value : {0, 3}) {
    EXPECT_EQ(raw_set_list_type(list, value), 0) << value;
    EXPECT_EQ(raw_set_list_delim(list, value), 0) << value;
  }
  EXPECT_EQ(orvel_node_get_list_type(list), ORVEL_LIST_ORDERED);
  EXPECT_EQ(orvel_node_get_list_delim(list), ORVEL_DELIM_PAREN);
  // The same raw calls succeed with valid values, which shows that the refusals above come from
  // the values and not from the way the calls are made.
  EXPECT_EQ(raw_set_list_type(list, ORVEL_LIST_BULLET), 1);
  EXPECT_EQ(raw_set_list_delim(list, ORVEL_DELIM_PERIOD), 1);
  EXPECT_EQ(orvel_node_get_list_type(list), ORVEL_LIST_BULLET);
  EXPECT_EQ(orvel_node_get_list_delim(list), ORVEL_DELIM_PERIOD);
  orvel_node_free(list);
}

}  // namespace
