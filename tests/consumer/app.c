// SPDX-License-Identifier: MIT
/* A program outside the tree, built against the installed library. */
#include <orvel.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  const char *md = "# Hi\n";
  char *html = orvel_markdown_to_html(md, strlen(md), ORVEL_OPT_NONE);
  int ok = strcmp(html, "<h1>Hi</h1>\n") == 0 && orvel_version() == 0x001E02;
  orvel_get_default_mem_allocator()->release(html);
  puts(ok ? "ok" : "mismatch");
  return ok ? 0 : 1;
}
