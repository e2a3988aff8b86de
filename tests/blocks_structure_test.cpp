// SPDX-License-Identifier: MIT
// Block structure, block attributes and source positions produced by the
// block parser.
#include <gtest/gtest.h>

#include <string>

#include "orvel.h"

namespace {

// Writes a line feed or tab as two characters, so that a whole tree fits on one line of expected
// text. Quotes and backslashes are copied as they are, which keeps the output readable but means
// it cannot be turned back into the original without doubt. The string is read up to its NUL and
// must not be NULL.
void append_escaped(std::string &out, const char *s) {
  out += '"';
  for (; *s; s++) {
    if (*s == '\n') out += "\\n";
    else if (*s == '\t') out += "\\t";
    else out += *s;
  }
  out += '"';
}

// One node's label: type, position "sl:sc-el:ec" and the attributes that the
// block parser sets.
void describe(std::string &out, orvel_node *node) {
  out += orvel_node_get_type_string(node);
  // Start and end are printed just as the getters give them. The end can lie before the start: an
  // empty document is shown as 1:1-0:0.
  out += ' ' + std::to_string(orvel_node_get_start_line(node)) + ':' + std::to_string(orvel_node_get_start_column(node)) +
         '-' + std::to_string(orvel_node_get_end_line(node)) + ':' + std::to_string(orvel_node_get_end_column(node));
  switch (orvel_node_get_type(node)) {
    case ORVEL_NODE_LIST:
      // A list type other than bullet is printed as ordered, but the start number below is added
      // only when the type really is ordered.
      out += orvel_node_get_list_type(node) == ORVEL_LIST_BULLET ? " bullet" : " ordered";
      if (orvel_node_get_list_type(node) == ORVEL_LIST_ORDERED)
        out += " start=" + std::to_string(orvel_node_get_list_start(node));
      out += orvel_node_get_list_tight(node) ? " tight" : " loose";
      break;
    case ORVEL_NODE_HEADING:
      out += " h" + std::to_string(orvel_node_get_heading_level(node));
      break;
    case ORVEL_NODE_CODE_BLOCK:
      // The info string is read without a NULL test, so the getter has to return at least an empty
      // string for a code block. An empty one prints nothing, so a plain fence and an indented
      // block look the same apart from their positions.
      if (*orvel_node_get_fence_info(node)) {
        out += " info=";
        append_escaped(out, orvel_node_get_fence_info(node));
      }
      out += ' ';
      append_escaped(out, orvel_node_get_literal(node));
      break;
    case ORVEL_NODE_HTML_BLOCK:
      out += ' ';
      append_escaped(out, orvel_node_get_literal(node));
      break;
    // Containers such as quotes and items, and also paragraphs and thematic breaks, have no
    // attributes to show. The text of paragraphs and headings is added by block_tree.
    default:
      break;
  }
}

// The literal text below an inline container, soft breaks shown as "|".
std::string plain_text(orvel_node *block) {
  std::string text;
  // This walk is rooted at the block and has its own iterator, so the walk in block_tree that
  // calls it keeps its place.
  orvel_iter *iter = orvel_iter_new(block);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    // Looking at ENTER events alone adds each piece of text once, although a container such as
    // emphasis is met again on its way out. The block itself is skipped because only what lies
    // below it counts.
    if (event != ORVEL_ITER_ENTER || node == block) continue;
    // A soft break becomes a bar, so a paragraph of the lines a and b gives a|b. Nodes whose
    // literal is NULL add nothing themselves, but the walk still reaches the text inside them.
    if (orvel_node_get_type(node) == ORVEL_NODE_SOFTBREAK) text += '|';
    else if (orvel_node_get_literal(node)) text += orvel_node_get_literal(node);
  }
  orvel_iter_free(iter);
  return text;
}

