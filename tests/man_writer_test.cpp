// SPDX-License-Identifier: MIT
// The man writer: requests for blocks, font escapes for inlines, groff
// escaping, and the guarantee that text never starts a request line.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"
#include "support/examples.h"
#include "support/render.h"

namespace {

std::string render_man(const std::string &markdown, int options = 0, int width = 0) {
  return render_markdown(markdown, orvel_render_man, options, width);
}

struct man_expectation {
  const char *markdown;
  int options;
  int width;
  const char *man;
};

TEST(ManWriter, RendersBlocksInlinesAndEscapes) {
  const man_expectation cases[] = {
      {"Hello\n", 0, 0, ".PP\nHello\n"},
      {"# Name\n", 0, 0, ".SH\nName\n"},
      {"### Sub\n", 0, 0, ".SS\nSub\n"},
      {"- a\n- b\n", 0, 0, ".IP \\[bu] 2\na\n.IP \\[bu] 2\nb\n"},
      {"3. a\n4) b\n5) c\n", 0, 0, ".IP \"3.\" 4\na\n.IP \"4.\" 4\nb\n.IP \"5.\" 4\nc\n"},
      {"- a\n\n  b\n", 0, 0, ".IP \\[bu] 2\na\n.RS\n.PP\nb\n.RE\n"},
      {"- a\n  - b\n- c\n", 0, 0, ".IP \\[bu] 2\na\n.RS\n.IP \\[bu] 2\nb\n.RE\n.IP \\[bu] 2\nc\n"},
      {"> q\n", 0, 0, ".RS\n.PP\nq\n.RE\n"},
      {"    x\n    y\n", 0, 0, ".IP\n.nf\n\\f[C]\nx\ny\n\\f[]\n.fi\n"},
      {"***\n", 0, 0, ".PP\n  *  *  *  *  *\n"},
      {"-v \\ \xe2\x80\x93\xe2\x80\x94\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d\n", 0, 0,
       ".PP\n\\-v \\e \\[en]\\[em]\\[oq]\\[cq]\\[lq]\\[rq]\n"},
      {".a 'b\n", 0, 0, ".PP\n\\&.a 'b\n"},
      {"*x* **y** `z`\n", 0, 0, ".PP\n\\f[I]x\\f[] \\f[B]y\\f[] \\f[C]z\\f[]\n"},
      {"[a](u) ![d](i)\n", 0, 0, ".PP\na (u) [IMAGE: d]\n"},
      {"<div>\nx\n</div>\n\na <b>c</b>\n", 0, 0, ".PP\na c\n"},
      {"a\nb\n", 0, 0, ".PP\na\nb\n"},
      {"a\nb\n", ORVEL_OPT_NO_BREAKS, 0, ".PP\na b\n"},
      {"a\nb\n", ORVEL_OPT_HARD_BREAKS, 0, ".PP\na\n.PD 0\n.P\n.PD\nb\n"},
      {"aaa bbb\nccc ddd\n", 0, 8, ".PP\naaa bbb\nccc ddd\n"},
      {"aaa bbb\nccc ddd\n", ORVEL_OPT_NO_BREAKS, 8, ".PP\naaa bbb ccc ddd\n"},
      // A line break starts its requests on a line of their own.
      {"foo\\\nbar\n", 0, 0, ".PP\nfoo\n.PD 0\n.P\n.PD\nbar\n"},
      {"\\\nbar\n", 0, 0, ".PP\n.PD 0\n.P\n.PD\nbar\n"},
      // Lines of code after the first, and lines made by wrapping.
      {"    a\n    .so x\n    'sp\n", 0, 0, ".IP\n.nf\n\\f[C]\na\n\\&.so x\n\\&'sp\n\\f[]\n.fi\n"},
      {"aaaa .so x\n", 0, 6, ".PP\naaaa .so\nx\n"},
      {"aaaa 'b\n", 0, 6, ".PP\naaaa 'b\n"},
      {"a .b\n", 0, 6, ".PP\na .b\n"},
      {"aaaa\n.so\n", 0, 5, ".PP\naaaa .so\n"},
      // Control characters groff would reject or misread.
      {"a\x01" "b\x0b" "c\x1b" "d\x7f" "e\tf\n", 0, 0,
       ".PP\na\xef\xbf\xbd" "b\xef\xbf\xbd" "c\xef\xbf\xbd" "d\xef\xbf\xbd" "e\tf\n"},
  };
  for (const man_expectation &c : cases) {
    EXPECT_EQ(render_man(c.markdown, c.options, c.width), c.man)
        << "input: " << c.markdown << " options " << c.options << " width " << c.width;
  }
}

// Whatever the input and width, a line that starts with "." or "'" is one
// of the writer's own requests.
TEST(ManWriter, OnlyRequestsStartWithControlCharacters) {
  const std::regex request("^\\.(SH|SS|PP|IP|RS|RE|nf|fi|PD|P)( .*)?$");
  for (const commonmark_example &example : load_commonmark_examples()) {
    std::string markdown = example.markdown + "\n\n    x\n    .so a\n\nb .c 'd . ' e\n";
    for (int width : {0, 1, 3, 7, 30}) {
      std::istringstream lines(render_man(markdown, 0, width));
      std::string line;
      while (std::getline(lines, line)) {
        if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
        EXPECT_TRUE(std::regex_match(line, request))
            << "example " << example.number << " width " << width << ": " << line;
      }
    }
  }
}

size_t occurrences(const std::string &text, const std::string &piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) count++;
  return count;
}

