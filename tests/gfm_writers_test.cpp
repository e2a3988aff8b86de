// SPDX-License-Identifier: MIT
// The XML, CommonMark, man and LaTeX writers on the extension nodes, built
// through the node functions: what each writes, that they take memory only
// from the tree's allocator, and that they leave the tree as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"
#include "support/gfm_trees.h"

using namespace gfm_trees;

namespace {

std::string take(char *text) {
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  return result;
}

using writer = std::function<char *(orvel_node *)>;
const writer xml = [](orvel_node *root) { return orvel_render_xml(root, 0); };
const writer commonmark = [](orvel_node *root) { return orvel_render_commonmark(root, ORVEL_OPT_GFM, 0); };
const writer man = [](orvel_node *root) { return orvel_render_man(root, 0, 0); };
const writer latex = [](orvel_node *root) { return orvel_render_latex(root, 0, 0); };

std::string render(const writer &write, orvel_node *root) {
  std::string result = take(write(root));
  orvel_node_free(root);
  return result;
}

orvel_node *small_table() {
  return node(ORVEL_NODE_DOCUMENT,
              {node(ORVEL_NODE_TABLE, {row({cell(ORVEL_ALIGN_LEFT, {text("a|b")}), cell(ORVEL_ALIGN_CENTER, {code("c|d")}),
                                            cell(ORVEL_ALIGN_RIGHT, {text("e")}), cell()},
                                           true),
                                       row({cell({text("*f")}), cell({struck({text("g")})})})})});
}

orvel_node *small_tasks() {
  return node(ORVEL_NODE_DOCUMENT,
              {list(ORVEL_LIST_BULLET, true,
                    {task(ORVEL_TASK_UNCHECKED, {paragraph({text("a")})}),
                     task(ORVEL_TASK_CHECKED, {paragraph({text("b")})})})});
}

orvel_node *small_notes() {
  return node(ORVEL_NODE_DOCUMENT,
              {paragraph({text("a"), reference("n"), text(" b"), reference("N"), reference("none")}),
               definition("unused", {paragraph({text("u")})}),
               definition("n", {paragraph({text("x"), reference("n")}), code_block("y  z\n")})});
}

TEST(GfmWriters, Xml) {
  EXPECT_EQ(render(xml, small_tasks()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE document SYSTEM \"CommonMark.dtd\">\n"
            "<document xmlns=\"http://commonmark.org/xml/1.0\">\n  <list type=\"bullet\" tight=\"true\">\n"
            "    <item task=\"unchecked\">\n      <paragraph>\n        <text xml:space=\"preserve\">a</text>\n"
            "      </paragraph>\n    </item>\n    <item task=\"checked\">\n      <paragraph>\n"
            "        <text xml:space=\"preserve\">b</text>\n      </paragraph>\n    </item>\n  </list>\n"
            "</document>\n");
  std::string table = render(xml, small_table());
  EXPECT_NE(table.find("<table_cell align=\"left\">"), std::string::npos) << table;
  EXPECT_NE(table.find("<table_cell align=\"center\">"), std::string::npos) << table;
  EXPECT_NE(table.find("<table_cell />"), std::string::npos) << table;
  EXPECT_NE(table.find("<strikethrough>"), std::string::npos) << table;
  std::string notes = render(xml, small_notes());
  EXPECT_NE(notes.find("<footnote_reference label=\"N\" />"), std::string::npos) << notes;
  EXPECT_NE(notes.find("<footnote_definition label=\"n\">"), std::string::npos) << notes;
}

TEST(GfmWriters, CommonMark) {
  EXPECT_EQ(render(commonmark, small_table()),
            "| a\\|b | `c\\|d` | e |  |\n| :-- | :-: | --: | --- |\n| \\*f | ~~g~~ |\n");
  EXPECT_EQ(render(commonmark, small_tasks()), "- [ ] a\n- [x] b\n");
  EXPECT_EQ(render(commonmark, small_notes()),
            "a[^n] b[^N][^none]\n\n[^unused]: u\n\n[^n]: x[^n]\n\n    ```\n    y  z\n    ```\n");
}

TEST(GfmWriters, Man) {
  EXPECT_EQ(render(man, small_table()),
            "'\\\" t\n.TS\ntab(\t);\nlb cb rb lb\nl c r l.\n\\&a|b\t\\&\\f[C]c|d\\f[]\t\\&e\t\\&\n_\n"
            "\\&*f\t\\&[STRUCK: g]\n.TE\n");
  EXPECT_EQ(render(man, small_tasks()), ".IP \\[bu] 2\n[ ] a\n.IP \\[bu] 2\n[x] b\n");
  EXPECT_EQ(render(man, small_notes()),
            ".PP\na[2] b[2][^none]\n.IP \"[2]\" 4\nx[2]\n.RS\n.IP\n.nf\n\\f[C]\ny  z\n\\f[]\n.fi\n.RE\n");
}

TEST(GfmWriters, Latex) {
  EXPECT_EQ(render(latex, small_table()),
            "\\noindent\\begin{tabular}{lcrl}\n\\textbf{a\\textbar{}b} & \\textbf{\\texttt{c\\textbar{}d}} & "
            "\\textbf{e} & \\textbf{} \\\\ \\hline\n{}*f & "
            "{\\leavevmode\\setbox0\\hbox{g}\\rlap{\\rule[0.5ex]{\\wd0}{0.4pt}}\\box0} \\\\\n\\end{tabular}\n");
  EXPECT_EQ(render(latex, small_tasks()),
            "\\begin{itemize}\n\\item \\fbox{\\phantom{x}} a\n\n\\item \\fbox{x} b\n\n\\end{itemize}\n");
  EXPECT_EQ(render(latex, small_notes()),
            "a\\protect\\footnotemark[2] b\\protect\\footnotemark[2]{[}\\^{}none{]}\n\n"
            "\\footnotetext[2]{x\\protect\\footnotemark[2]\n\n{\\ttfamily\\noindent\n\\mbox{}y\\ \\ z\\par}\n\n}\n");
}

// Rendering a definition by itself writes its blocks; notes are numbered
// among the definitions in the rendered tree, as in HTML.
TEST(GfmWriters, DefinitionAsRoot) {
  orvel_node *doc = small_notes();
  orvel_node *definition = orvel_node_last_child(doc);
  EXPECT_EQ(take(orvel_render_man(definition, 0, 0)), "x[1]\n.IP\n.nf\n\\f[C]\ny  z\n\\f[]\n.fi\n");
  EXPECT_EQ(take(orvel_render_latex(definition, 0, 0)),
            "x\\protect\\footnotemark[1]\n\n\\footnotetext[1]{x\\protect\\footnotemark[1]\n\n{\\ttfamily\\noindent\n"
            "\\mbox{}y\\ \\ z\\par}\n\n}\n\n\\begin{verbatim}\ny  z\n\\end{verbatim}\n");
  orvel_node_free(doc);
}

// Every writer takes its memory from the tree's allocator, gives it all
// back, and leaves the tree unchanged.
TEST(GfmWriters, UseTheTreeAllocatorAndLeaveTheTreeAlone) {
  counting_allocator_reset();
  tree_memory = counting_allocator();
  orvel_node *doc = every_extension();
  tree_memory = nullptr;
  auto taken = [](char *text) {
    std::string result(text);
    counting_allocator()->release(text);
    return result;
  };
  std::string before = taken(orvel_render_xml(doc, ORVEL_OPT_SOURCE_POS));
  for (int width : {0, 20}) {
    taken(orvel_render_commonmark(doc, ORVEL_OPT_GFM, width));
    taken(orvel_render_man(doc, 0, width));
    taken(orvel_render_latex(doc, 0, width));
  }
  EXPECT_EQ(taken(orvel_render_xml(doc, ORVEL_OPT_SOURCE_POS)), before);
  orvel_node_free(doc);
  EXPECT_ALL_BLOCKS_RETURNED();
}

}  // namespace

// Table parts detached from any table (built through the API) render alone.
TEST(GfmWriters, DetachedTablePartsRenderAlone) {
  for (orvel_node_type type : {ORVEL_NODE_TABLE_CELL, ORVEL_NODE_TABLE_ROW, ORVEL_NODE_TABLE}) {
    orvel_node *part = orvel_node_new(type);
    for (char *out : {orvel_render_html(part, ORVEL_OPT_GFM), orvel_render_xml(part, ORVEL_OPT_GFM),
                      orvel_render_commonmark(part, ORVEL_OPT_GFM, 0), orvel_render_man(part, ORVEL_OPT_GFM, 0),
                      orvel_render_latex(part, ORVEL_OPT_GFM, 0)}) {
      EXPECT_NE(out, nullptr);
      orvel_get_default_mem_allocator()->release(out);
    }
    orvel_node_free(part);
  }
}