// The block tree as nested parentheses. The inline content of a paragraph or
// heading is shown as its plain text, without positions.
std::string block_tree(orvel_node *document) {
  std::string out;
  orvel_iter *iter = orvel_iter_new(document);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    orvel_node_type type = orvel_node_get_type(node);
    // This relies on the order of the enum: block types come before ORVEL_NODE_TEXT and inline
    // types from there on. A block type placed after it would vanish from the tree together with
    // its parentheses.
    if (type >= ORVEL_NODE_TEXT) continue;
    // The walker gives these types an ENTER event but no EXIT, so their parenthesis has to be
    // closed on entry. A leaf type missing from this list would leave the output unbalanced, and a
    // container added to it would be closed twice.
    bool is_leaf = type == ORVEL_NODE_CODE_BLOCK || type == ORVEL_NODE_HTML_BLOCK || type == ORVEL_NODE_THEMATIC_BREAK;
    if (event == ORVEL_ITER_ENTER) {
      out += '(';
      describe(out, node);
      if (type == ORVEL_NODE_PARAGRAPH || type == ORVEL_NODE_HEADING) {
        out += ' ';
        // The temporary string lives until the end of this statement, so the pointer stays valid
        // throughout the call. The inline nodes read here come up again in the outer walk, which
        // skips them by their type.
        append_escaped(out, plain_text(node).c_str());
      }
      if (is_leaf) out += ')';
    } else {
      // Only containers, paragraphs and headings get here. An empty item is closed at once, as in
      // (item 1:1-1:1).
      out += ')';
    }
  }
  orvel_iter_free(iter);
  return out;
}

// The tree is built as a string of its own, so the document can be freed before the result is
// compared.
std::string parse_tree(const std::string &markdown, int options = ORVEL_OPT_NONE) {
  orvel_node *document = orvel_parse_document(markdown.data(), markdown.size(), options);
  std::string tree = block_tree(document);
  orvel_node_free(document);
  return tree;
}

// The name becomes part of the test's name, so it must be unique in the table and consist of
// letters, digits and underscores, as GoogleTest requires.
struct tree_case {
  const char *name;
  const char *markdown;
  const char *tree;
};

class BlockTree : public testing::TestWithParam<tree_case> {};

// The input is added to the failure message because the expected tree alone does not show what was
// parsed.
TEST_P(BlockTree, MatchesExpectedStructure) {
  EXPECT_EQ(parse_tree(GetParam().markdown), GetParam().tree) << GetParam().markdown;
}

