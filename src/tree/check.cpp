// SPDX-License-Identifier: MIT
// Link validation and repair of a subtree (orvel_node_check).
#include <stdio.h>

#include "tree/node.h"

namespace orvel {

namespace {

void report_bad_link(FILE *stream, orvel_node *node, const char *link_name) {
  if (stream == nullptr) return;
  fprintf(stream, "Invalid '%s' in node type %s at %d:%d\n", link_name, orvel_node_get_type_string(node),
          node->start_line, node->start_column);
}

}  // namespace

// Walks down by first_child and across by next, trusting only those two
// links and the parents it has itself repaired; never leaves root's subtree.
}  // namespace orvel

using namespace orvel;

extern "C" int orvel_node_check(orvel_node *root, FILE *stream) {
  if (root == nullptr) return 0;
  int repairs = 0;
  orvel_node *cur = root;
  for (;;) {
    orvel_node *first = cur->first_child;
    if (first != nullptr) {
      if (first->previous != nullptr) {
        report_bad_link(stream, first, "prev");
        first->previous = nullptr;
        repairs++;
      }
      if (first->parent != cur) {
        report_bad_link(stream, first, "parent");
        first->parent = cur;
        repairs++;
      }
      cur = first;
      continue;
    }
    if (cur == root) return repairs;
    // No children: move to the next sibling, or climb until one has one.
    for (;;) {
      orvel_node *next = cur->next;
      if (next != nullptr) {
        if (next->previous != cur) {
          report_bad_link(stream, next, "prev");
          next->previous = cur;
          repairs++;
        }
        if (next->parent != cur->parent) {
          report_bad_link(stream, next, "parent");
          next->parent = cur->parent;
          repairs++;
        }
        cur = next;
        break;
      }
      orvel_node *parent = cur->parent;
      if (parent->last_child != cur) {
        report_bad_link(stream, parent, "last_child");
        parent->last_child = cur;
        repairs++;
      }
      cur = parent;
      if (cur == root) return repairs;
    }
  }
}

