// SPDX-License-Identifier: MIT
// Walk a document with the C++ interface and edit it: print an outline of
// the headings, number them, drop raw HTML, and render the result as
// CommonMark. Usage: outline [file]   (standard input when no file is given)
#include <orvel.hpp>

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
  FILE *in = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  orvel::document doc = orvel::document::parse_file(in);
  if (in != stdin) std::fclose(in);

  int number = 0;
  for (auto [event, node] : doc.walk()) {
    if (event == orvel::event_type::enter && node.type() == orvel::node_type::heading) {
      // Headings are containers: edit inside them, never remove the one
      // just entered (see the walker rules in orvel.h).
      std::string prefix = std::to_string(++number) + ". ";
      orvel::node first = node.first_child();
      if (first.type() == orvel::node_type::text) {
        first.set_literal(prefix + std::string(first.literal()));
        std::printf("%*s%s\n", 2 * (node.heading_level() - 1), "", first.literal().data());
      }
    } else if (node.type() == orvel::node_type::html_block || node.type() == orvel::node_type::html_inline) {
      node.free();  // a leaf, just entered: the walker has moved on already
    }
  }
  std::printf("---\n%s", doc.render_commonmark(orvel::option::none, 72).c_str());
  return 0;
}
