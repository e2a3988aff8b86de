// SPDX-License-Identifier: MIT
// Every CommonMark 0.30 example, Markdown to HTML, compared byte for byte.
// The examples' expected HTML passes raw HTML through, so the byte-exact
// comparison renders with ORVEL_OPT_RAW_HTML; the safe default is checked
// against the same expectations wherever it does not differ on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "orvel.h"
#include "recognizers/recognizers.h"
#include "support/examples.h"

using namespace orvel;

namespace {

std::string to_html(const std::string &markdown, int options) {
  char *html = orvel_markdown_to_html(markdown.data(), markdown.size(), options);
  std::string result(html);
  orvel_get_default_mem_allocator()->release(html);
  return result;
}

// Feeds the input in pieces of 1 to 7 bytes, cutting lines and CR LF pairs
// at every possible place.
std::string to_html_in_pieces(const std::string &markdown, int options) {
  orvel_parser *parser = orvel_parser_new(options);
  size_t piece = 1;
  for (size_t at = 0; at < markdown.size(); at += piece, piece = piece % 7 + 1)
    orvel_parser_feed(parser, markdown.data() + at, std::min(piece, markdown.size() - at));
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  char *html = orvel_render_html(document, options);
  std::string result(html);
  orvel_get_default_mem_allocator()->release(html);
  orvel_node_free(document);
  return result;
}

// True when the safe writer must differ from the examples' expectation:
// the document holds raw HTML or a link or image to an unsafe URL.
bool needs_raw_html(const std::string &markdown) {
  orvel_node *document = orvel_parse_document(markdown.data(), markdown.size(), 0);
  orvel_iter *iter = orvel_iter_new(document);
  bool found = false;
  while (!found && orvel_iter_next(iter) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    switch (orvel_node_get_type(node)) {
      case ORVEL_NODE_HTML_BLOCK:
      case ORVEL_NODE_HTML_INLINE:
        found = true;
        break;
      case ORVEL_NODE_LINK:
      case ORVEL_NODE_IMAGE:
        found = match_unsafe_url(reinterpret_cast<const unsigned char *>(orvel_node_get_url(node))) != 0;
        break;
      default:
        break;
    }
  }
  orvel_iter_free(iter);
  orvel_node_free(document);
  return found;
}

class Conformance : public testing::TestWithParam<commonmark_example> {};

TEST_P(Conformance, Example) {
  const commonmark_example &example = GetParam();
  SCOPED_TRACE("example " + std::to_string(example.number) + " (" + example.section + ")");
  EXPECT_EQ(to_html(example.markdown, ORVEL_OPT_RAW_HTML), example.html) << "markdown:\n" << example.markdown;
  EXPECT_EQ(to_html_in_pieces(example.markdown, ORVEL_OPT_RAW_HTML), example.html) << "fed in pieces";
  if (needs_raw_html(example.markdown))
    EXPECT_NE(to_html(example.markdown, 0), example.html) << "the safe default left raw HTML or an unsafe URL in place";
  else
    EXPECT_EQ(to_html(example.markdown, 0), example.html) << "with options 0";
}

INSTANTIATE_TEST_SUITE_P(CommonMark030, Conformance, testing::ValuesIn(load_commonmark_examples()),
                         [](const testing::TestParamInfo<commonmark_example> &info) {
                           return "example_" + std::to_string(info.param.number);
                         });

TEST(ExampleLoader, ReadsEveryExampleInOrder) {
  const auto &examples = load_commonmark_examples();
  ASSERT_EQ(examples.size(), 652u);
  for (size_t i = 0; i < examples.size(); i++) ASSERT_EQ(examples[i].number, static_cast<int>(i + 1));
  EXPECT_EQ(examples[0].markdown, "\tfoo\tbaz\t\tbim\n");
  EXPECT_EQ(examples[0].section, "Tabs");
}

TEST(ExampleLoader, DecodesJsonEscapes) {
  bool error = true;
  auto parsed = parse_commonmark_examples(
      R"([{"example": 7, "markdown": "a\"\\\/\t\u00e9\ud83d\ude00", "html": "", "extra": [1, {"x": null}]}])", &error);
  EXPECT_FALSE(error);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].number, 7);
  EXPECT_EQ(parsed[0].markdown, "a\"\\/\t\xC3\xA9\xF0\x9F\x98\x80");
  parse_commonmark_examples(R"([{"example": 1, "markdown": "open)", &error);
  EXPECT_TRUE(error);
}

}  // namespace
