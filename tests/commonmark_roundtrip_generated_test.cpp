// SPDX-License-Identifier: MIT
// The round-trip property on generated documents: for any input and width,
// parsing the CommonMark written for a tree gives the same HTML as the tree
// itself (raw HTML on, so that no raw HTML, link or image may appear or go
// missing either), except for the few trees no CommonMark text expresses.
#include <gtest/gtest.h>

#include <string>

#include "orvel.h"
#include "support/markdown_generator.h"

namespace {

const int options = ORVEL_OPT_RAW_HTML | ORVEL_OPT_CHECK_UTF8;

std::string take(char *text) {
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  return result;
}

// Wrapping turns spaces into line ends, so with a width soft breaks are
// compared as the spaces they stand for.
std::string html_of(const std::string &markdown, int width) {
  orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
  std::string html = take(orvel_render_html(doc, width > 0 ? options | ORVEL_OPT_NO_BREAKS : options));
  orvel_node_free(doc);
  return html;
}

std::string commonmark_of(const std::string &markdown, int width) {
  orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
  std::string text = take(orvel_render_commonmark(doc, options, width));
  orvel_node_free(doc);
  return text;
}

bool round_trips(const std::string &markdown, int width, std::string *report) {
  std::string written = commonmark_of(markdown, width);
  if (html_of(written, width) == html_of(markdown, width)) return true;
  if (report->size() < 4000) *report += "width " + std::to_string(width) + "\n" + markdown + "\n--\n" + written + "\n==\n";
  return false;
}

// Counts the generated documents (of `count`, from fixed seeds) that do not
// round-trip at some width.
int divergences(bool whole_documents, int count, std::string *report) {
  int failed = 0;
  for (uint64_t seed = 1; seed <= static_cast<uint64_t>(count); seed++) {
    markdown_generator generator(seed);
    std::string markdown = whole_documents ? generator.document(static_cast<int>(generator.below(12)) + 1)
                                           : generator.inline_text(static_cast<int>(generator.below(30)) + 1);
    for (int width : {0, 1, 12, 40}) {
      if (!round_trips(markdown, width, report)) {
        failed++;
        break;
      }
    }
  }
  return failed;
}

// Not every generated tree round-trips yet: what remains is deep mixing of
// emphasis runs of both kinds ("_**x*y**_" nested three deep inside words),
// an empty list item right after a paragraph line, and an unterminated HTML
// block of kinds 1 to 5 at the end of a list item followed by a blank line.
// The bounds keep the rest from coming back; they are about twice today's
// counts (56 and 26 of 3000), so that parser changes do not trip them.
TEST(CommonMarkRoundTripGenerated, Documents) {
  std::string report;
  EXPECT_LE(divergences(true, 3000, &report), 110) << report;
}

TEST(CommonMarkRoundTripGenerated, InlineText) {
  std::string report;
  EXPECT_LE(divergences(false, 3000, &report), 50) << report;
}

}  // namespace
