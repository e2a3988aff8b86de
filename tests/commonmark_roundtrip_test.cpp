// Rendering to CommonMark and parsing the result again gives the same HTML,
// for every conformance example, without wrapping and at width 30.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/strbuf.h"
#include "core/utf8.h"
#include "orvel.h"
#include "support/examples.h"

namespace {

const int options = ORVEL_OPT_RAW_HTML;

std::string take(char *text) {
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  return result;
}

std::string to_html(const std::string &markdown) {
  orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
  std::string html = take(orvel_render_html(doc, options));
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
const std::map<int, const char *> known_differences = {
};

TEST(CommonMarkRoundTrip, ConformanceExamples) {
  int checked = 0;
  for (const commonmark_example &example : load_commonmark_examples()) {
    if (known_differences.count(example.number)) continue;
    std::string html = to_html(example.markdown);
    for (int width : {0, 30}) {
      std::string written = to_commonmark(example.markdown, width);
      EXPECT_EQ(to_html(written), html) << "example " << example.number << " width " << width << "\nmarkdown:\n"
                                        << example.markdown << "\nwritten:\n" << written;
      checked++;
    }
  }
  EXPECT_EQ(checked, 2 * static_cast<int>(load_commonmark_examples().size() - known_differences.size()));
}

std::string validated(const std::string &bytes) {
  orvel_strbuf buffer;
  orvel_strbuf_setup(orvel_get_default_mem_allocator(), &buffer, 0);
  utf8_append_validated(&buffer, reinterpret_cast<const unsigned char *>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
  std::string result(reinterpret_cast<char *>(buffer.bytes), static_cast<size_t>(buffer.length));
  orvel_strbuf_release(&buffer);
  return result;
}

// Ill-formed UTF-8 in the tree is written as U+FFFD and the text after it
// survives, so the round trip gives the original HTML with the ill-formed
// sequences replaced. U+FFFE and U+FFFF survive unchanged.
TEST(CommonMarkRoundTrip, IllFormedUtf8IsReplacedNotDropped) {
  const std::string bad[] = {
      "\xFF", "\xC0\x80", "\xE2x", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x90x\x80", "\xEF\xBF\xBF", "\xEF\xBF\xBE",
  };
  for (const std::string &b : bad) {
    std::string markdown = "# h" + b + "h\n\na" + b + "b *e" + b + "m* `c" + b + "` <span" + b + "> [l" + b +
                           "](/u" + b + " \"t" + b + "\") <a:b" + b + ">\n\n```i" + b + "\nx" + b +
                           "\n```\n\n> q" + b + "q\n\n  - i" + b + "i\n";
    std::string expected = validated(to_html(markdown));
    for (int width : {0, 30}) {
      std::string written = to_commonmark(markdown, width);
      EXPECT_EQ(to_html(written), expected) << "width " << width << "\nwritten:\n" << written;
    }
  }
}

}  // namespace
