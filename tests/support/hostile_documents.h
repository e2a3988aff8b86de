// SPDX-License-Identifier: MIT
// Hostile Markdown documents for the writers' consumer checks (pdflatex,
// groff, xmllint): every character that TeX, groff or XML reads specially,
// control characters, ill-formed UTF-8 and very long words, each put in
// every place a document can hold text; containers and inline markup
// nested far past TeX's limits; and seeded random mixes of both with the
// random documents of markdown_generator. Each document comes with the
// option bits and the wrap width to render it with. The same seed gives
// the same documents everywhere. Header-only.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "orvel.h"
#include "support/markdown_generator.h"

struct hostile_document {
  std::string name;
  std::string markdown;
  int options;
  int width;
};

namespace hostile_detail {

// Text that a consumer reads specially, as it stands in the Markdown.
inline const std::vector<std::string> &payloads() {
  static const std::vector<std::string> list = {
      // control characters, raw and as references
      std::string(1, '\0') + "nul", "del\x7f" "del", "vt\x0bvt", "ff\x0c" "ff", "bel\x07 bs\x08 esc\x1b us\x1f",
      "\x01soh", "end\x0c", "&#127;&#1;&#11;&#12;&#27;", "&#0;&#xD800;&#x110000;",
      "lf&#10;&#10;lf&NewLine;&#13;.so x&#10;'so x",
      // TeX
      "\\end{verbatim}", "\\end {verbatim}", "\\end{document}", "\\end\t{itemize}", "\\input{/etc/passwd}",
      "\\include{x}", "\\write18{touch /tmp/orvel-pwned}", "\\immediate\\openout", "\\csname relax\\endcsname",
      "\\catcode`\\%=11", "\\makeatletter\\@", "\\def\\x{}", "\\\\par", "\\\\\\\\", "100% #1 $x$ a_b ^^M ^^? ^^5c",
      "~nbsp~", "^caret^", "{{{unbalanced", "}}}unbalanced", "{{}", "&amp; & && \\&", "--- -- -",
      // groff
      ".so /etc/passwd", "'so /etc/passwd", ".TH X", ".\\\" comment", "\\fB\\fIbold\\fR", "\\(em\\[em]\\*[x]",
      "\\n[.x]\\w'x'", "\\X'ps: exec'", "\\!.so x", "\\c\\e\\&\\%", "..", "''", ". dot", "' quote",
      // XML
      "]]>", "<![CDATA[x]]>", "-->", "<!-- -- -->", "&lt;&gt;&quot;&apos;", "\xEF\xBF\xBE\xEF\xBF\xBF",
      "&#xFFFE;&#xFFFF;", "<?xml x?>",
      // ill-formed and unusual UTF-8
      "\xFF\xFE", "\xC3 lone", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x80", "\xEF\xBB\xBF" "bom",
      "\xC2\xA0\xE2\x80\x93\xE2\x80\x94\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA6",
      "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\x8D\xE2\x80\xAE", "\xE4\xB8\xAD\xE6\x96\x87 \xD7\xA2\xD7\x91 \xF0\x9F\x98\x80",
      "e\xCC\x81\xCC\x81\xCC\x81",
      // very long words and URLs
      std::string(600, 'w'), "http://example.com/" + std::string(400, 'u') + "?q=" + std::string(200, '%'),
      std::string(300, '\\'), std::string(200, '.') + std::string(200, '\''),
  };
  return list;
}

// P placed in every position a document can hold text.
inline std::string every_position(const std::string &p) {
  return "# " + p + " heading " + p + "[^f]\n\n" + p + "\nsetext\n===\n\n" +
         p + "\\\nafter hard break " + p + "  \nafter spaces\n" +
         "*" + p + "* **" + p + "** ***" + p + "*** `" + p + "` `` " + p + " `` ~~" + p + "~~\n" +
         "[" + p + "](/u \"" + p + "\") [t](<http://x/" + p + ">) <http://x/" + p + "> ![" + p + "](" + p + ")\n" +
         "[^f] <span title=\"" + p + "\">" + p + "</span> www.x.com/" + p + " <" + p + "@x.org>\n\n" +
         "> " + p + "\n> - " + p + "\n>   1. [ ] " + p + "\n>      - [x] " + p + "\n\n" +
         "```" + p + "\n" + p + "\n```\n\n    " + p + "\n\n" +
         "| " + p + " | `" + p + "` |\n|---|:-:|\n| " + p + "[^f] | *" + p + "* |\n\n" +
         "[^f]: " + p + "\n\n[r]: /" + p + " '" + p + "'\n\n[r] [" + p + "][r]\n\n" +
         "<div>\n" + p + "\n</div>\n\n" + p + "\n";
}

inline std::string repeated(const std::string &unit, int count) {
  std::string out;
  for (int i = 0; i < count; i++) out += unit;
  return out;
}

// Nesting far past what TeX and groff handle, of every kind, and the
// extension blocks in odd shapes.
inline std::vector<std::pair<std::string, std::string>> shapes() {
  const int depth = 300;
  std::string lines_in_lists;
  for (int i = 0; i < 40; i++) lines_in_lists += std::string(static_cast<size_t>(2 * i), ' ') + "- l" + std::to_string(i) + "\n";
  std::string quotes_with_blocks;
  for (int i = 1; i <= 30; i++) {
    std::string prefix = repeated("> ", i);
    quotes_with_blocks += prefix + "# h" + std::to_string(i) + "\n" + prefix + "```\n" + prefix + "c\\end{verbatim}\n" +
                          prefix + "```\n" + prefix + "- i\n" + prefix + "\n";
  }
  return {
      {"quotes", repeated(">", depth) + " q\n" + repeated(">", depth) + " r\n"},
      {"bullet lists", repeated("- ", depth) + "b\n"},
      {"ordered lists", repeated("1. ", depth) + "o\n"},
      {"mixed containers", repeated("> - 1. ", depth / 3) + "m\n\n" + repeated("* > ", depth / 2) + "n\n"},
      {"indented lists", lines_in_lists + "\n" + lines_in_lists},
      {"blocks in quotes", quotes_with_blocks},
      {"emphasis", repeated("*", depth) + "e" + repeated("*", depth) + "\n"},
      {"strong and emphasis", repeated("**_", depth / 3) + "s" + repeated("_**", depth / 3) + "\n"},
      {"links in images", repeated("![", depth) + "i" + repeated("](/p)", depth) + "\n"},
      {"link around emphasis", "[" + repeated("*_", depth / 2) + "l" + repeated("_*", depth / 2) + "](/u)\n"},
      {"strikethrough", repeated("~~a ", depth) + "x" + repeated(" b~~", depth) + "\n"},
      {"lists of tables", repeated("- ", 12) + "| a | b |\n" + std::string(24, ' ') + "|---|---|\n" +
                              std::string(24, ' ') + "| " + repeated("*", 60) + "c" + repeated("*", 60) + " | d |\n"},
      {"footnotes in depth", repeated("> ", 20) + "x[^d]\n\n[^d]: " + repeated("- ", 20) + repeated("*", 80) + "n" +
                                 repeated("*", 80) + "\n"},
      {"odd tables", "| a | b | c |\n|:-|-:|:-:|\n| 1 |\n| 1 | 2 | 3 | 4 | 5 |\n|  |  |  |\n| \\| | `\\|` | [^n] |\n\n"
                     "# heading[^n]\n\n| x[^n] |\n|---|\n\n[^n]: | t |\n    |---|\n    | u |\n\n"
                     "- [ ] task[^m]\n\n[^m]: > ```\n    > code\n    > ```\n"},
      {"brackets", repeated("[", depth) + "b" + repeated("]", depth) + "(/u)\n" + repeated("{", depth) + "\n"},
  };
}

}  // namespace hostile_detail

