// SPDX-License-Identifier: MIT
// Hostile input for the extensions: wide and long tables, many pipes in a
// paragraph, long tilde runs, many footnotes, autolink candidates that
// never end. For n and 2n copies of a pattern, parsing and HTML output must
// stay near twice the allocations and twice the output, and free everything.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"

namespace {

struct usage {
  long allocator_calls;
  size_t html_bytes;
};

usage parse_and_render(const std::string &markdown) {
  counting_allocator_reset();
  orvel_parser *parser = orvel_parser_new_with_mem(ORVEL_OPT_GFM, counting_allocator());
  orvel_parser_feed(parser, markdown.data(), markdown.size());
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  char *html = orvel_render_html(document, ORVEL_OPT_GFM);
  usage u{counting_allocator_stats().allocations + counting_allocator_stats().resizes, strlen(html)};
  counting_allocator()->release(html);
  orvel_node_free(document);
  EXPECT_ALL_BLOCKS_RETURNED();
  return u;
}

std::string repeat(const std::string &s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; i++) out += s;
  return out;
}

struct hostile_case {
  const char *name;
  std::function<std::string(size_t)> make;  // input of about n bytes or more
};

const hostile_case hostile_cases[] = {
    {"long_row", [](size_t n) { return "a|b\n-|-\n" + repeat("x|", n) + "\n"; }},
    {"many_rows", [](size_t n) { return "a|b\n-|-\n" + repeat("c|d\n", n / 4); }},
    {"wide_table", [](size_t n) { return repeat("|a", 999) + "\n" + repeat("|-", 999) + "\n" + repeat("|b", n / 2); }},
    {"over_wide_delimiter_row", [](size_t n) { return repeat("|a", n / 4) + "\n" + repeat("|-", n / 4) + "\n"; }},
    {"short_rows_under_wide_table",
     [](size_t n) { return repeat("|a", 999) + "\n" + repeat("|-", 999) + "\n" + repeat("x\n", n / 2); }},
    {"pipes_in_paragraph", [](size_t n) { return repeat("| a | b |\n", n / 10); }},
    {"delimiter_like_lines", [](size_t n) { return "x\n" + repeat("|-|-|\n", n / 6); }},
    {"mismatched_headers", [](size_t n) { return repeat("a|b|c\n-|-\n", n / 10); }},
    {"long_tilde_run", [](size_t n) { return "a " + repeat("~", n) + " b\n"; }},
    {"tilde_pairs", [](size_t n) { return repeat("~a ~~b ", n / 7) + "\n"; }},
    {"unclosed_tildes", [](size_t n) { return repeat("~~a ", n / 4) + "\n"; }},
    {"many_footnotes", [](size_t n) { return repeat("x[^a]", n / 5) + "\n\n" + "[^a]: note\n"; }},
    {"many_definitions", [](size_t n) {
       std::string s;
       for (size_t i = 0; s.size() < n; i++) s += "[^" + std::to_string(i) + "]: d\n\nr[^" + std::to_string(i) + "]\n\n";
       return s;
     }},
    {"unreferenced_definitions", [](size_t n) { return repeat("[^a]: d\n", n / 8) + "[^a]\n"; }},
    {"footnote_like_brackets", [](size_t n) { return "[^x]: d\n\n" + repeat("[^", n / 2) + "\n"; }},
    {"endless_www", [](size_t n) { return "www." + repeat("a", n) + "\n"; }},
    {"endless_url_path", [](size_t n) { return "http://a.b/" + repeat("(", n) + "\n"; }},
    {"many_www", [](size_t n) { return repeat("www.a ", n / 6) + "\n"; }},
    {"many_at_signs", [](size_t n) { return repeat("a@", n / 2) + "\n"; }},
    {"long_local_part", [](size_t n) { return repeat("a.", n / 2) + "@b\n"; }},
    {"entity_tails", [](size_t n) { return "www.a.com/" + repeat("&x;", n / 3) + "\n"; }},
    {"trailing_punctuation", [](size_t n) { return "www.a.com/" + repeat(".)", n / 2) + "\n"; }},
    {"task_markers", [](size_t n) { return repeat("- [ ] a\n", n / 8); }},
};

class GfmHostile : public testing::TestWithParam<hostile_case> {};

TEST_P(GfmHostile, LinearInInput) {
#if defined(__SANITIZE_ADDRESS__)
  const size_t n = 20000;
#else
  const size_t n = 100000;
#endif
  usage once = parse_and_render(GetParam().make(n));
  usage twice = parse_and_render(GetParam().make(2 * n));
  EXPECT_LE(twice.allocator_calls, 2 * once.allocator_calls + 64);
  // Numbers in ids and labels grow by a digit now and then.
  EXPECT_LE(twice.html_bytes, once.html_bytes * 22 / 10 + 4096);
}

INSTANTIATE_TEST_SUITE_P(Cases, GfmHostile, testing::ValuesIn(hostile_cases),
                         [](const testing::TestParamInfo<hostile_case> &info) { return std::string(info.param.name); });

}  // namespace