// Positions are line:column from 1, and a tab counts as one column in them. In the case with a
// quote and two tabs, the code block starts at 1:3, the second tab. Its content is measured by tab
// stops instead: the marker and one column after it use 2 of 8 columns, 4 more are the code
// indent, and the 2 left over become the two spaces before foo. An end column of 0 means that the
// block ends on an empty line, as in 14:0.
const tree_case tree_cases[] = {
    {"empty_input", "", "(document 1:1-0:0)"},
    {"item_continued_by_content_indent", "- a\n  b\n",
     "(document 1:1-2:3(list 1:1-2:3 bullet tight(item 1:1-2:3(paragraph 1:3-2:3 \"a|b\"))))"},
    {"item_lazy_line", "- a\n b\n",
     "(document 1:1-2:2(list 1:1-2:2 bullet tight(item 1:1-2:2(paragraph 1:3-2:2 \"a|b\"))))"},
    {"five_spaces_after_marker_is_code", "-     code\n",
     "(document 1:1-1:10(list 1:1-1:10 bullet tight(item 1:1-1:10(code_block 1:7-1:10 \"code\\n\"))))"},
    {"nine_digit_start", "123456789. x\n",
     "(document 1:1-1:12(list 1:1-1:12 ordered start=123456789 tight(item 1:1-1:12(paragraph 1:12-1:12 \"x\"))))"},
    {"ten_digits_are_text", "1234567890. x\n", "(document 1:1-1:13(paragraph 1:1-1:13 \"1234567890. x\"))"},
    {"start_2_cannot_interrupt_paragraph", "a\n2. b\n", "(document 1:1-2:4(paragraph 1:1-2:4 \"a|2. b\"))"},
    {"start_1_interrupts_paragraph", "a\n1. b\n",
     "(document 1:1-2:4(paragraph 1:1-1:1 \"a\")(list 2:1-2:4 ordered start=1 tight(item 2:1-2:4(paragraph "
     "2:4-2:4 \"b\"))))"},
    {"empty_bullet_cannot_interrupt_paragraph", "a\n*\n", "(document 1:1-2:1(paragraph 1:1-2:1 \"a|*\"))"},
    {"empty_bullet_starts_item", "-\n", "(document 1:1-1:1(list 1:1-1:1 bullet tight(item 1:1-1:1)))"},
    // An item begins with at most one blank line, even when the second
    // blank line is indented as far as the item's content.
    {"item_ends_at_second_blank_line_with_spaces", "-\n  \n  foo\n", 
     "(document 1:1-3:5(list 1:1-2:2 bullet tight(item 1:1-1:1))(paragraph 3:3-3:5 \"foo\"))"},
    {"ordered_item_ends_at_second_blank_line_with_tab", "1.\n\t\n   foo\n", 
     "(document 1:1-3:6(list 1:1-2:1 ordered start=1 tight(item 1:1-1:2))(paragraph 3:4-3:6 \"foo\"))"},
    {"quote_then_two_tabs_is_code", ">\t\tfoo\n",
     "(document 1:1-1:6(block_quote 1:1-1:6(code_block 1:3-1:6 \"  foo\\n\")))"},
    {"long_fence_not_closed_by_short", "````\na\n```\n",
     "(document 1:1-3:3(code_block 1:1-3:3 \"a\\n```\\n\"))"},
    {"indented_closing_fence_is_content", "```\na\n    ```\n",
     "(document 1:1-3:7(code_block 1:1-3:7 \"a\\n    ```\\n\"))"},
    {"fence_indent_removed_from_content", "  ```\n   a\n  b\n c\n  ```\n",
     "(document 1:1-5:5(code_block 1:3-5:5 \" a\\nb\\nc\\n\"))"},
    {"fence_info_cleaned", "``` a&amp;\\*b  \nx\n```\n",
     "(document 1:1-3:3(code_block 1:1-3:3 info=\"a&*b\" \"x\\n\"))"},
    {"unclosed_empty_fence", "a\n```\n",
     "(document 1:1-2:3(paragraph 1:1-1:1 \"a\")(code_block 2:1-2:3 \"\"))"},
    {"indented_code_trailing_blank_lines", "    a\n\n  \nb\n",
     "(document 1:1-4:1(code_block 1:5-3:2 \"a\\n\")(paragraph 4:1-4:1 \"b\"))"},
    {"html_kind7_cannot_interrupt_paragraph", "a\n<x-y>\n", "(document 1:1-2:5(paragraph 1:1-2:5 \"a|<x-y>\"))"},
    {"html_kind6_interrupts_paragraph", "a\n<div>\n",
     "(document 1:1-2:5(paragraph 1:1-1:1 \"a\")(html_block 2:1-2:5 \"<div>\\n\"))"},
    {"html_comment_one_line", "<!-- c -->\nx\n",
     "(document 1:1-2:1(html_block 1:1-1:10 \"<!-- c -->\\n\")(paragraph 2:1-2:1 \"x\"))"},
    {"thematic_break_after_paragraph", "a\n* * *\n",
     "(document 1:1-2:5(paragraph 1:1-1:1 \"a\")(thematic_break 2:1-2:5))"},
    {"two_stars_and_text_stay_text", "a\n** b\n", "(document 1:1-2:4(paragraph 1:1-2:4 \"a|** b\"))"},
    {"atx_closing_sequence_removed", "## a ##  \n", "(document 1:1-1:4(heading 1:1-1:4 h2 \"a\"))"},
    {"atx_glued_hash_kept", "# a#\n", "(document 1:1-1:4(heading 1:1-1:4 h1 \"a#\"))"},
    {"atx_only_markers", "### ###\n", "(document 1:1-1:3(heading 1:1-1:3 h3 \"\"))"},
    {"blank_lines_of_several_widths_in_nested_fence", "- - ```\n\n      \n   \n\n    x\n    ```\n",
     "(document 1:1-7:7(list 1:1-7:7 bullet tight(item 1:1-7:7(list 1:3-7:7 bullet tight(item 1:3-7:7(code_block "
     "1:5-7:7 \"\\n  \\n\\n\\nx\\n\"))))))"},
    {"item_emptied_by_definition_ends_at_second_blank", "- [r]: /u\n\n\n  x\n",
     "(document 1:1-4:3(list 1:1-3:0 bullet tight(item 1:1-2:0))(paragraph 4:3-4:3 \"x\"))"},
    {"setext_ends_on_underline", "a\n===\nb\n",
     "(document 1:1-3:1(heading 1:1-2:3 h1 \"a\")(paragraph 3:1-3:1 \"b\"))"},
    {"lazy_line_keeps_quote_open", "> a\nb\n",
     "(document 1:1-2:1(block_quote 1:1-2:1(paragraph 1:3-2:1 \"a|b\")))"},
    {"fence_in_quote_ends_with_quote", "> ```\n> a\nb\n",
     "(document 1:1-3:1(block_quote 1:1-2:3(code_block 1:3-2:3 \"a\\n\"))(paragraph 3:1-3:1 \"b\"))"},
    {"paragraph_ends_before_blank", "ab\n\nc\n",
     "(document 1:1-3:1(paragraph 1:1-1:2 \"ab\")(paragraph 3:1-3:1 \"c\"))"},
    {"no_final_line_feed", "a\n> b", "(document 1:1-2:3(paragraph 1:1-1:1 \"a\")(block_quote 2:1-2:3(paragraph 2:3-2:3 \"b\")))"},
    {"reference_paragraph_removed", "[x]: /u\n\n[x]\n", "(document 1:1-3:3(paragraph 3:1-3:3 \"x\"))"},
    {"definition_then_text", "[x]: /u\ntext\n", "(document 1:1-2:4(paragraph 1:1-2:4 \"text\"))"},
    {"definition_after_text_stays", "text\n[x]: /u\n", "(document 1:1-2:7(paragraph 1:1-2:7 \"text|[x]: /u\"))"},
    {"underline_below_definitions_is_text", "[x]: /u\n===\n", "(document 1:1-2:3(paragraph 1:1-2:3 \"===\"))"},
    {"blank_lines_end_each_top_level_leaf", "# h\n\n---\n\n<div>\n\nq\n[r]: /u\n\n\n<!--\n\n-->\n\n",
     "(document 1:1-14:0(heading 1:1-1:3 h1 \"h\")(thematic_break 3:1-3:3)(html_block 5:1-5:5 \"<div>\\n\")"
     "(paragraph 7:1-8:7 \"q|[r]: /u\")(html_block 11:1-13:3 \"<!--\\n\\n-->\\n\"))"},
    {"blank_lines_after_definitions_and_list", "[r]: /u\n\n- a\n\n\n[r]\n",
     "(document 1:1-6:3(list 3:1-5:0 bullet tight(item 3:1-5:0(paragraph 3:3-3:3 \"a\")))(paragraph 6:1-6:3 \"r\"))"},
};

