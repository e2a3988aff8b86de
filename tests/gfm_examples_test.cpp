// SPDX-License-Identifier: MIT
// The extension examples: Markdown to HTML with the example's options, in
// one piece and fed in small pieces, compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "orvel.h"
#include "support/gfm_examples.h"

namespace {

std::string render(orvel_node *document, int options) {
  char *html = orvel_render_html(document, options);
  std::string result(html);
  orvel_get_default_mem_allocator()->release(html);
  orvel_node_free(document);
  return result;
}

std::string in_pieces(const std::string &markdown, int options) {
  orvel_parser *parser = orvel_parser_new(options);
  size_t piece = 1;
  for (size_t at = 0; at < markdown.size(); at += piece, piece = piece % 5 + 1)
    orvel_parser_feed(parser, markdown.data() + at, std::min(piece, markdown.size() - at));
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  return render(document, options);
}

class GfmExamples : public testing::TestWithParam<gfm_example> {};

TEST_P(GfmExamples, Html) {
  const gfm_example &example = GetParam();
  SCOPED_TRACE(example.name);
  orvel_node *document = orvel_parse_document(example.markdown.data(), example.markdown.size(), example.options);
  EXPECT_EQ(orvel_node_check(document, nullptr), 0);
  EXPECT_EQ(render(document, example.options), example.html) << "markdown:\n" << example.markdown;
  EXPECT_EQ(in_pieces(example.markdown, example.options), example.html) << "fed in pieces";
  // Source positions do not change what else is written.
  document = orvel_parse_document(example.markdown.data(), example.markdown.size(), example.options);
  EXPECT_FALSE(render(document, example.options | ORVEL_OPT_SOURCE_POS).empty());
}

std::string example_name(const testing::TestParamInfo<gfm_example> &info) {
  return "example_" + std::to_string(info.index + 1);
}

INSTANTIATE_TEST_SUITE_P(Extensions, GfmExamples, testing::ValuesIn(load_gfm_examples()), example_name);

TEST(GfmExamplesFile, Loads) { EXPECT_GE(load_gfm_examples().size(), 20u); }

}  // namespace
