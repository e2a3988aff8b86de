// SPDX-License-Identifier: MIT
// Merging runs of adjacent text siblings (orvel_consolidate_text_nodes).
#include "core/strbuf.h"
#include "tree/iter.h"

namespace orvel {

namespace {

bool is_text(const orvel_node *node) { return node != nullptr && node->type == ORVEL_NODE_TEXT; }

void append_literal(orvel_strbuf *buf, const orvel_node *node) {
  if (node->literal != nullptr) orvel_strbuf_append(buf, node->literal, node->literal_length);
}

}  // namespace

}  // namespace orvel

using namespace orvel;

extern "C" void orvel_consolidate_text_nodes(orvel_node *root) {
  if (root == nullptr) return;
  orvel_mem_allocator *mem = node_allocator(root);
  orvel_iter *iter = orvel_iter_new(root);
  orvel_strbuf merged;
  orvel_strbuf_setup(mem, &merged, 0);

  while (orvel_iter_next(iter) != ORVEL_ITER_DONE) {
    orvel_node *first = iter->current.node;
    // The root's own siblings lie outside what the caller handed over.
    if (first == root || iter->current.event != ORVEL_ITER_ENTER || !is_text(first) || !is_text(first->next)) continue;
    orvel_strbuf_reset(&merged);
    append_literal(&merged, first);
    orvel_node *sibling = first->next;
    while (is_text(sibling)) {
      // Step the walker past the sibling before it is freed.
      orvel_iter_next(iter);
      append_literal(&merged, sibling);
      first->end_column = sibling->end_column;
      orvel_node *following = sibling->next;
      orvel_node_free(sibling);
      sibling = following;
    }
    int32_t length = merged.length;
    node_adopt_literal(first, orvel_strbuf_take(&merged), length);
  }

  orvel_strbuf_release(&merged);
  orvel_iter_free(iter);
}

