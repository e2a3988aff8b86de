// SPDX-License-Identifier: MIT
// Writers and walks take the tree read-only: after rendering with every
// writer and option set, each node is at the same address with the same
// record bytes and string bytes as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvel.h"
#include "support/tree_snapshot.h"
#include "support/writer_fixtures.h"

namespace {

using namespace writer_fixtures;

using render_call = char *(*)(orvel_node *, int options, int width);
char *html(orvel_node *root, int options, int) { return orvel_render_html(root, options); }
char *xml(orvel_node *root, int options, int) { return orvel_render_xml(root, options); }

struct writer {
  const char *name;
  render_call render;
};

const int option_sets[] = {0, ORVEL_OPT_SOURCE_POS | ORVEL_OPT_HARD_BREAKS | ORVEL_OPT_SMART_PUNCT,
                           ORVEL_OPT_NO_BREAKS | ORVEL_OPT_RAW_HTML | ORVEL_OPT_CHECK_UTF8};

// Renders root (a document or any node inside it) with each option set and
// width and checks that the whole document is unchanged.
void expect_untouched_by(const writer &w, orvel_node *document, orvel_node *root, const std::string &label) {
  const std::vector<node_snapshot> before = snapshot_tree(document);
  for (int options : option_sets) {
    for (int width : {0, 12}) {
      char *text = w.render(root, options, width);
      ASSERT_NE(text, nullptr);
      orvel_get_default_mem_allocator()->release(text);
      ASSERT_TRUE(snapshot_tree(document) == before) << w.name << " changed the tree of " << label << " (options "
                                                      << options << ", width " << width << ")";
    }
  }
}

void expect_writer_leaves_trees_untouched(const writer &w) {
  orvel_node *built = api_built_document();
  expect_untouched_by(w, built, built, "the API-built document");
  // Rendering a subtree leaves the rest alone too.
  for (orvel_node *node = orvel_node_first_child(orvel_node_first_child(built)); node; node = orvel_node_next(node)) {
    expect_untouched_by(w, built, node, "an inline subtree");
    if (orvel_node_first_child(node)) expect_untouched_by(w, built, orvel_node_first_child(node), "a first child");
  }
  orvel_node_free(built);

  std::vector<std::string> inputs = generated_documents();
  inputs.insert(inputs.begin(), feature_document);
  for (size_t i = 0; i < inputs.size(); i++) {
    for (int parse_options : {0, ORVEL_OPT_SOURCE_POS | ORVEL_OPT_SMART_PUNCT | ORVEL_OPT_CHECK_UTF8}) {
      orvel_node *doc = orvel_parse_document(inputs[i].data(), inputs[i].size(), parse_options);
      expect_untouched_by(w, doc, doc, "input " + std::to_string(i));
      orvel_node_free(doc);
    }
  }
}

TEST(WritersReadOnly, Html) { expect_writer_leaves_trees_untouched({"html", html}); }
TEST(WritersReadOnly, Xml) { expect_writer_leaves_trees_untouched({"xml", xml}); }
TEST(WritersReadOnly, Man) { expect_writer_leaves_trees_untouched({"man", orvel_render_man}); }
TEST(WritersReadOnly, CommonMark) { expect_writer_leaves_trees_untouched({"commonmark", orvel_render_commonmark}); }
TEST(WritersReadOnly, Latex) { expect_writer_leaves_trees_untouched({"latex", orvel_render_latex}); }

// A walk, with resets to skip children, leaves the tree as it was.
TEST(WritersReadOnly, Walk) {
  orvel_node *doc = orvel_parse_document(feature_document, strlen(feature_document), ORVEL_OPT_SOURCE_POS);
  const std::vector<node_snapshot> before = snapshot_tree(doc);
  orvel_iter *iter = orvel_iter_new(doc);
  orvel_event_type event;
  int steps = 0;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    steps++;
    if (event == ORVEL_ITER_ENTER && orvel_node_get_type(node) == ORVEL_NODE_LINK) {
      orvel_iter_reset(iter, node, ORVEL_ITER_EXIT);
    }
  }
  orvel_iter_free(iter);
  EXPECT_GT(steps, 50);
  EXPECT_TRUE(snapshot_tree(doc) == before);
  orvel_node_free(doc);
}

}  // namespace
