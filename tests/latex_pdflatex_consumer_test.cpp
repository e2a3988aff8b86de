// SPDX-License-Identifier: MIT
// pdflatex must compile the LaTeX writer's output for every conformance
// example, for inputs that once stopped compilation and for generated
// hostile documents, reading no file but its own and TeX's. Skipped where
// pdflatex is not installed (Debian: texlive-latex-base, lmodern).
#include <gtest/gtest.h>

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

struct latex_case {
  std::string name;
  std::string markdown;
  int options;
  int width;
  orvel_node *(*tree)() = nullptr;  // rendered instead of the markdown when set
};

std::string render_latex(const std::string &markdown, int options = 0, int width = 0) {
  return render_markdown(markdown, orvel_render_latex, options, width);
}

// The writer emits a body; a document supplies the preamble. Images are
// stubbed (there are no image files), and characters the fonts lack are
// set as a marker: which characters a document can print is the
// document's choice of fonts, not the writer's.
const char *preamble =
    "\\documentclass{article}\n"
    "\\usepackage[T1]{fontenc}\n"
    "\\usepackage{lmodern}\n"
    "\\usepackage{textcomp}\n"
    "\\usepackage{graphicx}\n"
    "\\usepackage{hyperref}\n"
    "\\renewcommand{\\includegraphics}[2][]{\\fbox{image}}\n"
    "\\makeatletter\n"
    "\\def\\UTFviii@undefined@err#1{\\fbox{?}}\n"
    "\\makeatother\n"
    "\\begin{document}\n";

// Where TeX keeps its own files, which a document may read.
const char *const tex_directories[] = {"/usr/share/texlive/", "/usr/share/texmf/", "/var/lib/texmf/", "/etc/texmf/"};

// The first file the run recorded in its .fls that is neither TeX's nor
// one of the document's own (name.tex, name.aux, ...); "" when none.
std::string foreign_file(const std::string &recorder, const std::string &directory, const std::string &name) {
  std::istringstream lines(recorder);
  std::string line;
  while (std::getline(lines, line)) {
    std::string path;
    if (line.rfind("INPUT ", 0) == 0) path = line.substr(6);
    else if (line.rfind("OUTPUT ", 0) == 0) path = line.substr(7);
    else continue;
    bool known = false;
    for (const char *tex : tex_directories) known = known || path.rfind(tex, 0) == 0;
    for (const std::string &own : {name + ".", "./" + name + ".", directory + "/" + name + "."}) {
      known = known || (path.rfind(own, 0) == 0 && path.find('/', own.size()) == std::string::npos);
    }
    if (!known) return path;
  }
  return "";
}

class pdflatex_runner {
 public:
  explicit pdflatex_runner(const scratch_directory &dir) : dir_(dir) {}

  // Compiles the bodies as one document; on failure *log holds the error.
  bool compiles(const std::vector<const std::string *> &bodies, std::string *log) {
    std::string document = preamble;
    for (const std::string *body : bodies) document += *body + "\n\\par\n";
    document += "\\end{document}\n";
    std::string name = "doc" + std::to_string(runs_++);
    write_whole_file(dir_.file(name + ".tex"), document);
    std::string output;
    int status = run_captured("cd '" + dir_.path() +
                                  "' && pdflatex -recorder -halt-on-error -interaction=nonstopmode -no-shell-escape '" +
                                  name + ".tex'",
                              &output);
    if (status == 0) {
      std::string file = foreign_file(read_whole_file(dir_.file(name + ".fls")), dir_.path(), name);
      if (file.empty()) return true;
      if (log) *log = "the document reads or writes " + file;
      return false;
    }
    size_t error = output.find("\n!");
    if (log) *log = error == std::string::npos ? output : output.substr(error + 1, 600);
    return false;
  }

 private:
  const scratch_directory &dir_;
  int runs_ = 0;
};

// Compiles all cases in one run; when that fails, halves the batch until
// every failing case stands alone, and reports each.
void expect_pdflatex_compiles(const std::vector<latex_case> &cases) {
  if (!external_tool_available("pdflatex")) GTEST_SKIP() << "pdflatex is not installed";
  scratch_directory dir;
  ASSERT_TRUE(dir.ok());
  pdflatex_runner runner(dir);
  std::vector<std::string> bodies;
  for (const latex_case &c : cases) {
    if (!c.tree) {
      bodies.push_back(render_latex(c.markdown, c.options, c.width));
      continue;
    }
    orvel_node *root = c.tree();
    char *text = orvel_render_latex(root, c.options, c.width);
    bodies.push_back(text);
    orvel_get_default_mem_allocator()->release(text);
    orvel_node_free(root);
  }

  std::vector<std::pair<size_t, size_t>> pending = {{0, cases.size()}};
  while (!pending.empty()) {
    auto [begin, end] = pending.back();
    pending.pop_back();
    std::vector<const std::string *> batch;
    for (size_t i = begin; i < end; i++) batch.push_back(&bodies[i]);
    std::string log;
    if (runner.compiles(batch, &log)) continue;
    if (end - begin == 1) {
      const latex_case &c = cases[begin];
      ADD_FAILURE() << c.name << " (options " << c.options << ", width " << c.width << ")\n"
                    << log << "\n--- input:\n"
                    << c.markdown << "--- output:\n"
                    << bodies[begin];
      continue;
    }
    size_t middle = begin + (end - begin) / 2;
    pending.push_back({middle, end});
    pending.push_back({begin, middle});
  }
}

