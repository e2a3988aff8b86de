// SPDX-License-Identifier: MIT
// groff must accept the man writer's output for every conformance example,
// for inputs that once let text reach groff as requests and for generated
// hostile documents, without a single warning. Skipped where groff is not
// installed (Debian: groff-base).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orvel.h"
#include "support/examples.h"
#include "support/external_tool.h"
#include "support/gfm_documents.h"
#include "support/gfm_examples.h"
#include "support/gfm_trees.h"
#include "support/hostile_documents.h"
#include "support/render.h"
#include "support/text_words.h"

namespace {

struct man_case {
  std::string name;
  std::string markdown;
  int options;
  int width;
  orvel_node *(*tree)() = nullptr;  // rendered instead of the markdown when set
};

std::string render_man(const std::string &markdown, int options = 0, int width = 0) {
  return render_markdown(markdown, orvel_render_man, options, width);
}

// Paginated (cR=0): with continuous rendering, tbl in the second and later
// pages of one run warns that a table "will not fit on one page" whatever
// the table, which would send every file to be checked alone.
const char *groff_command = "groff -t -Kutf8 -man -rcR=0 -ww -Wbreak -z -Tutf8";

std::string render_case(const man_case &c) {
  if (!c.tree) return render_man(c.markdown, c.options, c.width);
  orvel_node *root = c.tree();
  char *text = orvel_render_man(root, c.options, c.width);
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  orvel_node_free(root);
  return result;
}

// A page: the header, then the writer's output; the line that asks for
// tbl must stay the first line.
std::string man_page(const std::string &body) {
  const std::string tbl_line = "'\\\" t\n";
  if (body.compare(0, tbl_line.size(), tbl_line) == 0) return tbl_line + ".TH T 1\n" + body.substr(tbl_line.size());
  return ".TH T 1\n" + body;
}

// Runs groff over the files; returns its complaints, keyed by the file
// named in each.
std::map<std::string, std::string> groff_complaints(const scratch_directory &dir, const std::vector<std::string> &files,
                                                    std::string *unattributed) {
  std::string command = std::string(groff_command);
  for (const std::string &file : files) command += " '" + dir.file(file) + "'";
  std::string output;
  run_captured(command, &output);
  std::map<std::string, std::string> complaints;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    bool attributed = false;
    for (const std::string &file : files) {
      if (line.find(dir.file(file) + ":") != std::string::npos) {
        complaints[file] += line + "\n";
        attributed = true;
        break;
      }
    }
    if (!attributed) *unattributed += line + "\n";
  }
  return complaints;
}

// Writes each case after a page header, runs groff on all at once, and
// confirms every complaint by running groff on that file alone (so that
// state carried over from another file is not blamed on it).
void expect_groff_accepts(const std::vector<man_case> &cases) {
  if (!external_tool_available("groff")) GTEST_SKIP() << "groff is not installed";
  scratch_directory dir;
  ASSERT_TRUE(dir.ok());
  std::vector<std::string> files;
  std::map<std::string, const man_case *> by_file;
  for (const man_case &c : cases) {
    std::string file = c.name + ".man";
    write_whole_file(dir.file(file), man_page(render_case(c)));
    files.push_back(file);
    by_file[file] = &c;
  }
  std::string unattributed;
  std::map<std::string, std::string> complaints = groff_complaints(dir, files, &unattributed);
  // A complaint that names no file (some name only the page) sends every
  // file to be checked alone.
  if (!unattributed.empty()) {
    for (const std::string &file : files) complaints[file];
  }
  for (const auto &[file, text] : complaints) {
    std::string alone;
    std::map<std::string, std::string> confirmed = groff_complaints(dir, {file}, &alone);
    const man_case &c = *by_file[file];
    EXPECT_TRUE(confirmed.empty() && alone.empty())
        << c.name << " (options " << c.options << ", width " << c.width << ")\n"
        << confirmed[file] << alone << "--- input:\n"
        << c.markdown << "--- output:\n"
        << read_whole_file(dir.file(file));
  }
}

TEST(ManGroffConsumer, EveryExampleWithAndWithoutWrapping) {
  std::vector<man_case> cases;
  for (const commonmark_example &example : load_commonmark_examples()) {
    for (int width : {0, 20}) {
      cases.push_back({"example" + std::to_string(example.number) + "-w" + std::to_string(width), example.markdown,
                       0, width});
    }
  }
  ASSERT_GT(cases.size(), 1000u);
  expect_groff_accepts(cases);
}