// groff warns when the indentation or a table passes the line length: the
// indentation stops growing past a depth, and a table after a code block
// starts a paragraph, which ends the indentation the code block leaves.
TEST(ManWriter, StaysWithinTheLine) {
  std::string quotes = render_man(std::string(20, '>') + " q\n");
  EXPECT_EQ(occurrences(quotes, ".RS\n"), 8u) << quotes;
  EXPECT_EQ(occurrences(quotes, ".RE\n"), 8u) << quotes;
  EXPECT_NE(quotes.find("\nq\n"), std::string::npos) << quotes;
  std::string table = render_man("    code\n\n| a | b |\n|---|---|\n| c | d |\n", ORVEL_OPT_GFM);
  EXPECT_NE(table.find(".fi\n.PP\n.TS\n"), std::string::npos) << table;
}

// The node that path leads to from node: "f" a first child, "n" the next.
orvel_node *follow(orvel_node *node, const char *path) {
  for (; node && *path; path++) node = *path == 'f' ? orvel_node_first_child(node) : orvel_node_next(node);
  return node;
}

// A subtree written on its own is flattened at the depth it has in its
// document: the quotes and indented item bodies above it count.
TEST(ManWriter, CountsIndentationsAboveTheRenderedNode) {
  const std::string quotes(12, '>');
  struct subtree_case {
    std::string markdown;
    const char *path;  // from the document to the rendered node
    size_t indents;  // .RS requests written for it
  };
  const subtree_case cases[] = {
      {quotes + " q\n", "fffff", 4},                // four quotes above
      {"- a\n\n  " + quotes + " q\n", "fffnff", 5},  // two quotes, the item's second block
      {"- " + quotes + " q\n", "fffff", 5},          // two quotes, below the item's first block
      {"- " + quotes + " q\n", "fff", 7},            // the item's first block itself
  };
  for (const subtree_case &c : cases) {
    orvel_node *document = orvel_parse_document(c.markdown.data(), c.markdown.size(), 0);
    orvel_node *node = follow(document, c.path);
    ASSERT_EQ(orvel_node_get_type(node), ORVEL_NODE_BLOCK_QUOTE) << c.markdown;
    char *man = orvel_render_man(node, 0, 0);
    EXPECT_EQ(occurrences(man, ".RS\n"), c.indents) << c.markdown << c.path;
    EXPECT_EQ(occurrences(man, ".RE\n"), c.indents) << c.markdown << c.path;
    free(man);
    orvel_node_free(document);
  }
}

// Trees built by hand: numbering when the walk starts at a list item, and
// a list start near the top of the int range.
TEST(ManWriter, RendersTreesBuiltThroughTheNodeApi) {
  orvel_node *list = orvel_node_new(ORVEL_NODE_LIST);
  orvel_node_set_list_type(list, ORVEL_LIST_ORDERED);
  orvel_node_set_list_start(list, 2147483647);
  orvel_node *items[2];
  for (orvel_node *&item : items) {
    item = orvel_node_new(ORVEL_NODE_ITEM);
    orvel_node_append_child(list, item);
  }
  char *whole = orvel_render_man(list, 0, 0);
  EXPECT_STREQ(whole, ".IP \"2147483647.\" 4\n.IP \"2147483648.\" 4\n");
  char *second = orvel_render_man(items[1], 0, 0);
  EXPECT_STREQ(second, ".IP \"2147483648.\" 4\n");
  free(whole);
  free(second);
  orvel_node_free(list);
}

// Every byte comes from the tree's allocator and goes back to it; a deep
// tree renders without deep recursion.
TEST(ManWriter, UsesTheTreeAllocatorAndSurvivesDeepNesting) {
  counting_allocator_reset();
  orvel_mem_allocator *mem = counting_allocator();
  orvel_node *doc = orvel_node_new_with_mem(ORVEL_NODE_DOCUMENT, mem);
  orvel_node *parent = doc;
  const int depth = 100000;
  for (int i = 0; i < depth; i++) {
    orvel_node *list = orvel_node_new_with_mem(ORVEL_NODE_LIST, mem);
    orvel_node *item = orvel_node_new_with_mem(ORVEL_NODE_ITEM, mem);
    orvel_node_append_child(parent, list);
    orvel_node_append_child(list, item);
    parent = item;
  }
  orvel_node *text = orvel_node_new_with_mem(ORVEL_NODE_TEXT, mem);
  orvel_node_set_literal(text, "x");
  orvel_node *paragraph = orvel_node_new_with_mem(ORVEL_NODE_PARAGRAPH, mem);
  orvel_node_append_child(paragraph, text);
  orvel_node_append_child(parent, paragraph);
  char *man = orvel_render_man(doc, 0, 0);
  std::string result(man);
  mem->release(man);
  orvel_node_free(doc);
  EXPECT_ALL_BLOCKS_RETURNED();
  // Every item keeps its tag; the indentation stops where groff would
  // run out of line.
  EXPECT_EQ(occurrences(result, ".RS\n"), 8u);
  EXPECT_EQ(occurrences(result, ".IP "), size_t(depth));
  EXPECT_NE(result.find("\nx\n"), std::string::npos);
}

}  // namespace