TEST(LatexPdflatexConsumer, HarnessReportsAFailingDocument) {
  if (!external_tool_available("pdflatex")) GTEST_SKIP() << "pdflatex is not installed";
  scratch_directory dir;
  ASSERT_TRUE(dir.ok());
  pdflatex_runner runner(dir);
  std::string good = "fine", bad = "\\begin{verbatim}\n\\end{verbatim}\n\\end{verbatim}";
  EXPECT_TRUE(runner.compiles({&good}, nullptr));
  EXPECT_FALSE(runner.compiles({&good, &bad}, nullptr));
  // A document that compiles but reads a file of its own choosing fails.
  std::string reads = "\\IfFileExists{/etc/passwd}{}{}", log;
  EXPECT_FALSE(runner.compiles({&good, &reads}, &log));
  EXPECT_NE(log.find("/etc/passwd"), std::string::npos) << log;
}

TEST(LatexPdflatexConsumer, EveryExampleWithAndWithoutWrapping) {
  std::vector<latex_case> cases;
  for (const commonmark_example &example : load_commonmark_examples()) {
    for (int width : {0, 20}) {
      cases.push_back({"example " + std::to_string(example.number) + " width " + std::to_string(width),
                       example.markdown, 0, width});
    }
  }
  ASSERT_GT(cases.size(), 1000u);
  expect_pdflatex_compiles(cases);
}

// Inputs that once stopped compilation or escaped their environment.
TEST(LatexPdflatexConsumer, InputsThatOnceBrokeTheDocument) {
  const std::string urls = "<http://x/a\"b'c<d>e^f|g{h}i[j]k\\l~m$n_o#p%q&r--s\xe2\x80\xa6t\xc2\xa0u>";
  expect_pdflatex_compiles({
      {"thematic break", "a\n\n***\n\nb\n", 0, 0},
      {"verbatim end in code", "```\nx\n\\end{verbatim}\n\\section{escaped}\n```\n", 0, 0},
      {"verbatim end mid-line", "    a \\end{verbatim} b\n    |!+=@;:,./?-_#$&^~`'\"<>()[]0123456789\n\n    \n", 0,
       0},
      {"verbatim end in item", "- ```\n  \\end{verbatim}\n\n  ```\n", 0, 0},
      {"url autolink", urls + "\n", 0, 0},
      {"url href", "[t](" + urls + ") [t](" + urls + " \"title\")\n", 0, 0},
      {"url mailto", "<mailto:a'b|c@x.org>\n", 0, 0},
      {"url anchor", "[t](#a\"b'c<d>e^f|g{h}i[j]k\\\\l~m$n_o#p%25q&r--s)\n", 0, 0},
      {"url image", "![d](" + urls + ")\n", 0, 0},
      {"line break first in paragraph", "\\\nfoo\n\n\\\n\\\nbar\n", 0, 0},
      {"line break first in item", "- \\\n  foo\n- *\\\n  bar*\n1. [\\\nx](http://y)\n", 0, 0},
      {"line break first in heading", "\\\nx\n===\n\n####### \\\n\\\ny\n---\n", 0, 0},
      {"line break by option", "- a\n  b\n", ORVEL_OPT_HARD_BREAKS, 0},
      {"run-in headings in items",
       "- #### a\n- ##### b\n\n1. #### c\n\n   text\n2. x\n\n   ##### d\n- #### e\n  - ##### f\n", 0, 0},
      {"run-in headings in quotes", "> #### a\n\n> b\n>\n> ##### c\n\n> > #### d\n> > <!-- -->\n", 0, 0},
      {"run-in heading before blocks", "> #### a\n> ***\n> ```\n> x\n> ```\n> - y\n", 0, 0},
      {"deep enumerate", "1. a\n   2. b\n      3. c\n         4. d\n", 0, 0},
      {"control characters", "a\x7f b&#127; \x01\x1c\x1e\x1f\n\n# h\x0c\n\na\x0c\\\nb\n\n    c\x7f\x0c\n", 0, 0},
      {"end spelled otherwise", "```\n\\end {verbatim}\n\\input{/etc/passwd}\n```\n", 0, 0},
      {"run-in heading before a url", "#### 50%\n<http://x>\n\n##### 5%\n[a](http://y)\n", 0, 0},
      {"deep lists", "- a\n  - b\n    - c\n      - d\n        - e\n          1. f\n             2. g\n", 0, 0},
      {"deep lists and quotes", "> - > 1. > - > 1. > - > x\n", 0, 0},
      {"deep ordered lists", "1. 2. 3. 4. 5. 6. 7. x\n", 0, 0},
      {"254 nested emphases", std::string(254, '*') + "x" + std::string(254, '*') + "\n", 0, 0},
      {"unsafe targets", "[a](run:/usr/bin/xcalc) ![b](/etc/x.png) [c](file:///etc/passwd)\n", 0, 0},
  });
}

