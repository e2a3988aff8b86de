// SPDX-License-Identifier: MIT
// The XML writer on trees built through the node functions.
#include <gtest/gtest.h>

#include <string>

#include "orvel.h"

namespace {

const std::string header =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE document SYSTEM \"CommonMark.dtd\">\n";
const std::string document_open = "<document xmlns=\"http://commonmark.org/xml/1.0\">\n";

std::string xml(orvel_node *root, int options = 0) {
  char *text = orvel_render_xml(root, options);
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  return result;
}

orvel_node *add(orvel_node *parent, orvel_node_type type, const char *literal = nullptr) {
  orvel_node *node = orvel_node_new(type);
  if (literal) orvel_node_set_literal(node, literal);
  EXPECT_TRUE(orvel_node_append_child(parent, node));
  return node;
}

TEST(XmlWriter, EmptyDocument) {
  orvel_node *doc = orvel_node_new(ORVEL_NODE_DOCUMENT);
  EXPECT_EQ(xml(doc), header + "<document xmlns=\"http://commonmark.org/xml/1.0\" />\n");
  orvel_node_free(doc);
}

TEST(XmlWriter, ElementsAndIndentation) {
  orvel_node *doc = orvel_node_new(ORVEL_NODE_DOCUMENT);
  orvel_node *para = add(doc, ORVEL_NODE_PARAGRAPH);
  add(para, ORVEL_NODE_TEXT, "a");
  add(para, ORVEL_NODE_SOFTBREAK);
  add(add(para, ORVEL_NODE_EMPH), ORVEL_NODE_CODE, "x<y");
  add(doc, ORVEL_NODE_THEMATIC_BREAK);
  add(doc, ORVEL_NODE_PARAGRAPH);
  EXPECT_EQ(xml(doc, ORVEL_OPT_SOURCE_POS),  // API nodes have no positions
            header + document_open +
                "  <paragraph>\n"
                "    <text xml:space=\"preserve\">a</text>\n"
                "    <softbreak />\n"
                "    <emph>\n"
                "      <code xml:space=\"preserve\">x&lt;y</code>\n"
                "    </emph>\n"
                "  </paragraph>\n"
                "  <thematic_break />\n"
                "  <paragraph />\n"
                "</document>\n");
  orvel_node_free(doc);
}

TEST(XmlWriter, Attributes) {
  orvel_node *doc = orvel_node_new(ORVEL_NODE_DOCUMENT);
  orvel_node *list = add(doc, ORVEL_NODE_LIST);
  orvel_node_set_list_type(list, ORVEL_LIST_ORDERED);
  orvel_node_set_list_start(list, 7);
  orvel_node_set_list_delim(list, ORVEL_DELIM_PAREN);
  orvel_node_set_list_tight(list, 1);
  orvel_node *item = add(list, ORVEL_NODE_ITEM);
  orvel_node *code = add(item, ORVEL_NODE_CODE_BLOCK, "x\n");
  orvel_node_set_fence_info(code, "c \"q\"");
  orvel_node *heading = add(doc, ORVEL_NODE_HEADING);
  orvel_node_set_heading_level(heading, 3);
  orvel_node *link = add(heading, ORVEL_NODE_LINK);
  orvel_node *image = add(heading, ORVEL_NODE_IMAGE);
  orvel_node_set_url(image, "u&v");
  orvel_node_set_title(image, "t");
  orvel_node *custom = add(doc, ORVEL_NODE_CUSTOM_BLOCK);
  orvel_node_set_on_enter(custom, "<x>");
  add(doc, ORVEL_NODE_LIST);  // bullet, loose
  (void)link;
  EXPECT_EQ(xml(doc),
            header + document_open +
                "  <list type=\"ordered\" start=\"7\" delim=\"paren\" tight=\"true\">\n"
                "    <item>\n"
                "      <code_block info=\"c &quot;q&quot;\" xml:space=\"preserve\">x\n</code_block>\n"
                "    </item>\n"
                "  </list>\n"
                "  <heading level=\"3\">\n"
                "    <link destination=\"\" />\n"
                "    <image destination=\"u&amp;v\" title=\"t\" />\n"
                "  </heading>\n"
                "  <custom_block on_enter=\"&lt;x&gt;\" on_exit=\"\" />\n"
                "  <list type=\"bullet\" tight=\"false\" />\n"
                "</document>\n");
  orvel_node_free(doc);
}

TEST(XmlWriter, IndentationStopsAtForty) {
  orvel_node *doc = orvel_node_new(ORVEL_NODE_DOCUMENT);
  orvel_node *parent = doc;
  for (int i = 0; i < 30; i++) parent = add(parent, ORVEL_NODE_BLOCK_QUOTE);
  std::string out = xml(doc);
  size_t longest = 0;
  size_t start = 0;
  while (start < out.size()) {
    size_t spaces = out.find_first_not_of(' ', start) - start;
    if (spaces > longest) longest = spaces;
    start = out.find('\n', start) + 1;
  }
  EXPECT_EQ(longest, 40u);
  EXPECT_NE(out.find(std::string(40, ' ') + "<block_quote />\n"), std::string::npos);
  EXPECT_NE(out.find(std::string(40, ' ') + "</block_quote>\n" + std::string(38, ' ') + "</block_quote>\n"),
            std::string::npos);
  orvel_node_free(doc);
}

// Bytes that XML cannot carry become U+FFFD; ill-formed UTF-8 is replaced
// one U+FFFD per ill-formed sequence, as input validation does.
TEST(XmlWriter, TextEscaping) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct {
    std::string literal;
    std::string expected;
  } cases[] = {
      {"a\"&<>b", "a&quot;&amp;&lt;&gt;b"},
      {"\t\n\r", "\t\n\r"},
      {"a\x0C" "b\x01\x1F", "a" + fffd + "b" + fffd + fffd},
      {"\xEF\xBF\xBF\xEF\xBF\xBE", fffd + fffd},
      {"\xEF\xBF\xBC\xC3\xA9\xF0\x9F\x98\x80", "\xEF\xBF\xBC\xC3\xA9\xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\xC0\x80x", fffd + "x"},
      {"\xE2x\x82", fffd + "x" + fffd},
      {"\xED\xA0\x80x", fffd + "x"},
      {"\xF0\x90x\x80", fffd + "x" + fffd},
      {"\xF4\x90\x80\x80", fffd},
      {"a\xE2\x82", "a" + fffd},
      {"\xBE\xBF", fffd + fffd},
  };
  for (const auto &c : cases) {
    orvel_node *text = orvel_node_new(ORVEL_NODE_TEXT);
    orvel_node_set_literal(text, c.literal.c_str());
    EXPECT_EQ(xml(text), header + "<text xml:space=\"preserve\">" + c.expected + "</text>\n") << c.literal;
    orvel_node_free(text);
  }
  // Attribute values go through the same escaping.
  orvel_node *link = orvel_node_new(ORVEL_NODE_LINK);
  orvel_node_set_url(link, "a\xFF\x01");
  EXPECT_EQ(xml(link), header + "<link destination=\"a" + fffd + fffd + "\" />\n");
  orvel_node_free(link);
}

}  // namespace
