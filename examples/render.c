// SPDX-License-Identifier: MIT
/* Parse Markdown fed in pieces, then render the one tree in two formats.
 * Usage: render [file]   (standard input when no file is given) */
#include <orvel.h>
#include <stdio.h>

int main(int argc, char **argv) {
  FILE *in = argc > 1 ? fopen(argv[1], "rb") : stdin;
  if (in == NULL) {
    perror(argv[1]);
    return 1;
  }
  /* The parser accepts pieces cut anywhere, even inside a line. */
  orvel_parser *parser = orvel_parser_new(ORVEL_OPT_SMART_PUNCT);
  char piece[4096];
  size_t n;
  while ((n = fread(piece, 1, sizeof piece, in)) > 0) orvel_parser_feed(parser, piece, n);
  if (in != stdin) fclose(in);
  orvel_node *document = orvel_parser_finish(parser); /* now ours */
  orvel_parser_free(parser);

  /* Writers return text we own, from the tree's allocator (the default). */
  orvel_mem_allocator *mem = orvel_get_default_mem_allocator();
  char *html = orvel_render_html(document, ORVEL_OPT_NONE);
  char *man = orvel_render_man(document, ORVEL_OPT_NONE, 72);
  printf("%s---\n%s", html, man);
  mem->release(html);
  mem->release(man);
  orvel_node_free(document);
  return 0;
}