// Naming the cases by their name field makes a failure readable and lets one case be picked with a
// test filter. Without the function GoogleTest would number them, and the numbers would shift
// whenever a case is inserted.
INSTANTIATE_TEST_SUITE_P(Cases, BlockTree, testing::ValuesIn(tree_cases),
                         [](const testing::TestParamInfo<tree_case> &info) { return std::string(info.param.name); });

struct tightness_case {
  const char *markdown;
  bool tight;
};

TEST(ListTightness, BlankLineRules) {
  // Each input is judged by its first top-level list only. For nested input that is the outer
  // list, and where a second list follows, as in the case ended by another list, the second is not
  // looked at.
  const tightness_case cases[] = {
      {"- a\n\n- b\n", false},           // blank between items
      {"- a\n- b\n\nc\n", true},         // blank after the list
      {"- a\n\n  b\n- c\n", false},      // blank between two paragraphs of an item
      {"- a\n  - b\n\n- c\n", false},    // nested list ending in a blank, item follows
      {"- a\n  - b\n\n  c\n", false},    // blank inside an item between children
      {"- a\n- b\n\n", true},            // blank at the very end
      {"- ```\n  a\n\n  ```\n", true},   // blank inside fenced code
      {"-\n\n  a\n- b\n", true},         // item starting with a blank line then content elsewhere
      // A paragraph of only link reference definitions leaves no node but
      // is a block of its item, however it ends.
      {"1. f\n\n   [a]: b\n", false},       // blank before definitions at the end of the item
      {"1. f\n\n   [a]: b\n\nx\n", false},  // the same, a blank line after them
      {"1. f\n\n   [a]: b\n-\n", false},    // the same, ended by another list
      {"- [a]: b\n\n  x\n", false},         // blank after definitions, then a block
      {"- [a]: b\n  # x\n", true},          // definitions, then a block with no blank line
      {"- a\n  [b]: c\n\n", true},          // no definition: paragraph text
  };
  for (const tightness_case &c : cases) {
    orvel_node *document = orvel_parse_document(c.markdown, strlen(c.markdown), ORVEL_OPT_NONE);
    // The list need not be the first block, so the siblings are searched. The search ends with
    // NULL if there is no list, and the assertion then stops the test before the getter is called
    // on it.
    orvel_node *list = orvel_node_first_child(document);
    while (list && orvel_node_get_type(list) != ORVEL_NODE_LIST) list = orvel_node_next(list);
    ASSERT_NE(list, nullptr) << c.markdown;
    EXPECT_EQ(orvel_node_get_list_tight(list), c.tight ? 1 : 0) << c.markdown;
    orvel_node_free(document);
  }
}

