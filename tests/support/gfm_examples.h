// SPDX-License-Identifier: MIT
// Loads the extension examples (tests/data/gfm_examples.txt): name, option
// bits, Markdown and expected HTML. Header-only.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orvel.h"

// Reads a line-based text file into a vector of examples. A line "%% name | words" starts an
// example, the lines after it are its Markdown, "%% html" switches to the expected HTML and "%%
// end" stores the example. The pointer part tells where content lines go; while it is null, before
// the first marker and after an end, they are ignored.
struct gfm_example {
  std::string name;
  int options = 0;
  std::string markdown;
  std::string html;
};

namespace gfm_examples_detail {

inline int option_bits(const std::string &words) {
  static const struct {
    const char *word;
    int bits;
  } names[] = {{"tables", ORVEL_OPT_TABLES},       {"strikethrough", ORVEL_OPT_STRIKETHROUGH},
               {"tasklists", ORVEL_OPT_TASKLISTS}, {"autolinks", ORVEL_OPT_AUTOLINKS},
               {"footnotes", ORVEL_OPT_FOOTNOTES}, {"tagfilter", ORVEL_OPT_TAGFILTER},
               {"gfm", ORVEL_OPT_GFM},             {"unsafe", ORVEL_OPT_RAW_HTML}};
  std::istringstream in(words);
  std::string word;
  int bits = 0;
  while (in >> word) {
    // Bits are ORed together, so order and repeats do not matter; a word that is not in the table
    // adds nothing.
    for (const auto &n : names)
      if (word == n.word) bits |= n.bits;
  }
  return bits;
}

// "→" stands for a tab.
inline std::string with_tabs(std::string s) {
  const std::string arrow = "\xE2\x86\x92";
  for (size_t at; (at = s.find(arrow)) != std::string::npos;) s.replace(at, arrow.size(), "\t");
  return s;
}

}  // namespace gfm_examples_detail

inline std::vector<gfm_example> load_gfm_examples() {
  std::ifstream file(std::string(ORVEL_TEST_DATA_DIR) + "/gfm_examples.txt");
  std::vector<gfm_example> examples;
  std::string line;
  gfm_example current;
  std::string *part = nullptr;
  while (std::getline(file, line)) {
    if (line.rfind("%% ", 0) == 0) {
      std::string rest = line.substr(3);
      if (rest == "html") {
        part = &current.html;
      } else if (rest == "end") {
        current.markdown = gfm_examples_detail::with_tabs(current.markdown);
        current.html = gfm_examples_detail::with_tabs(current.html);
        examples.push_back(current);
        current = gfm_example();
        part = nullptr;
      } else {
        size_t bar = rest.find('|');
        // Without a bar, substr takes the whole rest as the name and the options are 0. For "pipes
        // | tables unsafe" the name becomes "pipes" once the trailing space is dropped, and the
        // bits of both words are set.
        current.name = rest.substr(0, bar);
        while (!current.name.empty() && current.name.back() == ' ') current.name.pop_back();
        current.options = bar == std::string::npos ? 0 : gfm_examples_detail::option_bits(rest.substr(bar + 1));
        part = &current.markdown;
      }
    } else if (part != nullptr) {
      *part += line + "\n";
    }
  }
  return examples;
}
