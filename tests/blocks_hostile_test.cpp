// SPDX-License-Identifier: MIT
// Hostile block input: very deep nesting of every container, very long
// lines, many lazy continuation lines. Parsing must finish, stay within the
// stack, free everything, and use memory in proportion to the input:
// allocation counts for n and 2n copies of a pattern must scale by 2.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"

namespace {

struct usage {
  long allocations;
  long resizes;
  size_t document_bytes;  // bytes held by the finished document
};

usage parse_counting(const std::string &markdown) {
  counting_allocator_reset();
  orvel_parser *parser = orvel_parser_new_with_mem(ORVEL_OPT_NONE, counting_allocator());
  orvel_parser_feed(parser, markdown.data(), markdown.size());
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  usage u{counting_allocator_stats().allocations, counting_allocator_stats().resizes,
          counting_allocator_stats().live_bytes};
  orvel_node_free(document);
  EXPECT_ALL_BLOCKS_RETURNED();
  return u;
}

struct hostile_case {
  const char *name;
  std::function<std::string(size_t)> make;  // input for size n
};

std::string repeat(const std::string &s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; i++) out += s;
  return out;
}

const hostile_case hostile_cases[] = {
    {"nested_quotes", [](size_t n) { return repeat(">", n) + " a\n"; }},
    {"nested_quotes_with_spaces", [](size_t n) { return repeat("> ", n) + "a\n"; }},
    {"nested_bullet_items", [](size_t n) { return repeat("- ", n) + "a\n"; }},
    {"nested_items_with_tabs", [](size_t n) { return repeat("*\t", n) + "a\n"; }},
    {"nested_ordered_items", [](size_t n) { return repeat("1. ", n) + "a\n"; }},
    {"mixed_quotes_and_items", [](size_t n) { return repeat("> 1) - ", n) + "a\n"; }},
    {"nested_quotes_then_lazy_lines", [](size_t n) { return repeat(">", n) + " a\n" + repeat("b\n", n); }},
    {"nested_items_then_lazy_lines", [](size_t n) { return repeat("- ", n) + "a\n" + repeat("b\n", n); }},
    {"nested_quotes_repeated_lines", [](size_t n) { return repeat(repeat(">", 1000) + " a\n", n / 1000); }},
    {"items_with_wide_padding", [](size_t n) { return repeat("-   ", n) + "x\n"; }},
    {"nested_items_then_mixed_blank_lines",
     [](size_t n) { return repeat("- ", n) + "a\n" + repeat("\n  \n \n\t\n   \n", n / 5) + "b\n"; }},
    {"nested_items_then_blank_lines", [](size_t n) { return repeat("- ", n) + "a\n" + repeat("\n", n) + "b\n"; }},
    {"long_break_like_line", [](size_t n) { return repeat("* ", n) + "x\n"; }},
    {"long_text_line", [](size_t n) { return repeat("abcdefgh ", n) + "\n"; }},
    {"long_blank_prefix", [](size_t n) { return repeat(" \t", n) + "a\n"; }},
    {"long_fence", [](size_t n) { return repeat("`", n) + "\ncode\n"; }},
    {"long_list", [](size_t n) { return repeat("- a\n", n); }},
    {"many_blank_lines_in_quote", [](size_t n) { return "> a\n" + repeat(">\n", n); }},
    {"many_definitions", [](size_t n) { return repeat("[a]: /u\n", n) + "[a]\n"; }},
    {"long_html_block", [](size_t n) { return "<!--\n" + repeat("x\n", n) + "-->\n"; }},
};

class Hostile : public testing::TestWithParam<hostile_case> {};

TEST_P(Hostile, FinishesWithMemoryLinearInInput) {
  const size_t n = 100000;
  usage once = parse_counting(GetParam().make(n));
  usage twice = parse_counting(GetParam().make(2 * n));
  // Allow for the geometric growth of buffers and constant overheads.
  EXPECT_LE(twice.allocations, 2 * once.allocations + 64);
  EXPECT_LE(twice.resizes, 2 * once.resizes + 64);
  EXPECT_LE(twice.document_bytes, 3 * once.document_bytes + 4096);
}

INSTANTIATE_TEST_SUITE_P(Cases, Hostile, testing::ValuesIn(hostile_cases),
                         [](const testing::TestParamInfo<hostile_case> &info) { return std::string(info.param.name); });

// A million nested block quotes go through parsing, rendering and freeing.
TEST(HostileDepth, MillionNestedQuotesRender) {
  std::string markdown = repeat(">", 1000000) + " a\n";
  char *html = orvel_markdown_to_html(markdown.data(), markdown.size(), ORVEL_OPT_NONE);
  std::string out(html);
  orvel_get_default_mem_allocator()->release(html);
  EXPECT_EQ(out.size(), 1000000 * (strlen("<blockquote>\n") + strlen("</blockquote>\n")) + strlen("<p>a</p>\n"));
}

}  // namespace