TEST(BlockParser, ReferenceDefinedAfterUseResolves) {
  const char *markdown = "[x]\n\n[x]: /late \"t\"\n";
  orvel_node *document = orvel_parse_document(markdown, strlen(markdown), ORVEL_OPT_NONE);
  orvel_node *link = orvel_node_first_child(orvel_node_first_child(document));
  // An assertion and not an expectation, because the URL and title below mean something only if
  // the node is a link. An unresolved reference would have stayed plain text.
  ASSERT_EQ(orvel_node_get_type(link), ORVEL_NODE_LINK);
  EXPECT_STREQ(orvel_node_get_url(link), "/late");
  EXPECT_STREQ(orvel_node_get_title(link), "t");
  // The paragraph that held only the definition must leave no node behind, so the first paragraph
  // has no sibling.
  EXPECT_EQ(orvel_node_next(orvel_node_first_child(document)), nullptr);
  orvel_node_free(document);
}

TEST(BlockParser, AdjacentTextNodesAreMerged) {
  // Backslash escapes and entities split text in the inline parser.
  const char *markdown = "a\\*b&amp;c\n";
  // The second run turns on source positions and smart punctuation, to check that neither keeps
  // the pieces apart.
  for (int options : {ORVEL_OPT_NONE, ORVEL_OPT_SOURCE_POS | ORVEL_OPT_SMART_PUNCT}) {
    orvel_node *document = orvel_parse_document(markdown, strlen(markdown), options);
    orvel_node *text = orvel_node_first_child(orvel_node_first_child(document));
    EXPECT_STREQ(orvel_node_get_literal(text), "a*b&c");
    // The literal alone would not prove the merge of later pieces, so the node must also have no
    // sibling left.
    EXPECT_EQ(orvel_node_next(text), nullptr);
    orvel_node_free(document);
  }
}

TEST(BlockParser, CheckUtf8ReplacesBadBytes) {
  // An array and not a pointer, so that sizeof gives the length; the 1 taken off below is the
  // terminating NUL. C3 opens a two-byte sequence, but the parenthesis after it cannot continue
  // one, and FF does not occur in UTF-8 at all.
  const char markdown[] = "a\xC3(\xFF\n";
  orvel_node *checked = orvel_parse_document(markdown, sizeof markdown - 1, ORVEL_OPT_CHECK_UTF8);
  // Each bad byte becomes U+FFFD, which is EF BF BD in UTF-8. The parenthesis after C3 has to
  // survive: only the broken lead byte is replaced, not the character that follows it.
  EXPECT_STREQ(orvel_node_get_literal(orvel_node_first_child(orvel_node_first_child(checked))),
               "a\xEF\xBF\xBD(\xEF\xBF\xBD");
  orvel_node_free(checked);
  orvel_node *raw = orvel_parse_document(markdown, sizeof markdown - 1, ORVEL_OPT_NONE);
  // Without the option the same bytes reach the literal unchanged, so a caller who leaves it off
  // can get text back that is not valid UTF-8.
  EXPECT_STREQ(orvel_node_get_literal(orvel_node_first_child(orvel_node_first_child(raw))), "a\xC3(\xFF");
  orvel_node_free(raw);
}

}  // namespace
