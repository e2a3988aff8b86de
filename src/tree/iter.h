// SPDX-License-Identifier: MIT
// The depth-first walker. It computes its next step when it returns one,
// so the node just returned (a leaf, or a container on exit) may be
// unlinked or freed before the next advance.
#pragma once

#include "orvel.h"
#include "tree/node.h"

namespace orvel {

struct orvel_iter_step {
  orvel_event_type event;
  orvel_node *node;  // not owned
};

}  // namespace orvel

struct orvel_iter {
  orvel_mem_allocator *allocator;  // the root's; the record comes from it
  orvel_node *root;                // the walk never leaves its subtree
  orvel::orvel_iter_step current;         // last step returned
  orvel::orvel_iter_step upcoming;        // what the next advance returns
};

namespace orvel {

// Leaf types get an enter event and no exit event: code block, HTML block,
// thematic break, text, softbreak, linebreak, code, raw HTML inline,
// footnote reference.
inline bool node_type_is_leaf(uint16_t type) {
  constexpr uint32_t leaf_mask = (1u << ORVEL_NODE_CODE_BLOCK) | (1u << ORVEL_NODE_HTML_BLOCK) |
                                 (1u << ORVEL_NODE_THEMATIC_BREAK) | (1u << ORVEL_NODE_TEXT) |
                                 (1u << ORVEL_NODE_SOFTBREAK) | (1u << ORVEL_NODE_LINEBREAK) |
                                 (1u << ORVEL_NODE_CODE) | (1u << ORVEL_NODE_HTML_INLINE) |
                                 (1u << ORVEL_NODE_FOOTNOTE_REFERENCE);
  return type < 32 && ((leaf_mask >> type) & 1u) != 0;
}

// The node that follows node in document order once its children are passed
// over, without leaving root's subtree; NULL when there is none. Plain loops
// over a tree step with it after handling (or skipping) a node's children.
inline orvel_node *next_skipping_children(orvel_node *node, const orvel_node *root) {
  while (node != root && node->next == nullptr) node = node->parent;
  return node == root ? nullptr : node->next;
}

}  // namespace orvel