// The documents: each payload in every position under a few option sets,
// the shapes, and random_count seeded mixes.
inline std::vector<hostile_document> hostile_documents(int random_count, uint64_t seed = 1) {
  using namespace hostile_detail;
  const int gfm_unsafe = ORVEL_OPT_GFM | ORVEL_OPT_RAW_HTML;
  struct variant {
    int options;
    int width;
  };
  const variant variants[] = {
      {ORVEL_OPT_GFM, 0},
      {gfm_unsafe | ORVEL_OPT_CHECK_UTF8 | ORVEL_OPT_SMART_PUNCT, 20},
      {ORVEL_OPT_HARD_BREAKS, 0},
  };
  std::vector<hostile_document> documents;
  const std::vector<std::string> &list = payloads();
  for (size_t i = 0; i < list.size(); i++) {
    const variant &v = variants[i % 3];
    documents.push_back({"payload " + std::to_string(i), every_position(list[i]), v.options, v.width});
  }
  for (const auto &[name, markdown] : shapes()) {
    documents.push_back({"shape " + name, markdown, ORVEL_OPT_GFM, 0});
    documents.push_back({"shape " + name + " unsafe", markdown, gfm_unsafe | ORVEL_OPT_NO_BREAKS, 12});
  }
  markdown_generator random(seed);
  for (int n = 0; n < random_count; n++) {
    std::string markdown = random.document(static_cast<int>(random.below(20)) + 5);
    // Payloads dropped in at random places, some in deep containers.
    int drops = static_cast<int>(random.below(6)) + 1;
    for (int d = 0; d < drops; d++) {
      size_t at = random.below(static_cast<uint32_t>(markdown.size() + 1));
      std::string piece = list[random.below(static_cast<uint32_t>(list.size()))];
      if (random.chance(20)) piece = "\n" + repeated(random.chance(50) ? "> " : "- ", static_cast<int>(random.below(12))) + piece;
      markdown.insert(at, piece);
    }
    const variant &v = variants[random.below(3)];
    documents.push_back({"random " + std::to_string(n), markdown, v.options | (random.chance(50) ? ORVEL_OPT_GFM : 0),
                         random.chance(30) ? static_cast<int>(random.below(30)) + 1 : v.width});
  }
  return documents;
}
