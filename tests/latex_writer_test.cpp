// SPDX-License-Identifier: MIT
// The LaTeX writer: environments and sectioning for blocks, font commands
// and hyperref links for inlines, and escaping in text and in URLs.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"
#include "support/render.h"

namespace {

std::string render_latex(const std::string &markdown, int options = 0, int width = 0) {
  return render_markdown(markdown, orvel_render_latex, options, width);
}

struct latex_expectation {
  const char *markdown;
  int options;
  int width;
  const char *latex;
};

TEST(LatexWriter, RendersBlocksInlinesAndEscapes) {
  const latex_expectation cases[] = {
      {"Hello *world*\n", 0, 0, "Hello \\emph{world}\n"},
      {"# Intro\n", 0, 0, "\\section{Intro}\n"},
      {"## a\n### b\n#### c\n##### d\n###### e\n", 0, 0,
       "\\subsection{a}\n\n\\subsubsection{b}\n\n\\paragraph{c}\n\n\\subparagraph{d}\n\n{e}\n"},
      {"- a\n- b\n", 0, 0, "\\begin{itemize}\n\\item a\n\n\\item b\n\n\\end{itemize}\n"},
      {"3. a\n", 0, 0, "\\begin{enumerate}\n\\setcounter{enumi}{2}\n\\item a\n\n\\end{enumerate}\n"},
      {"1. a\n", 0, 0, "\\begin{enumerate}\n\\item a\n\n\\end{enumerate}\n"},
      {"1. x\n\n   5. a\n", 0, 0,
       "\\begin{enumerate}\n\\item x\n\n\\begin{enumerate}\n\\setcounter{enumii}{4}\n\\item a\n\n\\end{enumerate}\n\n"
       "\\end{enumerate}\n"},
      {"- x\n\n  5. a\n", 0, 0,
       "\\begin{itemize}\n\\item x\n\n\\begin{enumerate}\n\\setcounter{enumi}{4}\n\\item a\n\n\\end{enumerate}\n\n"
       "\\end{itemize}\n"},
      {"> q\n", 0, 0, "\\begin{quote}\nq\n\n\\end{quote}\n"},
      {"    x\n", 0, 0, "\\begin{verbatim}\nx\n\\end{verbatim}\n"},
      {"***\n", 0, 0, "\\begin{center}\\rule{0.5\\linewidth}{0.4pt}\\end{center}\n"},
      {"`a_b` **c**\n", 0, 0, "\\texttt{a\\_b} \\textbf{c}\n"},
      {"50% & $5 a_b -- #{x}\n", 0, 0, "50\\% \\& \\$5 a\\_b -{}- \\#\\{x\\}\n"},
      {"\"'<>[]\\\\^|~\n", 0, 0,
       "\\textquotedbl{}\\textquotesingle{}\\textless{}\\textgreater{}{[}{]}\\textbackslash{}\\^{}\\textbar{}"
       "\\textasciitilde{}\n"},
      {"\xc2\xa0\xe2\x80\x93\xe2\x80\x94\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\xa6\n", 0, 0,
       "~-----`'``''\\ldots{}\n"},
      {"[x](#sec) [x](page) [x](http://a \"t\") [y](http://a)\n", 0, 0,
       "\\leavevmode\\protect\\hyperlink{sec}{x} {x} \\href{http://a}{x} \\href{http://a}{y}\n"},
      {"<http://a.b/c_d> <me@x.org>\n", 0, 0,
       "\\leavevmode\\url{http://a.b/c_d} \\href{mailto:me@x.org}\\nolinkurl{me@x.org}\n"},
      {"![alt *x*](i_j.png)\n", 0, 0, "\\protect\\includegraphics{i_j.png}\n"},
      {"<div>\nx\n</div>\n\na <b>c</b>\n", 0, 0, "a c\n"},
      {"a\nb\n", 0, 0, "a\nb\n"},
      {"a\nb\n", ORVEL_OPT_NO_BREAKS, 0, "a b\n"},
      {"a\nb\n", ORVEL_OPT_HARD_BREAKS, 0, "a\\\\\nb\n"},
      {"aaa bbb\nccc\n", 0, 8, "aaa bbb\nccc\n"},
      {"a\\\nb\n", 0, 0, "a\\\\\nb\n"},
      // A line break with no line begun yet.
      {"\\\nfoo\n", 0, 0, "\\mbox{}\\\\\nfoo\n"},
      {"- \\\n  foo\n", 0, 0, "\\begin{itemize}\n\\item \\mbox{}\\\\\nfoo\n\n\\end{itemize}\n"},
      {"*\\\nfoo*\n", 0, 0, "\\emph{\\\\\nfoo}\n"},
      {"Foo\\\nbar\n===\n", 0, 0, "\\section{Foo\\\\\nbar}\n"},
      // Run-in headings first or last in an item or quote.
      {"- #### a\n", 0, 0, "\\begin{itemize}\n\\item \\leavevmode\\paragraph{a}\\leavevmode\n\n\\end{itemize}\n"},
      {"> x\n>\n> ##### a\n", 0, 0, "\\begin{quote}\nx\n\n\\subparagraph{a}\\leavevmode\n\n\\end{quote}\n"},
      {"> #### a\n>\n> x\n", 0, 0, "\\begin{quote}\n\\leavevmode\\paragraph{a}\n\nx\n\n\\end{quote}\n"},
      {"> ### a\n", 0, 0, "\\begin{quote}\n\\subsubsection{a}\n\n\\end{quote}\n"},
  };
  for (const latex_expectation &c : cases) {
    EXPECT_EQ(render_latex(c.markdown, c.options, c.width), c.latex)
        << "input: " << c.markdown << " options " << c.options << " width " << c.width;
  }
}

// In URLs, what needs a text command in body text is percent-encoded:
// hyperref reads \\href, \\url and \\hyperlink arguments almost verbatim.
TEST(LatexWriter, EscapesUrlsForHyperref) {
  const char *url = "http://x/\"'<>^|{}[]\\~$_#%&--\xe2\x80\xa6\xc2\xa0\xe2\x80\x93";
  const char *escaped =
      "http://x/\\%22\\%27\\%3C\\%3E\\%5E\\%7C\\%7B\\%7D\\%5B\\%5D/~$_\\#\\%\\&--\\%E2\\%80\\%A6~\xe2\x80\x93";
  orvel_node *paragraph = orvel_node_new(ORVEL_NODE_PARAGRAPH);
  orvel_node *link = orvel_node_new(ORVEL_NODE_LINK);
  orvel_node *text = orvel_node_new(ORVEL_NODE_TEXT);
  orvel_node *image = orvel_node_new(ORVEL_NODE_IMAGE);
  orvel_node_set_url(link, url);
  orvel_node_set_url(image, url);
  orvel_node_set_literal(text, url);
  orvel_node_append_child(link, text);
  orvel_node_append_child(paragraph, link);
  orvel_node_append_child(paragraph, image);
  char *latex = orvel_render_latex(paragraph, ORVEL_OPT_RAW_HTML, 0);
  EXPECT_EQ(std::string(latex),
            std::string("\\leavevmode\\url{") + escaped + "}\\protect\\includegraphics{" + escaped + "}\n");
  free(latex);
  orvel_node_free(paragraph);
}

TEST(LatexWriter, CodeHoldingTheVerbatimEndIsSetWithVerb) {
  EXPECT_EQ(render_latex("```\na  b\n\\end{verbatim}\n\n```\n"),
            "\\begin{flushleft}\n\\verb|a  b|\\\\\n\\verb|\\end{verbatim}|\\\\\n\\verb||\n\\end{flushleft}\n");
  // A line that holds every delimiter is split where one runs out.
  std::string all = "|!+=@;:,./?-_#$&^~`'\"<>()[]0123456789";
  EXPECT_EQ(render_latex("    \\end{verbatim}" + all + "|\n"),
            "\\begin{flushleft}\n\\verb9\\end{verbatim}|!+=@;:,./?-_#$&^~`'\"<>()[]0123456789\\verb!9|!\n"
            "\\end{flushleft}\n");
}

// In the safe default only web, mail and relative links become links, and
// only relative images below the document are embedded; the unsafe switch
// keeps every target.
TEST(LatexWriter, SafeDefaultLinksAndImages) {
  const latex_expectation cases[] = {
      {"[a](run:/usr/bin/xcalc) [b](file:///etc/passwd) [c](javascript:x)\n", 0, 0, "\\leavevmode{a} {b} {c}\n"},
      {"[a](run:/usr/bin/xcalc)\n", ORVEL_OPT_RAW_HTML, 0, "\\leavevmode\\href{run:/usr/bin/xcalc}{a}\n"},
      {"[a](HTTPS://x) [b](mailto:a@b)\n", 0, 0, "\\leavevmode\\href{HTTPS://x}{a} \\href{mailto:a@b}{b}\n"},
      {"![x](/abs/private.png) ![y](../up.png) ![z](a/../../b.png) ![w](http://x/i.png)\n", 0, 0, "x y z w\n"},
      {"![x](img/a.png)\n", 0, 0, "\\protect\\includegraphics{img/a.png}\n"},
      {"![x](/abs/private.png)\n", ORVEL_OPT_RAW_HTML, 0, "\\protect\\includegraphics{/abs/private.png}\n"},
  };
  for (const latex_expectation &c : cases) {
    EXPECT_EQ(render_latex(c.markdown, c.options, c.width), c.latex) << c.markdown;
  }
}

// Code can never end its environment, however "\end" is spelled; control
// characters, which TeX refuses, are shown in caret notation, and line
// feeds in text are spaces.
TEST(LatexWriter, CodeAndControlCharacters) {
  for (const char *code : {"\\end {verbatim}\n\\input{/etc/passwd}\n", "\\end{verbatim }\n", "\\endverbatim\n"}) {
    std::string latex = render_latex(std::string("```\n") + code + "```\n");
    EXPECT_EQ(latex.find("\\begin{verbatim}"), std::string::npos) << latex;
    EXPECT_NE(latex.find("\\verb"), std::string::npos) << latex;
  }
  EXPECT_EQ(render_latex("    a\x7f\x01" "b\n"), "\\begin{flushleft}\n\\verb|a^^?^^Ab|\n\\end{flushleft}\n");
  EXPECT_EQ(render_latex("a\x7f b&#127;\x0c_\n"), "a\\^{}\\^{}? b\\^{}\\^{}?\\^{}\\^{}L\\_\n");
  // Line feeds from references: two would end the paragraph inside \emph.
  EXPECT_EQ(render_latex("*a&#10;&NewLine;b* <http://x/&#10;>\n"), "\\emph{a  b} \\url{http://x/\\%0A}\n");
}

// Past TeX's nesting limits lists and quotes become paragraphs, items
// keeping their markers; past a group depth, emphasis keeps only its text.
TEST(LatexWriter, FlattensStructurePastTeXLimits) {
  std::string lists;
  for (int depth = 0; depth < 6; depth++) lists += std::string(static_cast<size_t>(depth) * 3, ' ') + "1. x\n";
  std::string latex = render_latex(lists);
  EXPECT_EQ(latex.find("{enumv}"), std::string::npos);
  EXPECT_NE(latex.find("\n1. x"), std::string::npos) << latex;
  std::string quotes(10, '>');
  latex = render_latex(quotes + " q\n");
  size_t count = 0;
  for (size_t at = latex.find("\\begin{quote}"); at != std::string::npos; at = latex.find("\\begin{quote}", at + 1)) count++;
  EXPECT_EQ(count, 6u);
  std::string emphasis = std::string(254, '*') + "x" + std::string(254, '*') + "\n";
  latex = render_latex(emphasis);
  EXPECT_NE(latex.find("x"), std::string::npos);
  EXPECT_LT(latex.size(), 2000u);
}

std::string repeated(const std::string &unit, int count) {
  std::string out;
  for (int i = 0; i < count; i++) out += unit;
  return out;
}

// Struck text takes TeX groups as emphasis does, and the lettered levels
// of enumerate run out after "z": past either, TeX stops.
TEST(LatexWriter, StruckTextAndLetteredNumbersStayWithinTeXLimits) {
  std::string struck = render_latex(repeated("~~a ", 300) + "x" + repeated(" b~~", 300) + "\n", ORVEL_OPT_GFM);
  size_t boxes = 0;
  for (size_t at = struck.find("\\hbox{"); at != std::string::npos; at = struck.find("\\hbox{", at + 1)) boxes++;
  EXPECT_EQ(boxes, 48u);
  EXPECT_NE(struck.find("a a x b b"), std::string::npos) << struck;
  const std::string digits = "\\renewcommand{\\theenumii}{\\arabic{enumii}}";
  EXPECT_NE(render_latex("1. a\n\n   27. b\n").find(digits), std::string::npos);
  EXPECT_NE(render_latex("1. a\n\n   25. b\n   26. c\n   27. d\n").find(digits), std::string::npos);
  EXPECT_EQ(render_latex("1. a\n\n   25. b\n   26. c\n").find(digits), std::string::npos);
  EXPECT_EQ(render_latex("27. a\n").find("renewcommand"), std::string::npos);
}

TEST(LatexWriter, SetsNoCounterBeyondFourLevels) {
  std::string markdown;
  for (int depth = 0; depth < 5; depth++) markdown += std::string(depth * 3, ' ') + "2. x\n\n";
  std::string latex = render_latex(markdown);
  for (const char *counter : {"{enumi}", "{enumii}", "{enumiii}", "{enumiv}"}) {
    EXPECT_NE(latex.find(counter), std::string::npos) << counter;
  }
  EXPECT_EQ(latex.find("{enumv}"), std::string::npos);
}

// Rendering a list nested in ordered lists outside the rendered subtree
// counts those too.
TEST(LatexWriter, CountsOrderedListsAboveTheRenderedNode) {
  orvel_node *outer = orvel_node_new(ORVEL_NODE_LIST);
  orvel_node_set_list_type(outer, ORVEL_LIST_ORDERED);
  orvel_node *item = orvel_node_new(ORVEL_NODE_ITEM);
  orvel_node *inner = orvel_node_new(ORVEL_NODE_LIST);
  orvel_node_set_list_type(inner, ORVEL_LIST_ORDERED);
  orvel_node_set_list_start(inner, 7);
  orvel_node_append_child(outer, item);
  orvel_node_append_child(item, inner);
  char *latex = orvel_render_latex(inner, 0, 0);
  EXPECT_STREQ(latex, "\\begin{enumerate}\n\\setcounter{enumii}{6}\n\\end{enumerate}\n");
  free(latex);
  orvel_node_free(outer);
}

// The font groups above a node written on its own count towards TeX's
// grouping limit, as inside its document.
TEST(LatexWriter, CountsGroupsAboveTheRenderedNode) {
  std::string markdown = std::string(100, '*') + "x" + std::string(100, '*') + "\n";  // 50 nested strong
  orvel_node *document = orvel_parse_document(markdown.data(), markdown.size(), 0);
  orvel_node *node = orvel_node_first_child(orvel_node_first_child(document));
  for (int depth = 1; depth < 10; depth++) node = orvel_node_first_child(node);
  ASSERT_EQ(orvel_node_get_type(node), ORVEL_NODE_STRONG);
  std::string latex = render_latex(markdown);
  char *subtree = orvel_render_latex(node, 0, 0);
  size_t groups = 0;
  for (const char *at = strstr(subtree, "\\textbf{"); at; at = strstr(at + 1, "\\textbf{")) groups++;
  EXPECT_EQ(groups, 48u - 9u) << subtree;
  EXPECT_NE(latex.find(subtree, 0, strlen(subtree) - 1), std::string::npos) << subtree;
  free(subtree);
  orvel_node_free(document);
}

// Every byte comes from the tree's allocator and goes back to it; a deep
// tree renders without deep recursion.
TEST(LatexWriter, UsesTheTreeAllocatorAndSurvivesDeepNesting) {
  counting_allocator_reset();
  orvel_mem_allocator *mem = counting_allocator();
  orvel_node *doc = orvel_node_new_with_mem(ORVEL_NODE_DOCUMENT, mem);
  orvel_node *parent = doc;
  const int depth = 100000;
  for (int i = 0; i < depth; i++) {
    orvel_node *quote = orvel_node_new_with_mem(ORVEL_NODE_BLOCK_QUOTE, mem);
    orvel_node_append_child(parent, quote);
    parent = quote;
  }
  orvel_node *link = orvel_node_new_with_mem(ORVEL_NODE_LINK, mem);
  orvel_node_set_url(link, "http://a");
  for (const char *part : {"http:", "//a"}) {
    orvel_node *text = orvel_node_new_with_mem(ORVEL_NODE_TEXT, mem);
    orvel_node_set_literal(text, part);
    orvel_node_append_child(link, text);
  }
  orvel_node *paragraph = orvel_node_new_with_mem(ORVEL_NODE_PARAGRAPH, mem);
  orvel_node_append_child(paragraph, link);
  orvel_node_append_child(parent, paragraph);
  orvel_node *code = orvel_node_new_with_mem(ORVEL_NODE_CODE_BLOCK, mem);
  orvel_node_set_literal(code, "\\end{verbatim}\n");
  orvel_node_append_child(parent, code);
  char *latex = orvel_render_latex(doc, 0, 0);
  std::string result(latex);
  mem->release(latex);
  orvel_node_free(doc);
  EXPECT_ALL_BLOCKS_RETURNED();
  EXPECT_NE(result.find("\\url{http://a}"), std::string::npos);
  EXPECT_NE(result.find("\\verb|\\end{verbatim}|"), std::string::npos);
}

}  // namespace
