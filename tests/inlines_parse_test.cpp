// SPDX-License-Identifier: MIT
// Inline parsing: the trees built for paragraphs, with and without smart
// punctuation, and the source positions of inline nodes. The CommonMark
// examples are covered by the conformance test; these cases cover options
// and corners the examples do not reach.
#include <gtest/gtest.h>

#include <string>

#include "orvel.h"
#include "support/counting_allocator.h"

namespace {

// Compact form of an inline subtree: t(text) c(code) h(html) sb lb
// em[...] st[...] ln(url|title)[...] im(url|title)[...].
void dump(const orvel_node *node, std::string &out) {
  for (const orvel_node *n = orvel_node_first_child(const_cast<orvel_node *>(node)); n != nullptr;
       n = orvel_node_next(const_cast<orvel_node *>(n))) {
    orvel_node *m = const_cast<orvel_node *>(n);
    if (!out.empty() && out.back() != '[') out += ' ';
    switch (orvel_node_get_type(m)) {
      case ORVEL_NODE_TEXT:
        out += "t(" + std::string(orvel_node_get_literal(m)) + ")";
        break;
      case ORVEL_NODE_CODE:
        out += "c(" + std::string(orvel_node_get_literal(m)) + ")";
        break;
      case ORVEL_NODE_HTML_INLINE:
        out += "h(" + std::string(orvel_node_get_literal(m)) + ")";
        break;
      case ORVEL_NODE_SOFTBREAK:
        out += "sb";
        break;
      case ORVEL_NODE_LINEBREAK:
        out += "lb";
        break;
      case ORVEL_NODE_EMPH:
      case ORVEL_NODE_STRONG:
        out += orvel_node_get_type(m) == ORVEL_NODE_EMPH ? "em[" : "st[";
        dump(m, out);
        out += "]";
        break;
      case ORVEL_NODE_LINK:
      case ORVEL_NODE_IMAGE: {
        const char *title = orvel_node_get_title(m);
        out += orvel_node_get_type(m) == ORVEL_NODE_LINK ? "ln(" : "im(";
        out += std::string(orvel_node_get_url(m)) + (*title ? std::string("|") + title : "") + ")[";
        dump(m, out);
        out += "]";
        break;
      }
      default:
        out += "?";
    }
  }
}

// The inline tree of the last paragraph or heading of the document.
std::string inlines_of(const std::string &markdown, int options) {
  counting_allocator_reset();
  orvel_parser *parser = orvel_parser_new_with_mem(options, counting_allocator());
  orvel_parser_feed(parser, markdown.data(), markdown.size());
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  std::string out;
  orvel_node *block = orvel_node_last_child(document);
  if (block != nullptr) dump(block, out);
  orvel_node_free(document);
  EXPECT_EQ(counting_allocator_stats().live, 0) << markdown;
  EXPECT_EQ(counting_allocator_stats().foreign, 0) << markdown;
  return out;
}

struct tree_case {
  const char *markdown;
  const char *tree;
};

void expect_trees(const tree_case *cases, size_t count, int options) {
  for (size_t i = 0; i < count; i++) {
    EXPECT_EQ(inlines_of(cases[i].markdown, options), cases[i].tree) << "input: " << cases[i].markdown;
  }
}

TEST(InlineTrees, PlainOptions) {
  static const tree_case cases[] = {
      {"a  \nb", "t(a) lb t(b)"},
      {"a \nb", "t(a) sb t(b)"},
      {"a\t\t\nb", "t(a) sb t(b)"},
      {"a\\\nb", "t(a) lb t(b)"},
      {"a\\\r\nb", "t(a) lb t(b)"},
      {"a\rb", "t(a) sb t(b)"},
      {"a  ", "t(a)"},
      {"a!<&.", "t(a!<&.)"},
      {"``a``", "c(a)"},
      {"`` a ``", "c(a)"},
      {"` `", "c( )"},
      {"` a`", "c( a)"},
      {"`a\nb`", "c(a b)"},
      {"`a\r\nb`", "c(a b)"},
      {"`a", "t(`a)"},
      // Each backtick run closes at the next run of its length, even after
      // an earlier run without a closer made the scan reach the end.
      {"``` ` `` ` `` ``", "t(``` ) c(``) t( ) c( )"},
      {"``a` b`` `c", "c(a` b) t( `c)"},
      {"&copy;&nonsense; &#35;", "t(\xC2\xA9&nonsense; #)"},
      {"\\*\\a\\", "t(*\\a\\)"},
      {"x <b>y</b>", "t(x ) h(<b>) t(y) h(</b>)"},
      {"x <!-- c --><?p x ?><!X y><![CDATA[z]]>", "t(x ) h(<!-- c -->) h(<?p x ?>) h(<!X y>) h(<![CDATA[z]]>)"},
      {"x <![CDATA[z", "t(x <![CDATA[z)"},
      {"a <![CDATA[b <![CDATA[c]]>", "t(a ) h(<![CDATA[b <![CDATA[c]]>)"},
      {"x <?a <?b", "t(x <?a <?b)"},
      // Ill-formed bytes are characters inside raw HTML too.
      {"x <?a\xFF?>", "t(x ) h(<?a\xFF?>)"},
      {"x <!A b\xFF>", "t(x ) h(<!A b\xFF>)"},
      {"x <![CDATA[a\xFF]]>", "t(x ) h(<![CDATA[a\xFF]]>)"},
      {"<http://a.b/c?d&amp;e>", "ln(http://a.b/c?d&e)[t(http://a.b/c?d&e)]"},
      {"<a.b@c.d>", "ln(mailto:a.b@c.d)[t(a.b@c.d)]"},
      {"-- --- ... \"a\" 'b'", "t(-- --- ... \"a\" 'b')"},
      {"*a*", "em[t(a)]"},
      {"***a***", "em[st[t(a)]]"},
      {"**a*", "t(*) em[t(a)]"},
      {"*foo**bar*", "em[t(foo**bar)]"},
      {"__a__b", "t(__a__b)"},
      {"[a](/u \"t\")", "ln(/u|t)[t(a)]"},
      {"[a](/u\"t\")", "ln(/u\"t\")[t(a)]"},
      {"[a]( /u\n 't' )", "ln(/u|t)[t(a)]"},
      {"[a](<b c>)", "ln(b c)[t(a)]"},
      {"[a]()", "ln()[t(a)]"},
      {"[a](/u 't'x)", "t([a](/u 't'x))"},
      {"[a][b]", "t([a][b])"},
      {"[a [b](/u)](/v)", "t([a ) ln(/u)[t(b)] t(](/v))"},
      {"![a [b](/u)](/v)", "im(/v)[t(a ) ln(/u)[t(b)]]"},
      {"[*a](/u)*", "ln(/u)[t(*a)] t(*)"},
      // The image keeps its link; the outer "[" may no longer form a link.
      {"[a ![b [c](/u)](/v)](/w)", "t([a ) im(/v)[t(b ) ln(/u)[t(c)]] t(](/w))"},
      {"*[a*](/u)", "t(*) ln(/u)[t(a*)]"},
  };
  expect_trees(cases, sizeof(cases) / sizeof(cases[0]), ORVEL_OPT_NONE);
}

TEST(InlineTrees, References) {
  static const tree_case cases[] = {
      {"[b]: /u 't'\n\n[a][b]", "ln(/u|t)[t(a)]"},
      {"[a]: /u\n\n[a][] [a] [A]", "ln(/u)[t(a)] t( ) ln(/u)[t(a)] t( ) ln(/u)[t(A)]"},
      {"[a]: /u\n\n[x][a ]", "ln(/u)[t(x)]"},
      {"[a]: /u\n\n[a [b]]", "t([a [b]])"},
      {"[a]: /u\n\n[[a]][]", "t([) ln(/u)[t(a)] t(][])"},
      {"[a]: /u\n\n[x][y] [a]", "t([x][y] ) ln(/u)[t(a)]"},
  };
  expect_trees(cases, sizeof(cases) / sizeof(cases[0]), ORVEL_OPT_NONE);
}

TEST(InlineTrees, SmartPunctuation) {
  static const tree_case cases[] = {
      {"--", "t(\xE2\x80\x93)"},
      {"a---", "t(a\xE2\x80\x94)"},
      {"a-----", "t(a\xE2\x80\x94\xE2\x80\x93)"},
      {"a-b ------- c", "t(a-b \xE2\x80\x94\xE2\x80\x93\xE2\x80\x93 c)"},
      {"a--------", "t(a\xE2\x80\x93\xE2\x80\x93\xE2\x80\x93\xE2\x80\x93)"},
      {"...", "t(\xE2\x80\xA6)"},
      {"....", "t(\xE2\x80\xA6.)"},
      {"a.. b", "t(a.. b)"},
      {"\"a\"", "t(\xE2\x80\x9C" "a\xE2\x80\x9D)"},
      {"'a'", "t(\xE2\x80\x98" "a\xE2\x80\x99)"},
      {"it's", "t(it\xE2\x80\x99s)"},
      {"\"", "t(\xE2\x80\x9C)"},
      {"[\"a\"]", "t([\xE2\x80\x9C" "a\xE2\x80\x9D])"},
      {"[\"a\"](/u)", "ln(/u)[t(\xE2\x80\x9C" "a\xE2\x80\x9D)]"},
      {"\"a *b\" c*", "t(\xE2\x80\x9C" "a ) em[t(b\xE2\x80\x9D c)]"},
      {"(\"a\")", "t((\xE2\x80\x9C" "a\xE2\x80\x9D))"},
      {"*a* \\\"b\\'", "em[t(a)] t( \"b')"},
      {"`--` <!-- x -->", "c(--) t( ) h(<!-- x -->)"},
  };
  expect_trees(cases, sizeof(cases) / sizeof(cases[0]), ORVEL_OPT_SMART_PUNCT);
}

TEST(InlineTrees, ExpansionBudgetStopsReferenceUses) {
  // The budget is the larger of the input size and 100000 bytes; a
  // destination of 60000 bytes fits once.
  std::string destination(60000, 'x');
  std::string markdown = "[a]: /" + destination + "\n\n[a] [a]";
  EXPECT_EQ(inlines_of(markdown, ORVEL_OPT_NONE), "ln(/" + destination + ")[t(a)] t( [a])");
}

struct position_case {
  const char *markdown;
  int options;
  int node_index;  // among the last block's children
  int start_line, start_column, end_line, end_column;
};

TEST(InlinePositions, NodesCarryTheirSourceSpans) {
  static const position_case cases[] = {
      {"ab *cd*", ORVEL_OPT_SOURCE_POS, 0, 1, 1, 1, 3},
      {"a!&amp;\\_b *c*", ORVEL_OPT_SOURCE_POS, 0, 1, 1, 1, 11},
      {"ab *cd*", ORVEL_OPT_SOURCE_POS, 1, 1, 4, 1, 7},
      {"# ab `c`", ORVEL_OPT_SOURCE_POS, 1, 1, 7, 1, 7},
      {"a\\\nb", ORVEL_OPT_SOURCE_POS, 2, 2, 1, 2, 1},
      {"x [ab](/u) y", ORVEL_OPT_SOURCE_POS, 1, 1, 3, 1, 10},
      // A multi-line code span ends on its last line, and the text after it
      // is placed on that line.
      {"a `b\nc` d", ORVEL_OPT_SOURCE_POS, 1, 1, 4, 2, 1},
      {"a `b\nc` d", ORVEL_OPT_SOURCE_POS, 2, 2, 3, 2, 4},
      {"a <b\nc> d", ORVEL_OPT_SOURCE_POS, 1, 1, 3, 2, 1},
      {"a <b\nc> d", ORVEL_OPT_SOURCE_POS, 2, 2, 3, 2, 4},
      // Without the option, lines are not corrected after such spans.
      {"a `b\nc` d", ORVEL_OPT_NONE, 2, 1, 8, 1, 9},
      {"a\nb", ORVEL_OPT_NONE, 1, 0, 0, 0, 0},
  };
  for (const position_case &c : cases) {
    orvel_node *document = orvel_parse_document(c.markdown, strlen(c.markdown), c.options);
    orvel_node *node = orvel_node_first_child(orvel_node_last_child(document));
    for (int i = 0; i < c.node_index && node != nullptr; i++) node = orvel_node_next(node);
    ASSERT_NE(node, nullptr) << c.markdown;
    EXPECT_EQ(orvel_node_get_start_line(node), c.start_line) << c.markdown << " #" << c.node_index;
    EXPECT_EQ(orvel_node_get_start_column(node), c.start_column) << c.markdown << " #" << c.node_index;
    EXPECT_EQ(orvel_node_get_end_line(node), c.end_line) << c.markdown << " #" << c.node_index;
    EXPECT_EQ(orvel_node_get_end_column(node), c.end_column) << c.markdown << " #" << c.node_index;
    orvel_node_free(document);
  }
}

}  // namespace