// Inputs whose text would reach groff as requests (groff complains about
// the missing file and the undefined macro), break lines oddly or carry
// characters groff rejects.
TEST(ManGroffConsumer, TextNeverBecomesARequest) {
  const std::string requests = ".so /nonexistent/orvel\n'xyzzy 3\n.\n'\n";
  expect_groff_accepts({
      {"code-lines", "```\nfirst\n" + requests + "```\n", 0, 0},
      {"code-span-wrapped", "aa `b .so /nonexistent/orvel 'xyzzy x`\n", 0, 4},
      {"wrapped-words", "word .so /nonexistent/orvel and 'xyzzy 3 and .\n", 0, 6},
      {"wrapped-soft-break", "word\n.so /nonexistent/orvel\n", 0, 3},
      {"wrapped-link", "[a .so](x) .so (y 'z)\n", 0, 1},
      {"hard-breaks-option", "a\n.so x\n'xyzzy\n", ORVEL_OPT_HARD_BREAKS, 0},
      {"no-breaks-option", "a\n.so x\n", ORVEL_OPT_NO_BREAKS, 0},
      {"line-break-after-text", "foo\\\nbar  \nbaz\n\n- a\\\n  b\n", 0, 0},
      {"line-break-first", "\\\nfoo\n", 0, 0},
      {"control-characters", "a\x01 b\x08 c\x0b d\x0c e\x1b f\x7f g\n\n    \x01\x0b\x1f\x7f\n\n`\x02`\n", 0, 0},
      {"control-characters-wrapped", "a\x01 b\x08 c\x0b d\x0c e\x1b f\x7f g\n", 0, 2},
  });
}

// Every extension node, in parsed documents and in trees built through
// the node functions, tables too wide for the line included.
TEST(ManGroffConsumer, ExtensionNodes) {
  std::vector<man_case> cases;
  for (int width : {0, 20}) {
    std::string suffix = "-w" + std::to_string(width);
    cases.push_back({"every-extension" + suffix, "", 0, width, gfm_trees::every_extension});
    cases.push_back({"wide-tables" + suffix, "", 0, width, gfm_trees::wide_tables});
    int count = 0;
    for (const std::string &markdown : gfm_documents()) {
      cases.push_back({"gfm" + std::to_string(count++) + suffix, markdown, ORVEL_OPT_GFM, width});
    }
    for (const gfm_example &example : load_gfm_examples()) {
      cases.push_back({"gfm" + std::to_string(count++) + suffix, example.markdown, example.options, width});
    }
  }
  expect_groff_accepts(cases);
}

// Documents built to break groff: leading dots and apostrophes, groff's
// escapes and requests, control characters and ill-formed UTF-8 in every
// position, nesting past any indentation, every extension, raw HTML on
// and off.
TEST(ManGroffConsumer, GeneratedHostileDocuments) {
  std::vector<man_case> cases;
  for (const hostile_document &d : hostile_documents(40)) {
    std::string name = d.name;
    for (char &c : name) c = c == ' ' ? '-' : c;
    cases.push_back({"hostile-" + name, d.markdown, d.options, d.width});
  }
  expect_groff_accepts(cases);
}

// No text is lost: groff's rendering of each page holds every word of the
// document's text, however deep the document nests and whatever groff
// would read specially in it. All pages go through one run, each starting
// with a marker line that tells where its text begins.
TEST(ManGroffConsumer, GeneratedHostileDocumentsKeepTheirText) {
  if (!external_tool_available("groff")) GTEST_SKIP() << "groff is not installed";
  scratch_directory dir;
  ASSERT_TRUE(dir.ok());
  const std::vector<hostile_document> documents = hostile_documents(40);
  std::vector<std::string> texts;
  std::string files;
  for (size_t i = 0; i < documents.size(); i++) {
    const hostile_document &d = documents[i];
    orvel_node *doc = orvel_parse_document(d.markdown.data(), d.markdown.size(), d.options);
    texts.push_back(tree_text(doc, true));
    char *man = orvel_render_man(doc, d.options, d.width);
    std::string page = man_page(man);
    orvel_get_default_mem_allocator()->release(man);
    orvel_node_free(doc);
    page.insert(page.find(".TH T 1\n") + 8, ".PP\nORVELPAGE" + std::to_string(i) + "\n");
    std::string file = "page" + std::to_string(i) + ".man";
    write_whole_file(dir.file(file), page);
    files += " " + file;
  }
  std::string output;
  run_captured("cd '" + dir.path() + "' && groff -t -Kutf8 -man -rcR=0 -rHY=0 -Tutf8 -P-cbou" + files + " 2>/dev/null",
               &output);
  std::vector<std::string> shown(documents.size());
  size_t page = 0;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    size_t marker = line.find("ORVELPAGE");
    if (marker != std::string::npos) page = std::stoul(line.substr(marker + 9));
    if (page < shown.size()) shown[page] += line + "\n";
  }
  for (size_t i = 0; i < documents.size(); i++) {
    EXPECT_EQ(missing_words(texts[i], shown[i]), "") << documents[i].name << "\n" << shown[i];
  }
}

}  // namespace

namespace {

// The check itself must see a warning when groff gives one.
TEST(ManGroffConsumer, HarnessSeesWarnings) {
  if (!external_tool_available("groff")) GTEST_SKIP() << "groff is not installed";
  scratch_directory dir;
  ASSERT_TRUE(dir.ok());
  write_whole_file(dir.file("bad.man"), ".TH T 1\n.PP\na\x0b" "b\n");
  std::string unattributed;
  EXPECT_EQ(groff_complaints(dir, {"bad.man"}, &unattributed).count("bad.man"), 1u);
}

}  // namespace