// Every extension node, in parsed documents and in trees built through
// the node functions, wide and deeply nested tables included.
TEST(LatexPdflatexConsumer, ExtensionNodes) {
  std::vector<latex_case> cases;
  for (int width : {0, 20}) {
    cases.push_back({"every extension", "", 0, width, gfm_trees::every_extension});
    cases.push_back({"wide tables", "", 0, width, gfm_trees::wide_tables});
    int count = 0;
    for (const std::string &markdown : gfm_documents()) {
      cases.push_back({"document " + std::to_string(count++), markdown, ORVEL_OPT_GFM, width});
    }
    for (const gfm_example &example : load_gfm_examples()) {
      cases.push_back({"example " + example.name, example.markdown, example.options, width});
    }
  }
  expect_pdflatex_compiles(cases);
}

// Documents built to break TeX: its special characters, control
// characters and ill-formed UTF-8 in every position, "\end" in every
// spelling, nesting past TeX's limits, every extension, raw HTML on and off.
TEST(LatexPdflatexConsumer, GeneratedHostileDocuments) {
  std::vector<latex_case> cases;
  for (const hostile_document &d : hostile_documents(40)) cases.push_back({d.name, d.markdown, d.options, d.width});
  expect_pdflatex_compiles(cases);
}

// What TeX sets as text, near enough for finding words: control words and
// braces dropped (words either side may join, as "\texttt{a}b" sets "ab"),
// escaped characters kept, comments ("%" to the end of the line) dropped,
// verbatim and \verb text kept as it stands.
std::string latex_text(const std::string &latex) {
  std::string text;
  size_t i = 0;
  const std::string verbatim_begin = "\\begin{verbatim}", verbatim_end = "\\end{verbatim}";
  while (i < latex.size()) {
    char c = latex[i];
    if (latex.compare(i, verbatim_begin.size(), verbatim_begin) == 0) {
      size_t end = latex.find(verbatim_end, i);
      if (end == std::string::npos) end = latex.size();
      text += "\n" + latex.substr(i + verbatim_begin.size(), end - i - verbatim_begin.size()) + "\n";
      i = end + verbatim_end.size();
    } else if (c == '\\' && i + 1 < latex.size() && isalpha(static_cast<unsigned char>(latex[i + 1]))) {
      size_t end = i + 1;
      while (end < latex.size() && isalpha(static_cast<unsigned char>(latex[end]))) end++;
      if (latex.compare(i, end - i, "\\verb") == 0 && end < latex.size()) {
        size_t close = latex.find(latex[end], end + 1);
        if (close == std::string::npos) close = latex.size();
        text += latex.substr(end + 1, close - end - 1);  // pieces of one line follow each other
        end = close + 1;
      }
      i = end;
    } else if (c == '\\') {
      if (i + 1 < latex.size()) text += latex[i + 1];
      i += 2;
    } else if (c == '%') {
      while (i < latex.size() && latex[i] != '\n') i++;
    } else {
      if (c != '{' && c != '}') text += c;
      i++;
    }
  }
  return text;
}

TEST(LatexPdflatexConsumer, HarnessFindsLostText) {
  EXPECT_EQ(missing_words("a lost b", latex_text("\\emph{a} % lost\nb")), "lost (0 of 1) ");
  EXPECT_EQ(missing_words("ab lost", latex_text("\\verb|a|\\verb+b%+ lo{}st")), "");
}

// No text is lost, however deep the document nests and whatever TeX would
// read specially in it (a word lost to a "%" comment shows too).
TEST(LatexPdflatexConsumer, GeneratedHostileDocumentsKeepTheirText) {
  for (const hostile_document &d : hostile_documents(40)) {
    orvel_node *doc = orvel_parse_document(d.markdown.data(), d.markdown.size(), d.options);
    char *latex = orvel_render_latex(doc, d.options, d.width);
    EXPECT_EQ(missing_words(tree_text(doc, false), latex_text(latex)), "") << d.name << "\n" << latex;
    orvel_get_default_mem_allocator()->release(latex);
    orvel_node_free(doc);
  }
}

}  // namespace
