// SPDX-License-Identifier: MIT
// Documents for the tests that render one tree many times: one touching
// every node type the parser makes, one built through the API in shapes the
// parser does not make, and generated ones. Header-only.
#pragma once

#include <string>
#include <vector>

#include "orvel.h"
#include "support/markdown_generator.h"

namespace writer_fixtures {

inline const char *const feature_document =
    "# Heading *emph* `code`\n"
    "Setext **strong**\n"
    "---\n"
    "> quote with [link](http://x.y \"title\") and ![image](/i.png 'alt')\n"
    "> <http://auto.link> <a@b.c> &copy; \\* <span>raw</span>\n"
    "\n"
    "- [http://x.y](http://x.y) tight\n"
    "- [*http://*x.y](http://x.y)\n"
    "\n"
    "3) ordered\n"
    "4) list\n"
    "\n"
    "```lang info\n"
    "code block\n"
    "```\n"
    "\n"
    "    indented\n"
    "\n"
    "<div>\nhtml block\n</div>\n"
    "\n"
    "***\n"
    "hard  \nbreak\\\nsoft\nbreak \"quotes\" -- ... [ref] [x*y]z\n"
    "\n"
    "[ref]: mailto:a@b.c\n";

inline orvel_node *add(orvel_node *parent, orvel_node_type type, const char *literal = nullptr) {
  orvel_node *node = orvel_node_new(type);
  if (literal) orvel_node_set_literal(node, literal);
  orvel_node_append_child(parent, node);
  return node;
}

// Shapes the parser does not make: a link text split into adjacent text
// nodes (directly, and inside emphasis), custom nodes with their texts.
inline orvel_node *api_built_document() {
  orvel_node *doc = orvel_node_new(ORVEL_NODE_DOCUMENT);
  orvel_node *para = add(doc, ORVEL_NODE_PARAGRAPH);
  orvel_node *link = add(para, ORVEL_NODE_LINK);
  orvel_node_set_url(link, "http://x.y");
  add(link, ORVEL_NODE_TEXT, "http://");
  add(link, ORVEL_NODE_TEXT, "x.y");
  add(para, ORVEL_NODE_SOFTBREAK);
  orvel_node *mail = add(para, ORVEL_NODE_LINK);
  orvel_node_set_url(mail, "mailto:a@b.c");
  add(mail, ORVEL_NODE_TEXT, "a@");
  add(mail, ORVEL_NODE_TEXT, "b.c");
  orvel_node *emph_link = add(para, ORVEL_NODE_LINK);
  orvel_node_set_url(emph_link, "http://x.y");
  orvel_node *emph = add(emph_link, ORVEL_NODE_EMPH);
  add(emph, ORVEL_NODE_TEXT, "http://");
  add(emph, ORVEL_NODE_TEXT, "x.y");
  orvel_node *custom = add(doc, ORVEL_NODE_CUSTOM_BLOCK);
  orvel_node_set_on_enter(custom, "<x>");
  orvel_node_set_on_exit(custom, "</x>");
  orvel_node *inner = add(custom, ORVEL_NODE_PARAGRAPH);
  orvel_node *custom_inline = add(inner, ORVEL_NODE_CUSTOM_INLINE);
  orvel_node_set_on_enter(custom_inline, "{");
  add(custom_inline, ORVEL_NODE_TEXT, "a");
  add(custom_inline, ORVEL_NODE_TEXT, "b");
  return doc;
}

inline std::vector<std::string> generated_documents() {
  std::vector<std::string> docs;
  for (uint64_t seed = 1; seed <= 40; seed++) {
    markdown_generator generator(seed);
    docs.push_back(generator.document(static_cast<int>(generator.below(30)) + 1));
  }
  return docs;
}

}  // namespace writer_fixtures
