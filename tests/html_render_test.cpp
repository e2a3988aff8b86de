// SPDX-License-Identifier: MIT
// The HTML writer on trees built through the node API, so that every case
// states exactly which tree it renders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "orvel.h"
#include "tree/node.h"

using namespace orvel;

namespace {

orvel_node *make(orvel_node_type type, std::initializer_list<orvel_node *> children = {}) {
  orvel_node *node = orvel_node_new(type);
  for (orvel_node *child : children) EXPECT_EQ(orvel_node_append_child(node, child), 1);
  return node;
}

orvel_node *literal_node(orvel_node_type type, const char *literal) {
  orvel_node *node = orvel_node_new(type);
  orvel_node_set_literal(node, literal);
  return node;
}

orvel_node *text(const char *literal) { return literal_node(ORVEL_NODE_TEXT, literal); }

orvel_node *link(orvel_node_type type, const char *url, const char *title, std::initializer_list<orvel_node *> children) {
  orvel_node *node = make(type, children);
  orvel_node_set_url(node, url);
  orvel_node_set_title(node, title);
  return node;
}

orvel_node *list(orvel_list_type type, int start, bool tight, std::initializer_list<orvel_node *> items) {
  orvel_node *node = make(ORVEL_NODE_LIST, items);
  orvel_node_set_list_type(node, type);
  orvel_node_set_list_start(node, start);
  orvel_node_set_list_tight(node, tight ? 1 : 0);
  return node;
}

orvel_node *item_with_paragraph(const char *content) {
  return make(ORVEL_NODE_ITEM, {make(ORVEL_NODE_PARAGRAPH, {text(content)})});
}

std::string render(orvel_node *root, int options = 0) {
  char *html = orvel_render_html(root, options);
  std::string result(html);
  orvel_get_default_mem_allocator()->release(html);
  return result;
}

// Renders and frees the tree.
std::string render_owned(orvel_node *root, int options = 0) {
  std::string result = render(root, options);
  orvel_node_free(root);
  return result;
}

TEST(HtmlRender, EmptyDocumentRendersNothing) { EXPECT_EQ(render_owned(make(ORVEL_NODE_DOCUMENT)), ""); }

TEST(HtmlRender, Lists) {
  EXPECT_EQ(render_owned(list(ORVEL_LIST_BULLET, 0, true, {item_with_paragraph("a")})), "<ul>\n<li>a</li>\n</ul>\n");
  EXPECT_EQ(render_owned(list(ORVEL_LIST_BULLET, 0, false, {item_with_paragraph("a")})),
            "<ul>\n<li>\n<p>a</p>\n</li>\n</ul>\n");
  struct {
    int start;
    const char *open;
  } ordered[] = {{3, "<ol start=\"3\">\n"}, {1, "<ol>\n"}, {0, "<ol start=\"0\">\n"}};
  for (const auto &c : ordered) {
    EXPECT_EQ(render_owned(list(ORVEL_LIST_ORDERED, c.start, true, {item_with_paragraph("a")})),
              std::string(c.open) + "<li>a</li>\n</ol>\n")
        << "start " << c.start;
  }
  // A tight item holding two paragraphs and a nested list.
  orvel_node *nested = list(ORVEL_LIST_BULLET, 0, true,
                            {make(ORVEL_NODE_ITEM, {make(ORVEL_NODE_PARAGRAPH, {text("a")}),
                                                    list(ORVEL_LIST_BULLET, 0, true, {item_with_paragraph("b")}),
                                                    make(ORVEL_NODE_PARAGRAPH, {text("c")})})});
  EXPECT_EQ(render_owned(nested), "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\nc</li>\n</ul>\n");
}

TEST(HtmlRender, ListTypeNoneTakesTheOrderedForm) {
  // Only the library itself can store "no list type"; the setter refuses it.
  orvel_node *node = list(ORVEL_LIST_BULLET, 1, true, {});
  node->as.list.list_type = ORVEL_LIST_NONE;
  EXPECT_EQ(render_owned(node), "<ol>\n</ol>\n");
}

TEST(HtmlRender, TightnessComesFromTheRealAncestorsOfARenderedSubtree) {
  orvel_node *tight = list(ORVEL_LIST_BULLET, 0, true, {item_with_paragraph("a")});
  orvel_node *paragraph = orvel_node_first_child(orvel_node_first_child(tight));
  EXPECT_EQ(render(paragraph), "a");
  orvel_node_set_list_tight(tight, 0);
  EXPECT_EQ(render(paragraph), "<p>a</p>\n");
  orvel_node_free(tight);
}

TEST(HtmlRender, SourcePositionsOnBlocksOnly) {
  const char *markdown = "> *a*\n\n- b\n\n```\nc\n```\n\n# d\n\n---\n";
  orvel_node *doc = orvel_parse_document(markdown, strlen(markdown), 0);
  EXPECT_EQ(render(doc, ORVEL_OPT_SOURCE_POS),
            "<blockquote data-sourcepos=\"1:1-1:5\">\n<p data-sourcepos=\"1:3-1:5\"><em>a</em></p>\n</blockquote>\n"
            "<ul data-sourcepos=\"3:1-4:0\">\n<li data-sourcepos=\"3:1-4:0\">b</li>\n</ul>\n"
            "<pre data-sourcepos=\"5:1-7:3\"><code>c\n</code></pre>\n"
            "<h1 data-sourcepos=\"9:1-9:3\">d</h1>\n"
            "<hr data-sourcepos=\"11:1-11:3\" />\n");
  orvel_node_free(doc);
}

TEST(HtmlRender, CodeBlocks) {
  struct {
    const char *info;
    const char *expected;
  } cases[] = {
      {nullptr, "<pre><code>x &lt; y\n</code></pre>\n"},
      {"rust extra", "<pre><code class=\"language-rust\">x &lt; y\n</code></pre>\n"},
      {"c\tx", "<pre><code class=\"language-c\">x &lt; y\n</code></pre>\n"},
      {" lead", "<pre><code class=\"language-\">x &lt; y\n</code></pre>\n"},
      {"a\"b", "<pre><code class=\"language-a&quot;b\">x &lt; y\n</code></pre>\n"},
  };
  for (const auto &c : cases) {
    orvel_node *block = literal_node(ORVEL_NODE_CODE_BLOCK, "x < y\n");
    orvel_node_set_fence_info(block, c.info);
    EXPECT_EQ(render_owned(make(ORVEL_NODE_DOCUMENT, {block})), c.expected) << (c.info ? c.info : "(none)");
  }
}

TEST(HtmlRender, RawHtmlIsOmittedUnlessAllowed) {
  auto tree = [] {
    return make(ORVEL_NODE_DOCUMENT, {make(ORVEL_NODE_PARAGRAPH, {text("a")}),
                                      literal_node(ORVEL_NODE_HTML_BLOCK, "<div>\n</div>"),
                                      make(ORVEL_NODE_PARAGRAPH, {literal_node(ORVEL_NODE_HTML_INLINE, "<b>")})});
  };
  EXPECT_EQ(render_owned(tree()), "<p>a</p>\n<!-- raw HTML omitted -->\n<p><!-- raw HTML omitted --></p>\n");
  EXPECT_EQ(render_owned(tree(), ORVEL_OPT_RAW_HTML), "<p>a</p>\n<div>\n</div>\n<p><b></p>\n");
}

TEST(HtmlRender, LinksAndUnsafeUrls) {
  struct {
    const char *url;
    const char *title;
    int options;
    const char *expected;
  } cases[] = {
      {"u", "t", 0, "<a href=\"u\" title=\"t\">x</a>"},
      {"a b&'\"<[é]", "\"t&'<", 0, "<a href=\"a%20b&amp;&#x27;%22%3C%5B%C3%A9%5D\" title=\"&quot;t&amp;'&lt;\">x</a>"},
      {nullptr, nullptr, 0, "<a href=\"\">x</a>"},
      {"JavaScript:alert(1)", nullptr, 0, "<a href=\"\">x</a>"},
      {"javascript:alert(1)", nullptr, ORVEL_OPT_RAW_HTML, "<a href=\"javascript:alert(1)\">x</a>"},
      {"data:image/png;base64,AA", nullptr, 0, "<a href=\"data:image/png;base64,AA\">x</a>"},
      {"data:text/html,x", nullptr, 0, "<a href=\"\">x</a>"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(render_owned(link(ORVEL_NODE_LINK, c.url, c.title, {text("x")}), c.options), c.expected) << c.url;
  }
}

TEST(HtmlRender, ImageAltTextIsPlainText) {
  // ![a *b* `c`\ d ![e *f*](y) <g>](u "t")
  orvel_node *image = link(ORVEL_NODE_IMAGE, "u", "t",
                           {text("a "), make(ORVEL_NODE_EMPH, {text("b")}), text(" "),
                            literal_node(ORVEL_NODE_CODE, "c<"), make(ORVEL_NODE_LINEBREAK),
                            text("d"), make(ORVEL_NODE_SOFTBREAK),
                            link(ORVEL_NODE_IMAGE, "y", "z", {text("e "), make(ORVEL_NODE_STRONG, {text("f")})}),
                            literal_node(ORVEL_NODE_HTML_INLINE, "<g>")});
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT, {make(ORVEL_NODE_PARAGRAPH, {image, make(ORVEL_NODE_EMPH, {text("h")})})});
  EXPECT_EQ(render_owned(doc), "<p><img src=\"u\" alt=\"a b c&lt; d e f&lt;g&gt;\" title=\"t\" /><em>h</em></p>\n");
  EXPECT_EQ(render_owned(link(ORVEL_NODE_IMAGE, "vbscript:x", nullptr, {})), "<img src=\"\" alt=\"\" />");
}

TEST(HtmlRender, SoftBreakModes) {
  struct {
    int options;
    const char *expected;
  } cases[] = {
      {0, "a\nb"},
      {ORVEL_OPT_HARD_BREAKS, "a<br />\nb"},
      {ORVEL_OPT_NO_BREAKS, "a b"},
      {ORVEL_OPT_HARD_BREAKS | ORVEL_OPT_NO_BREAKS, "a<br />\nb"},
  };
  for (const auto &c : cases) {
    orvel_node *p = make(ORVEL_NODE_EMPH, {text("a"), make(ORVEL_NODE_SOFTBREAK), text("b")});
    EXPECT_EQ(render_owned(p, c.options), std::string("<em>") + c.expected + "</em>") << c.options;
  }
}

TEST(HtmlRender, InlineElementsAndHeadings) {
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  for (int level = 1; level <= 6; level++) {
    orvel_node *h = make(ORVEL_NODE_HEADING, {text("h")});
    orvel_node_set_heading_level(h, level);
    orvel_node_append_child(doc, h);
  }
  orvel_node_append_child(doc, make(ORVEL_NODE_PARAGRAPH, {make(ORVEL_NODE_STRONG, {text("a&b")}), make(ORVEL_NODE_LINEBREAK),
                                                           literal_node(ORVEL_NODE_CODE, "<x>")}));
  orvel_node_append_child(doc, make(ORVEL_NODE_THEMATIC_BREAK));
  EXPECT_EQ(render_owned(doc),
            "<h1>h</h1>\n<h2>h</h2>\n<h3>h</h3>\n<h4>h</h4>\n<h5>h</h5>\n<h6>h</h6>\n"
            "<p><strong>a&amp;b</strong><br />\n<code>&lt;x&gt;</code></p>\n<hr />\n");
}

TEST(HtmlRender, CustomNodesWriteTheirTextsVerbatim) {
  orvel_node *block = make(ORVEL_NODE_CUSTOM_BLOCK, {make(ORVEL_NODE_PARAGRAPH, {text("p")})});
  orvel_node_set_on_enter(block, "<section>");
  orvel_node_set_on_exit(block, "</section>");
  orvel_node *span = make(ORVEL_NODE_CUSTOM_INLINE, {text("s")});
  orvel_node_set_on_enter(span, "<span>&");
  orvel_node *bare = make(ORVEL_NODE_CUSTOM_BLOCK);
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT, {block, make(ORVEL_NODE_PARAGRAPH, {span}), bare, make(ORVEL_NODE_THEMATIC_BREAK)});
  EXPECT_EQ(render_owned(doc), "<section>\n<p>p</p>\n</section>\n<p><span>&s</p>\n<hr />\n");
}

