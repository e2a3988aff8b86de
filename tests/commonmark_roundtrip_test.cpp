// SPDX-License-Identifier: MIT
// Rendering to CommonMark and parsing the result again gives the same HTML,
// for every conformance example, without wrapping and at width 30.
#include <gtest/gtest.h>

#include <string>

#include "core/strbuf.h"
#include "core/utf8.h"
#include "orvel.h"
#include "support/examples.h"
#include "support/validated_utf8.h"

using namespace orvel;

namespace {

const int options = ORVEL_OPT_RAW_HTML;

std::string take(char *text) {
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  return result;
}

// Wrapping moves line ends, so where width is set soft breaks are compared
// as the spaces they stand for.
std::string to_html(const std::string &markdown, int width = 0) {
  orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
  std::string html = take(orvel_render_html(doc, width > 0 ? options | ORVEL_OPT_NO_BREAKS : options));
  orvel_node_free(doc);
  return html;
}

std::string to_commonmark(const std::string &markdown, int width) {
  orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
  std::string text = take(orvel_render_commonmark(doc, options, width));
  orvel_node_free(doc);
  return text;
}

// Examples whose tree the writer's rules cannot express, with the reason.
struct known_difference {
  int number;
  bool only_when_wrapping;
  const char *reason;
};
const char multi_line_heading[] = "a heading is written on one line: its soft breaks become spaces";
const char end_list_comment[] = "two lists in a row are kept apart by an HTML comment, which the HTML shows";
const char space_run[] = "wrapped text and code spans write a run of spaces as one space";
const known_difference known_differences[] = {
    {81, false, multi_line_heading}, {82, false, multi_line_heading}, {95, false, multi_line_heading},
    {297, false, end_list_comment},  {301, false, end_list_comment},  {302, false, end_list_comment},
    {304, true, space_run},          {334, true, space_run},          {335, true, space_run},
    {337, true, space_run},          {640, true, space_run},          {652, true, space_run},
};

bool is_known_difference(int number, int width) {
  for (const known_difference &known : known_differences) {
    if (known.number == number && (width > 0 || !known.only_when_wrapping)) return true;
  }
  return false;
}

TEST(CommonMarkRoundTrip, ConformanceExamples) {
  int checked = 0;
  for (const commonmark_example &example : load_commonmark_examples()) {
    for (int width : {0, 30}) {
      if (is_known_difference(example.number, width)) continue;
      std::string html = to_html(example.markdown, width);
      std::string written = to_commonmark(example.markdown, width);
      EXPECT_EQ(to_html(written, width), html) << "example " << example.number << " width " << width << "\nmarkdown:\n"
                                               << example.markdown << "\nwritten:\n" << written;
      checked++;
    }
  }
  EXPECT_EQ(checked, 2 * 652 - 6 - 12);
}

// Ill-formed UTF-8 in the tree is written as U+FFFD and the text after it
// survives, so the round trip gives the HTML of the document with its
// ill-formed sequences replaced: an ill-formed byte reads as the character
// it is repaired to. U+FFFE and U+FFFF survive unchanged.
TEST(CommonMarkRoundTrip, IllFormedUtf8IsReplacedNotDropped) {
  const std::string bad[] = {
      "\xFF", "\xC0\x80", "\xE2x", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x90x\x80", "\xEF\xBF\xBF", "\xEF\xBF\xBE",
  };
  for (const std::string &b : bad) {
    // Each sequence is followed by two ASCII letters, so that it is cut the
    // same way in the whole HTML as in the node that holds it.
    std::string c = b + "yz";
    std::string markdown = "# h" + c + "\n\na" + c + " *e" + c + "* `c" + c + "` <span" + c + "> [l" + c + "](/u" +
                           c + " \"t" + c + "\") <a:b" + c + ">\n\n```i\nx" + c + "\n```\n\n    in" + c +
                           "\n\n> q" + c + "\n\n  - i" + c + "\n";
    for (int width : {0, 30}) {
      std::string expected = to_html(validated(markdown), width);
      std::string written = to_commonmark(markdown, width);
      EXPECT_EQ(to_html(written, width), expected) << "width " << width << "\nwritten:\n" << written;
    }
  }
}

}  // namespace
