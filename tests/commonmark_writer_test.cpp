// SPDX-License-Identifier: MIT
// The CommonMark writer on trees built through the node functions.
#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "orvel.h"
#include "support/render.h"

namespace {

// Builds small document trees by hand, renders them with the CommonMark writer and compares the
// whole output string. The helpers nest from the inside out: leaf nodes are made first and become
// children of paragraphs, items, lists and finally the document. The root then goes to
// commonmark(), which renders it and frees the whole tree, so a tree serves one expectation and
// node pointers into it are dead afterwards. Two tests parse Markdown instead of building nodes,
// and one calls the writers through a table because it must look at the nodes after rendering.
orvel_node *node(orvel_node_type type, std::initializer_list<orvel_node *> children = {}) {
  orvel_node *result = orvel_node_new(type);
  // A refused append fails the test without stopping it. The order of the initializer list becomes
  // the order of the siblings in the document.
  for (orvel_node *child : children) EXPECT_TRUE(orvel_node_append_child(result, child));
  return result;
}

orvel_node *literal(orvel_node_type type, const char *text) {
  orvel_node *result = orvel_node_new(type);
  orvel_node_set_literal(result, text);
  return result;
}

orvel_node *text(const char *literal_text) { return literal(ORVEL_NODE_TEXT, literal_text); }

orvel_node *para(std::initializer_list<orvel_node *> children) { return node(ORVEL_NODE_PARAGRAPH, children); }

orvel_node *doc(std::initializer_list<orvel_node *> children) { return node(ORVEL_NODE_DOCUMENT, children); }

orvel_node *list(orvel_list_type type, int start, bool tight, std::initializer_list<orvel_node *> items) {
  orvel_node *result = node(ORVEL_NODE_LIST, items);
  orvel_node_set_list_type(result, type);
  // Only ordered lists get a delimiter. Bullet lists still pass a start, 0 in these tests, which
  // leaves no trace in their output.
  if (type == ORVEL_LIST_ORDERED) orvel_node_set_list_delim(result, ORVEL_DELIM_PERIOD);
  orvel_node_set_list_start(result, start);
  orvel_node_set_list_tight(result, tight ? 1 : 0);
  return result;
}

// The text sits in a paragraph even for tight lists: tightness changes the blank lines written,
// not the shape of the tree.
orvel_node *item(const char *content) { return node(ORVEL_NODE_ITEM, {para({text(content)})}); }

orvel_node *link(orvel_node_type type, const char *url, const char *title, std::initializer_list<orvel_node *> kids) {
  orvel_node *result = node(type, kids);
  orvel_node_set_url(result, url);
  // A null title means a link without one, and then the output has no quoted part after the URL.
  orvel_node_set_title(result, title);
  return result;
}

// Renders and frees the tree.
std::string commonmark(orvel_node *root, int options = 0, int width = 0) {
  char *out = orvel_render_commonmark(root, options, width);
  // The output must be copied before it is released, and it goes back through the library's
  // allocator, which owns the block.
  std::string result(out);
  orvel_get_default_mem_allocator()->release(out);
  orvel_node_free(root);
  return result;
}

TEST(CommonMarkWriter, Blocks) {
  orvel_node *heading = node(ORVEL_NODE_HEADING, {text("Title")});
  orvel_node_set_heading_level(heading, 2);
  EXPECT_EQ(commonmark(doc({heading})), "## Title\n");
  EXPECT_EQ(commonmark(doc({para({text("Hello "), node(ORVEL_NODE_EMPH, {text("world")})})})), "Hello _world_\n");
  EXPECT_EQ(commonmark(doc({para({text("a")}), node(ORVEL_NODE_THEMATIC_BREAK), para({text("b")})})),
            "a\n\n___\n\nb\n");
  EXPECT_EQ(commonmark(doc({node(ORVEL_NODE_BLOCK_QUOTE, {para({text("a")}), para({text("b")})}), para({text("c")})})),
            "> a\n>\n> b\n\nc\n");
  // The inner emphasis switches to the other delimiter, because two underscores on each side, as
  // in __x__, would read back as strong emphasis.
  EXPECT_EQ(commonmark(doc({para({node(ORVEL_NODE_EMPH, {node(ORVEL_NODE_EMPH, {text("x")})})})})), "_*x*_\n");
}

// Blank lines inside items, quotes and notes, and the blank lines of code
// and raw HTML there, carry no trailing whitespace: a quote keeps its ">".
TEST(CommonMarkWriter, BlankLinesCarryNoTrailingWhitespace) {
  // All but the last case come back exactly as they went in. The last one moves: the note's
  // definition is written after the paragraph that refers to it, though the input has it first.
  const struct {
    const char *markdown;
    const char *expected;
  } cases[] = {
      {"- a\n\n  b\n", "- a\n\n  b\n"},
      {"> - a\n>\n>   b\n", "> - a\n>\n>   b\n"},
      {"- > a\n  >\n  > b\n", "- > a\n  >\n  > b\n"},
      {"1. ```\n   x\n\n   y\n   ```\n", "1. ```\n   x\n\n   y\n   ```\n"},
      {"- <pre>\n\n  x</pre>\n", "- <pre>\n\n  x</pre>\n"},
      {"[^n]: a\n\n    b\n\n[^n]\n", "[^n]\n\n[^n]: a\n\n    b\n"},
  };
  for (const auto &c : cases) {
    orvel_node *root = orvel_parse_document(c.markdown, strlen(c.markdown), ORVEL_OPT_GFM | ORVEL_OPT_RAW_HTML);
    EXPECT_EQ(commonmark(root, ORVEL_OPT_GFM | ORVEL_OPT_RAW_HTML), c.expected) << c.markdown;
  }
}

TEST(CommonMarkWriter, Lists) {
  // Two neighbouring lists with the same bullet would read back as one list, so the second one
  // changes its marker from - to *.
  EXPECT_EQ(commonmark(doc({list(ORVEL_LIST_BULLET, 0, true, {item("a")}), list(ORVEL_LIST_BULLET, 0, true, {item("b")})})),
            "- a\n\n* b\n");
  // Numbers count up from the start value, so the marker grows from three columns for "9. " to
  // four for "10. ".
  EXPECT_EQ(commonmark(doc({list(ORVEL_LIST_ORDERED, 9, true, {item("a"), item("b")})})), "9. a\n10. b\n");
  EXPECT_EQ(commonmark(doc({list(ORVEL_LIST_BULLET, 0, false, {item("a"), item("b")})})), "- a\n\n- b\n");
  // Continuation lines are indented by the marker width, also under an
  // item that follows nested lists.
  orvel_node *outer = list(ORVEL_LIST_ORDERED, 99, true,
                           {node(ORVEL_NODE_ITEM, {para({text("a")}), list(ORVEL_LIST_ORDERED, 1, true, {item("b")})}),
                            node(ORVEL_NODE_ITEM, {para({text("c"), node(ORVEL_NODE_LINEBREAK), text("d")})})});
  EXPECT_EQ(commonmark(doc({outer})), "99. a\n    1. b\n100. c\\\nd\n");
  // Item numbers stop at nine digits, the longest marker a list may have.
  EXPECT_EQ(commonmark(doc({list(ORVEL_LIST_ORDERED, 999999999, true, {item("a"), item("b")})})),
            "999999999. a\n999999999. b\n");
  // A blank line before a tight list is kept.
  EXPECT_EQ(commonmark(doc({para({text("p")}), list(ORVEL_LIST_BULLET, 0, true, {item("a"), item("b")})})),
            "p\n\n- a\n- b\n");
}

// Escapes depend on context. "1. not a list" needs a backslash because the dot is followed by a
// space, while "1.5" cannot start a list and stays as it is. In the same way the ampersand in
// "AT&T" could begin an entity, but the one in "a & b" could not. A leading tab and a trailing
// space become character references, since a parser would strip them from a paragraph.
TEST(CommonMarkWriter, TextEscaping) {
  struct {
    const char *literal;
    int options;
    const char *expected;
  } cases[] = {
      {"1. not a list", 0, "1\\. not a list\n"},
      {"1) x", 0, "1\\) x\n"},
      {"1.5", 0, "1.5\n"},
      {"+ x", 0, "\\+ x\n"},
      {"= x", 0, "\\= x\n"},
      {"a*b_c", 0, "a\\*b\\_c\n"},
      {"# <a> [b] `c` \\ !", 0, "\\# \\<a\\> \\[b\\] \\`c\\` \\\\ \\!\n"},
      {"AT&T", 0, "AT\\&T\n"},
      {"a & b", 0, "a & b\n"},
      {"a\tb", 0, "a\tb\n"}, {"\tb ", 0, "&#9;b&#x20;\n"},
      {"a -- b... \"q\" 'r'", 0, "a -- b... \"q\" 'r'\n"},
      {"a -- b... \"q\" 'r'", ORVEL_OPT_SMART_PUNCT, "a \\-- b\\.\\.. \\\"q\\\" \\'r\\'\n"},
      {"\xC3\xA9\xEF\xBF\xBF", 0, "\xC3\xA9\xEF\xBF\xBF\n"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(commonmark(doc({para({text(c.literal)})}), c.options), c.expected) << c.literal;
  }
}

TEST(CommonMarkWriter, CodeSpansAndBlocks) {
  // The delimiter is a backtick run of a length the code does not contain: two around a single
  // backtick, one around a double. The padding spaces keep the runs apart.
  EXPECT_EQ(commonmark(doc({para({literal(ORVEL_NODE_CODE, "`")})})), "`` ` ``\n");
  EXPECT_EQ(commonmark(doc({para({literal(ORVEL_NODE_CODE, "``")})})), "` `` `\n");
  // A reader strips one space from each end of a code span, so one more is added on each side.
  // Code made only of spaces is exempt from stripping and gets no padding.
  EXPECT_EQ(commonmark(doc({para({literal(ORVEL_NODE_CODE, " a ")})})), "`  a  `\n");
  EXPECT_EQ(commonmark(doc({para({literal(ORVEL_NODE_CODE, "  ")})})), "`  `\n");
  // The fence takes the byte of which the code holds the shorter runs.
  EXPECT_EQ(commonmark(doc({literal(ORVEL_NODE_CODE_BLOCK, "````\n")})), "~~~\n````\n~~~\n");
  // Backticks run to four and tildes to five, so backticks win, and the fence needs five of them
  // to be longer than the run inside.
  EXPECT_EQ(commonmark(doc({literal(ORVEL_NODE_CODE_BLOCK, "````\n~~~~~\n")})), "`````\n````\n~~~~~\n`````\n");
  orvel_node *block = literal(ORVEL_NODE_CODE_BLOCK, "x\n");
  orvel_node_set_fence_info(block, "a`b");
  // The info string of a backtick fence may not contain a backtick, which forces tildes here
  // although the code itself holds neither.
  EXPECT_EQ(commonmark(doc({block})), "~~~ a\\`b\nx\n~~~\n");
  EXPECT_EQ(commonmark(doc({node(ORVEL_NODE_BLOCK_QUOTE, {literal(ORVEL_NODE_CODE_BLOCK, "a\n\nb\n")})})),
            "> ```\n> a\n>\n> b\n> ```\n");
}

// The short <url> form is used only when the link has no title and its text equals the URL, or the
// URL without "mailto:". Images always keep the bracketed form.
TEST(CommonMarkWriter, Links) {
  struct {
    orvel_node_type type;
    const char *url;
    const char *title;
    const char *link_text;
    const char *expected;
  } cases[] = {
      {ORVEL_NODE_LINK, "abc:def", nullptr, "abc:def", "<abc:def>\n"},
      {ORVEL_NODE_LINK, "mailto:a@b.c", nullptr, "a@b.c", "<a@b.c>\n"},
      {ORVEL_NODE_LINK, "abc:def", "t", "abc:def", "[abc:def](abc:def \"t\")\n"},
      {ORVEL_NODE_LINK, "a b)(<`\\", "\"<x>`\\", "t", "[t](a%20b\\)\\(\\<\\`\\\\ \"\\\"\\<x\\>\\`&#92;\")\n"},
      {ORVEL_NODE_IMAGE, "abc:def", nullptr, "abc:def", "![abc:def](abc:def)\n"},
      {ORVEL_NODE_LINK, "", nullptr, "x", "[x]()\n"},
      // Text that would not read back as the same autolink is bracketed.
      {ORVEL_NODE_LINK, "http://x><img src=x onerror=alert(1)>", nullptr, "http://x><img src=x onerror=alert(1)>",
       "[http://x\\>\\<img src=x onerror=alert(1)\\>](http://x\\>\\<img%20src=x%20onerror=alert\\(1\\)\\>)\n"},
      {ORVEL_NODE_LINK, "mailto:", nullptr, "mailto:", "<mailto:>\n"},
      {ORVEL_NODE_LINK, "mailto:a b@c.d", nullptr, "a b@c.d", "[a b@c.d](mailto:a%20b@c.d)\n"},
      {ORVEL_NODE_LINK, "a&amp;b", "&", "x", "[x](a&amp;amp;b \"&amp;\")\n"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(commonmark(doc({para({link(c.type, c.url, c.title, {text(c.link_text)})})})), c.expected) << c.url;
  }
  // Link text beyond the URL must not be lost to the autolink form.
  EXPECT_EQ(commonmark(doc({para({link(ORVEL_NODE_LINK, "ab:c", nullptr,
                                       {text("ab:c"), node(ORVEL_NODE_EMPH, {text("d")})})})})),
            "[ab:c*d*](ab:c)\n");
}

// A link text split over several text nodes is read as one, and rendering
// leaves every node of the tree in place: the caller may hold any of them.
TEST(CommonMarkWriter, ReadsSplitLinkTextWithoutChangingTheTree) {
  struct {
    text_writer writer;
    const char *expected;
  } cases[] = {
      {orvel_render_commonmark, "<http://x.y>\n"},
      {orvel_render_latex, "\\leavevmode\\url{http://x.y}\n"},
  };
  for (const auto &c : cases) {
    orvel_node *first = text("http://");
    orvel_node *second = text("x.y");
    orvel_node *root = doc({para({link(ORVEL_NODE_LINK, "http://x.y", nullptr, {first, second})})});
    char *out = c.writer(root, 0, 0);
    EXPECT_STREQ(out, c.expected);
    orvel_get_default_mem_allocator()->release(out);
    // These checks need the tree alive, so it is freed last. Merging the two text nodes during
    // rendering would break the sibling link or the literals.
    EXPECT_EQ(orvel_node_next(first), second);
    EXPECT_STREQ(orvel_node_get_literal(first), "http://");
    EXPECT_STREQ(orvel_node_get_literal(second), "x.y");
    orvel_node_free(root);
  }
}

TEST(CommonMarkWriter, BreaksAndWidth) {
  // Each call builds a new tree, because commonmark() frees the one it is given.
  auto paragraph = [] {
    return doc({para({text("aaa bbb"), node(ORVEL_NODE_SOFTBREAK), text("ccc ddd")})});
  };
  EXPECT_EQ(commonmark(paragraph()), "aaa bbb\nccc ddd\n");
  // With hard breaks the width of 4 has no effect: the line is not wrapped at its spaces.
  EXPECT_EQ(commonmark(paragraph(), ORVEL_OPT_HARD_BREAKS, 4), "aaa bbb\\\nccc ddd\n");
  EXPECT_EQ(commonmark(paragraph(), ORVEL_OPT_NO_BREAKS), "aaa bbb ccc ddd\n");
  // With a width set, the soft break is just another place to wrap. "aaa bbb ccc" has 11 columns:
  // too long for 8, so the break falls before ccc, but an exact fit for 11, so only ddd moves
  // down.
  EXPECT_EQ(commonmark(paragraph(), 0, 8), "aaa bbb\nccc ddd\n");
  EXPECT_EQ(commonmark(paragraph(), 0, 11), "aaa bbb ccc\nddd\n");
  // Heading text never wraps; a heading with line breaks is written in
  // setext form at levels 1 and 2, where it keeps them.
  for (int level : {1, 2, 3}) {
    orvel_node *heading = node(ORVEL_NODE_HEADING, {text("aaa bbb"), node(ORVEL_NODE_SOFTBREAK), text("ccc")});
    orvel_node_set_heading_level(heading, level);
    // Level 3 has only the one-line form with leading # marks, so its soft break turns into a
    // space.
    const char *expected[] = {"aaa bbb\nccc\n===\n", "aaa bbb\nccc\n---\n", "### aaa bbb ccc\n"};
    EXPECT_EQ(commonmark(doc({heading}), 0, 4), expected[level - 1]);
  }
}

}  // namespace

namespace {

// Deep nesting is walked without recursion, in time linear in the depth.
TEST(CommonMarkWriter, DeepNesting) {
  const int depth = 200000;
  std::string quotes(depth, '>');
  quotes += " a\n";
  orvel_node *root = orvel_parse_document(quotes.data(), quotes.size(), 0);
  std::string expected;
  for (int i = 0; i < depth; i++) expected += "> ";
  EXPECT_EQ(commonmark(root), expected + "a\n");

  std::string items;
  for (int i = 0; i < depth; i++) items += "1. ";
  items += "a\n";
  root = orvel_parse_document(items.data(), items.size(), 0);
  char *xml = orvel_render_xml(root, ORVEL_OPT_SOURCE_POS);
  // The search finds a list tag with at least 40 spaces before it. The XML has to be rendered
  // first, since commonmark() below frees the tree.
  EXPECT_NE(std::string(xml).find(std::string(40, ' ') + "<list sourcepos="), std::string::npos);
  orvel_get_default_mem_allocator()->release(xml);
  std::string written = commonmark(root, 0, 30);
  // Each level adds the three bytes of "1. " and the text adds "a\n", giving 600002 bytes. A line
  // break inserted for the width of 30 would change the total.
  EXPECT_EQ(written.size(), 3u * depth + 2);
}

}  // namespace