TEST(HtmlRender, DeepNestingUsesNoStack) {
  const int depth = 300000;
  orvel_node *doc = make(ORVEL_NODE_DOCUMENT);
  orvel_node *tip = doc;
  for (int i = 0; i < depth; i++) {
    orvel_node *quote = make(ORVEL_NODE_BLOCK_QUOTE);
    orvel_node_append_child(tip, quote);
    tip = quote;
  }
  orvel_node_append_child(tip, make(ORVEL_NODE_PARAGRAPH, {text("x")}));
  std::string html = render_owned(doc);
  EXPECT_EQ(html.size(), depth * (sizeof("<blockquote>\n") + sizeof("</blockquote>\n") - 2) + sizeof("<p>x</p>\n") - 1);
}

// A caller's allocator is used for the output, so the caller can free it.
int custom_allocations = 0;
void *counting_calloc(size_t n, size_t size) { custom_allocations++; return calloc(n, size); }
void *counting_realloc(void *p, size_t size) { if (!p) custom_allocations++; return realloc(p, size); }
void counting_free(void *p) { if (p) custom_allocations--; free(p); }

TEST(HtmlRender, OutputComesFromTheRootsAllocator) {
  orvel_mem_allocator mem = {counting_calloc, counting_realloc, counting_free};
  orvel_node *doc = orvel_node_new_with_mem(ORVEL_NODE_DOCUMENT, &mem);
  orvel_node *p = orvel_node_new_with_mem(ORVEL_NODE_PARAGRAPH, &mem);
  orvel_node_append_child(doc, p);
  orvel_node *t = orvel_node_new_with_mem(ORVEL_NODE_TEXT, &mem);
  orvel_node_set_literal(t, "hi");
  orvel_node_append_child(p, t);
  char *html = orvel_render_html(doc, 0);
  EXPECT_STREQ(html, "<p>hi</p>\n");
  mem.release(html);
  orvel_node_free(doc);
  EXPECT_EQ(custom_allocations, 0);
}

}  // namespace
