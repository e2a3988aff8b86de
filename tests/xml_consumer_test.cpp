// SPDX-License-Identifier: MIT
// The XML output validates against the CommonMark DTD with xmllint, for
// every conformance example, for inputs with bytes XML cannot carry and
// for generated hostile documents.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orvel.h"
#include "support/examples.h"
#include "support/gfm_documents.h"
#include "support/gfm_examples.h"
#include "support/gfm_trees.h"
#include "support/hostile_documents.h"

namespace fs = std::filesystem;

namespace {

bool have_xmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

class XmlConsumer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_xmllint()) GTEST_SKIP() << "xmllint not installed (Debian package libxml2-utils)";
    char pattern[] = "/tmp/orvel-xml-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The documents name the DTD by this relative system identifier.
    fs::copy_file(ORVEL_TEST_DATA_DIR "/CommonMark.dtd", dir_ / "CommonMark.dtd");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Renders the markdown (or the tree) to XML in a new file.
  void add_markdown(const std::string &name, const std::string &markdown, int options) {
    orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
    add_tree(name, doc, options);
    orvel_node_free(doc);
  }

  void add_tree(const std::string &name, orvel_node *root, int options) {
    char *xml = orvel_render_xml(root, options);
    std::ofstream(dir_ / name, std::ios::binary) << xml;
    orvel_get_default_mem_allocator()->release(xml);
    files_.push_back(name);
  }

  // Validates all files added, many per xmllint run; returns its complaints.
  // Documents may nest deeper than the 256 levels libxml2 allows unless
  // told otherwise (--huge); the depth is the tree's.
  std::string validate() {
    std::string complaints;
    const size_t batch = 200;
    for (size_t first = 0; first < files_.size(); first += batch) {
      std::string command = "cd '" + dir_.string() + "' && xmllint --noout --huge --dtdvalid CommonMark.dtd";
      for (size_t i = first; i < files_.size() && i < first + batch; i++) command += " " + files_[i];
      command += " > xmllint.log 2>&1";
      int status = std::system(command.c_str());
      if (status != 0) {
        std::ifstream log(dir_ / "xmllint.log");
        std::stringstream text;
        text << log.rdbuf();
        complaints += text.str().substr(0, 4000);
        if (complaints.empty()) complaints = "xmllint failed";
      }
    }
    return complaints;
  }

  fs::path dir_;
  std::vector<std::string> files_;
};

TEST_F(XmlConsumer, ConformanceExamplesValidate) {
  for (const commonmark_example &example : load_commonmark_examples()) {
    std::string number = std::to_string(example.number);
    add_markdown("example-" + number + ".xml", example.markdown, ORVEL_OPT_NONE);
    add_markdown("example-" + number + "-sourcepos.xml", example.markdown, ORVEL_OPT_SOURCE_POS);
  }
  ASSERT_EQ(files_.size(), 2 * load_commonmark_examples().size());
  EXPECT_EQ(validate(), "");
}

// Ill-formed UTF-8, control bytes and U+FFFE/U+FFFF wherever the tree
// carries text: text, code, code blocks, info strings, HTML, destinations,
// titles.
TEST_F(XmlConsumer, BytesXmlCannotCarryAreReplaced) {
  const std::string bad[] = {
      "\xFF", "\xC0\x80", "\xE2x", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xEF\xBF\xBF", "\xEF\xBF\xBE",
      "\x01", "\x0B", "\x0C", "\x1F", std::string(1, '\0'), "\xE2\x82",
  };
  int count = 0;
  for (const std::string &b : bad) {
    std::string markdown = "# h" + b + "h\n\na" + b + "b `c" + b + "` <span" + b + "> [l" + b + "](/u" + b +
                           " \"t" + b + "\") <a:b" + b + ">\n\n```i" + b + "\nx" + b + "\n```\n\n<div" + b +
                           ">\n\n    in" + b + "dent\n\n[r]: /v" + b + "\n\n[r]\n";
    for (int options : {ORVEL_OPT_NONE, ORVEL_OPT_SOURCE_POS}) {
      add_markdown("bytes-" + std::to_string(count++) + ".xml", markdown, options);
    }
    // The same bytes in strings set through the node functions.
    orvel_node *doc = orvel_node_new(ORVEL_NODE_DOCUMENT);
    orvel_node *para = orvel_node_new(ORVEL_NODE_PARAGRAPH);
    orvel_node *custom = orvel_node_new(ORVEL_NODE_CUSTOM_INLINE);
    orvel_node_set_on_enter(custom, ("e" + b).c_str());
    orvel_node_set_on_exit(custom, (b + "x").c_str());
    orvel_node_append_child(para, custom);
    orvel_node_append_child(doc, para);
    add_tree("bytes-" + std::to_string(count++) + ".xml", doc, ORVEL_OPT_NONE);
    orvel_node_free(doc);
  }
  EXPECT_EQ(validate(), "");
}

// Every extension element and attribute, in parsed documents and in trees
// built through the node functions.
TEST_F(XmlConsumer, ExtensionNodesValidate) {
  int count = 0;
  for (int options : {ORVEL_OPT_NONE, ORVEL_OPT_SOURCE_POS}) {
    for (const std::string &markdown : gfm_documents()) {
      add_markdown("gfm-" + std::to_string(count++) + ".xml", markdown, ORVEL_OPT_GFM | options);
    }
    for (const gfm_example &example : load_gfm_examples()) {
      add_markdown("gfm-" + std::to_string(count++) + ".xml", example.markdown, example.options | options);
    }
  }
  for (orvel_node *(*build)() : {gfm_trees::every_extension, gfm_trees::wide_tables}) {
    for (int options : {ORVEL_OPT_NONE, ORVEL_OPT_SOURCE_POS}) {
      orvel_node *doc = build();
      add_tree("tree-" + std::to_string(count++) + ".xml", doc, options);
      orvel_node_free(doc);
    }
  }
  EXPECT_EQ(validate(), "");
}

// Control characters, ill-formed UTF-8, "]]>", "--" and markup-like text
// in every position, deep nesting, every extension.
TEST_F(XmlConsumer, GeneratedHostileDocumentsValidate) {
  int count = 0;
  for (const hostile_document &d : hostile_documents(40)) {
    for (int options : {ORVEL_OPT_NONE, ORVEL_OPT_SOURCE_POS}) {
      add_markdown("hostile-" + std::to_string(count++) + ".xml", d.markdown, d.options | options);
    }
  }
  EXPECT_EQ(validate(), "");
}

}  // namespace
