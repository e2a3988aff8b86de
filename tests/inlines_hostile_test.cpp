// SPDX-License-Identifier: MIT
// Hostile inline text: long runs of unmatched delimiters, unclosed
// brackets, backtick runs of many lengths, unterminated raw HTML, many
// reference links. The parser must finish, free everything, and do work in
// proportion to the text: its loop counter and its allocations for 2n bytes
// must stay near twice those for n bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "inlines/inline_scan.h"
#include "inlines/inlines.h"
#include "inlines/references.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"

using namespace orvel;

namespace {

struct cost {
  int64_t steps;
  long allocations;
};

// A paragraph holding text, as the block parser leaves it.
orvel_node *new_paragraph(orvel_mem_allocator *mem, const std::string &text) {
  orvel_node *paragraph = orvel_node_new_with_mem(ORVEL_NODE_PARAGRAPH, mem);
  paragraph->start_line = 1;
  paragraph->start_column = 1;
  paragraph->literal = orvel_slice_copy_out(
      mem, orvel_slice_make(reinterpret_cast<const unsigned char *>(text.data()), (int32_t)text.size()));
  paragraph->literal_length = (int32_t)text.size();
  return paragraph;
}

// Parses text as the inline content of one paragraph, defining labels
// r0 .. r(definitions-1) first.
cost parse_paragraph(const std::string &text, int options, int definitions) {
  counting_allocator_reset();
  orvel_mem_allocator *mem = counting_allocator();
  orvel_reference_map *map = reference_map_create(mem);
  for (int i = 0; i < definitions; i++) {
    std::string label = "r" + std::to_string(i);
    std::string destination = "/u" + std::to_string(i);
    reference_map_add(map, orvel_slice_make(reinterpret_cast<const unsigned char *>(label.data()), (int32_t)label.size()),
                      orvel_slice_make(reinterpret_cast<const unsigned char *>(destination.data()),
                                       (int32_t)destination.size()),
                      orvel_slice_make(nullptr, 0));
  }
  orvel_node *paragraph = new_paragraph(mem, text);

  long before = counting_allocator_stats().allocations;
  inline_scan_state state;
  setup_inline_scan(&state, mem, paragraph, map);
  while (state.cursor_pos < state.text.length) parse_next_inline(&state, paragraph, options);
  finish_inline_scan(&state);
  cost c{state.work_steps, counting_allocator_stats().allocations - before};

  mem->release(paragraph->literal);
  paragraph->literal = nullptr;
  paragraph->literal_length = 0;
  orvel_node_free(paragraph);
  reference_map_destroy(map);
  EXPECT_ALL_BLOCKS_RETURNED();
  return c;
}

std::string repeat(const std::string &piece, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += piece;
  return s;
}

struct hostile_case {
  const char *name;
  int options;
  std::function<std::string(size_t)> make;  // about n bytes
  int definitions = 0;
};

const hostile_case hostile_cases[] = {
    {"stars", 0, [](size_t n) { return repeat("*a", n); }},
    {"trailing stars", 0, [](size_t n) { return repeat("a*", n); }},
    {"underscores", 0, [](size_t n) { return repeat("_a", n); }},
    {"mixed delimiters", 0, [](size_t n) { return repeat("_a*", n); }},
    {"openers no run can close", 0, [](size_t n) { return repeat("*_**__a", n); }},
    {"spaced stars", 0, [](size_t n) { return repeat("** *", n); }},
    {"openers then closers", 0, [](size_t n) { return repeat("*a ", n / 2) + repeat("a** ", n / 2); }},
    {"punctuated stars", 0, [](size_t n) { return repeat("*(a", n); }},
    {"quotes around stars", ORVEL_OPT_SMART_PUNCT,
     [](size_t n) { return repeat("\"a ", n / 3) + repeat("*a ", n / 3) + repeat("a\" ", n / 3); }},
    {"single quotes around underscores", ORVEL_OPT_SMART_PUNCT,
     [](size_t n) { return repeat("'a ", n / 3) + repeat("_a ", n / 3) + repeat("a' ", n / 3); }},
    {"open brackets", 0, [](size_t n) { return repeat("[", n); }},
    {"open image brackets", 0, [](size_t n) { return repeat("![", n); }},
    {"images then links", 0, [](size_t n) { return repeat("![", n / 2) + repeat("[a](b)", n / 2); }},
    {"link then images then links", 0,
     [](size_t n) { return "[" + repeat("![", n / 2) + repeat("[a](b)", n / 2); }},
    {"nested links", 0, [](size_t n) { return repeat("[", n / 2) + repeat("a](b)", n / 2); }},
    {"unclosed inline links", 0, [](size_t n) { return repeat("[a](", n); }},
    {"unclosed titles", 0, [](size_t n) { return repeat("[a](b '", n); }},
    {"unclosed labels", 0, [](size_t n) { return repeat("[a][", n); }},
    {"bracketed stars", 0, [](size_t n) { return repeat("[x]*", n); }},
    {"backticks", 0, [](size_t n) { return repeat("`a", n); }},
    {"backtick runs of many lengths", 0,
     [](size_t n) {
       std::string s;
       for (int k = 1; s.size() < n; k = k % 60 + 1) s += std::string(k, '`') + "a";
       return s;
     }},
    // The first run has no closer, so its scan reaches the end; every later
    // run must still find its closer.
    {"backtick runs after an unclosed one", 0,
     [](size_t n) { return "```` " + repeat("` `` ", n / 2) + repeat("``` a ", n / 2); }},
    {"comments", 0, [](size_t n) { return repeat("<!-- ", n); }},
    {"instructions", 0, [](size_t n) { return repeat("<? ", n); }},
    {"cdata", 0, [](size_t n) { return repeat("<![CDATA[ ", n); }},
    {"declarations", 0, [](size_t n) { return repeat("<!A ", n); }},
    {"tags", 0, [](size_t n) { return repeat("<a ", n); }},
    {"quoted attributes", 0, [](size_t n) { return repeat("<a b='", n); }},
    {"instructions before bad byte", 0, [](size_t n) { return repeat("<?a", n) + "\xFF?>"; }},
    {"autolink starts", 0, [](size_t n) { return repeat("<ab:c", n); }},
    {"entities", 0, [](size_t n) { return repeat("&amp;&#1234;&bogus", n); }},
    {"smart dashes and dots", ORVEL_OPT_SMART_PUNCT, [](size_t n) { return repeat("a--b...c'd\"", n); }},
    {"reference links", 0,
     [](size_t n) {
       std::string s;
       for (int i = 0; s.size() < n; i++) s += "[x][r" + std::to_string(i % 500) + "] [r" + std::to_string(i % 700) + "] ";
       return s;
     },
     600},
    {"line breaks", 0, [](size_t n) { return repeat("a  \nb\\\n", n); }},
};

class HostileInline : public ::testing::TestWithParam<hostile_case> {};

TEST_P(HostileInline, WorkGrowsLinearly) {
  const hostile_case &c = GetParam();
  const size_t n = 40000;
  cost small = parse_paragraph(c.make(n), c.options, c.definitions);
  cost large = parse_paragraph(c.make(2 * n), c.options, c.definitions);
  EXPECT_GT(small.steps, 0);
  EXPECT_LE(large.steps, small.steps * 22 / 10) << "steps " << small.steps << " -> " << large.steps;
  EXPECT_LE(large.allocations, small.allocations * 22 / 10)
      << "allocations " << small.allocations << " -> " << large.allocations;
}

INSTANTIATE_TEST_SUITE_P(Patterns, HostileInline, ::testing::ValuesIn(hostile_cases),
                         [](const ::testing::TestParamInfo<hostile_case> &info) {
                           std::string name;
                           for (const char *p = info.param.name; *p != 0; p++) name += (*p == ' ') ? '_' : *p;
                           return name;
                         });

// The most entries the delimiter and bracket stacks hold at once while the
// text is scanned as one paragraph.
int deepest_stacks(const std::string &text) {
  orvel_mem_allocator *mem = counting_allocator();
  orvel_node *paragraph = new_paragraph(mem, text);
  orvel_reference_map *map = reference_map_create(mem);
  inline_scan_state state;
  setup_inline_scan(&state, mem, paragraph, map);
  int deepest = 0;
  while (state.cursor_pos < state.text.length) {
    parse_next_inline(&state, paragraph, ORVEL_OPT_NONE);
    int depth = 0;
    for (emphasis_delimiter *d = state.delimiters; d != nullptr; d = d->older) depth++;
    for (link_opener *b = state.brackets; b != nullptr; b = b->older) depth++;
    deepest = std::max(deepest, depth);
  }
  finish_inline_scan(&state);
  mem->release(paragraph->literal);
  paragraph->literal = nullptr;
  orvel_node_free(paragraph);
  reference_map_destroy(map);
  return deepest;
}

// Closed emphasis, brackets with no "]" after them, openers with no closer
// after them and the openers under a finished link leave nothing on the
// stacks, so such paragraphs hold no entry per pattern.
TEST(HostileInlineStacks, SettledEntriesDoNotPileUp) {
  const struct {
    const char *piece;
    const char *tail;
    int deepest;
  } cases[] = {
      {"*a* ", "", 1},   {"[", "", 0},         {"![", "", 0},       {"_a ", "", 0},
      {"*a ", "", 0},    {"[[a](b) ", "", 2},  {"_a ", "b_", 1000}, {"[", "]", 1000},
      // "__" here may only open, and only runs that may close alone, or
      // both with a length of 0 or 2 modulo 3, could close it: none follows.
      {"*_**__a", "", 2 * 64},
  };
  for (const auto &c : cases) {
    std::string text = repeat(c.piece, 1000 * strlen(c.piece)) + c.tail;
    int deepest = deepest_stacks(text);
    if (c.deepest == 1000) {
      EXPECT_GE(deepest, 1000) << c.piece << c.tail;  // all may still pair
    } else {
      EXPECT_LE(deepest, c.deepest) << c.piece << c.tail;
    }
  }
}

// Emphasis resolved as soon as its closer is read gives what resolving it
// at the end of the paragraph gives, around brackets that close or not.
TEST(HostileInlineStacks, EarlyEmphasisAroundBrackets) {
  const struct {
    const char *markdown;
    const char *html;
  } cases[] = {
      {"*a [b* c](u)", "<p>*a <a href=\"u\">b* c</a></p>\n"},
      {"[*a](u) b*", "<p><a href=\"u\">*a</a> b*</p>\n"},
      {"[[a](b) *c* ]", "<p>[<a href=\"b\">a</a> <em>c</em> ]</p>\n"},
      {"![[[a](b)](c)", "<p>![[<a href=\"b\">a</a>](c)</p>\n"},
      {"\\**a*", "<p>*<em>a</em></p>\n"},
      {"**a \\*b**", "<p><strong>a *b</strong></p>\n"},
      {"_a [b_](c)_", "<p><em>a <a href=\"c\">b_</a></em></p>\n"},
      {"*a [b* c] d*", "<p><em>a [b</em> c] d*</p>\n"},
      {"[x *a* [y](z) b* ]", "<p>[x <em>a</em> <a href=\"z\">y</a> b* ]</p>\n"},
      {"__a_ b_ c__", "<p><em><em>a</em> b</em> c__</p>\n"},
      {"[a\n[b\n![c", "<p>[a\n[b\n![c</p>\n"},
  };
  for (const auto &c : cases) {
    char *html = orvel_markdown_to_html(c.markdown, strlen(c.markdown), ORVEL_OPT_NONE);
    ASSERT_NE(html, nullptr);
    EXPECT_STREQ(html, c.html) << c.markdown;
    free(html);
  }
}

// Once the stack has grown, openers that nothing after them can close are
// dropped; those a later run may still close stay, whatever lies between.
TEST(HostileInlineStacks, OnlyDeadOpenersAreDropped) {
  auto copies = [](const std::string &piece, size_t n) { return repeat(piece, n * piece.size()); };
  const struct {
    std::string markdown;
    std::string html;
  } cases[] = {
      {copies("__a ", 100) + "b_", copies("__a ", 99) + "_<em>a b</em>"},
      // The last run counts as a possible closer of any kind after a backslash.
      {copies("__a ", 100) + "\\__", copies("__a ", 99) + "_<em>a _</em>"},
      {"__x " + copies("*a ", 100) + "y__ b*", "<strong>x " + copies("*a ", 100) + "y</strong> b*"},
      {copies("*_**__a", 2 + 3 * 34), "<em>_**__a</em>" + copies("<em>**__a*</em><strong>__a*_</strong>__a*", 34) + "_**__a"},
  };
  for (const auto &c : cases) {
    char *html = orvel_markdown_to_html(c.markdown.data(), c.markdown.size(), ORVEL_OPT_NONE);
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html, "<p>" + c.html + "</p>\n") << c.markdown.substr(0, 40);
    free(html);
  }
}

// A paragraph of a million unmatched "[" and "*" still parses and renders
// as the same text.
TEST(HostileInlineDocument, MillionOpenersFinish) {
  std::string text = "x " + repeat("[a *", 4000000);
  char *html = orvel_markdown_to_html(text.data(), text.size(), ORVEL_OPT_NONE);
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(strlen(html), text.size() + 8);  // "<p>" ... "</p>\n"
  free(html);
}

}  // namespace
