// SPDX-License-Identifier: MIT
// A program that defines, with its own meaning, names the library uses
// internally: linked with the static library it must still build and render
// correctly, since only the orvel_ functions of the API are global there.
#include <orvel.h>
#include <cstdio>
#include <cstring>

extern "C" {
unsigned char ascii_class_table[256] = {0xFF, 0xFF, 0xFF, 0xFF};
char shared_empty_byte = 'x';
int named_entity_table = 7;
int default_mem_allocator = 1;
int handle_line(int line) { return line + 1; }
}

namespace orvel {
unsigned char ascii_class_table[256] = {0xFF, 0xFF, 0xFF, 0xFF};
char shared_empty_byte = 'x';
int named_entity_table = 7;
}

int main() {
  const char *md = "# Title\n\n1. item\n";
  char *html = orvel_markdown_to_html(md, std::strlen(md), ORVEL_OPT_NONE);
  const char *expected = "<h1>Title</h1>\n<ol>\n<li>item</li>\n</ol>\n";
  bool ok = std::strcmp(html, expected) == 0 && handle_line(1) == 2 && shared_empty_byte == 'x';
  orvel_get_default_mem_allocator()->release(html);
  std::puts(ok ? "ok" : "mismatch");
  return ok ? 0 : 1;
}
