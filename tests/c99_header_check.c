// SPDX-License-Identifier: MIT
/* Compiled as C99 with -pedantic -Werror: the public header is plain C. */
#include "orvel.h"

#include <string.h>

int main(void) {
  orvel_node *doc = orvel_node_new(ORVEL_NODE_DOCUMENT);
  orvel_node *para = orvel_node_new(ORVEL_NODE_PARAGRAPH);
  orvel_node *text = orvel_node_new(ORVEL_NODE_TEXT);
  int ok = 1;
  ok &= orvel_version() == 0x001E02;
  ok &= strcmp(orvel_version_string(), "0.30.2") == 0;
  ok &= orvel_node_set_literal(text, "hello");
  ok &= orvel_node_append_child(para, text);
  ok &= orvel_node_append_child(doc, para);
  ok &= strcmp(orvel_node_get_literal(text), "hello") == 0;
  ok &= orvel_node_parent(text) == para;
  orvel_node_free(doc);
  return ok ? 0 : 1;
}
