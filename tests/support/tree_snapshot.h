// SPDX-License-Identifier: MIT
// A byte copy of a whole subtree: each node's address, its record bytes and
// the bytes of every string it owns. Two snapshots compare equal exactly
// when no node was added, removed, moved, reallocated or written to, nor a
// byte of any of its strings changed. Header-only.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "orvel.h"
#include "tree/iter.h"
#include "tree/node.h"

struct node_snapshot {
  const orvel_node *address;
  std::string record;   // the record's bytes, padding included
  std::string strings;  // each owned string with its terminator, in field order
  bool operator==(const node_snapshot &) const = default;
};

inline void snapshot_string(std::string *out, const unsigned char *bytes, size_t length) {
  if (bytes != nullptr) out->append(reinterpret_cast<const char *>(bytes), length + 1);
  out->push_back('|');
}

inline void snapshot_cstring(std::string *out, const unsigned char *bytes) {
  snapshot_string(out, bytes, bytes ? strlen(reinterpret_cast<const char *>(bytes)) : 0);
}

inline std::vector<node_snapshot> snapshot_tree(const orvel_node *root) {
  std::vector<node_snapshot> nodes;
  const orvel_node *node = root;
  while (node != nullptr) {
    node_snapshot s;
    s.address = node;
    s.record.assign(reinterpret_cast<const char *>(node), orvel::node_record_size(node->type));
    if (!orvel::node_type_is_short(node->type)) {
      snapshot_string(&s.strings, node->literal, node->literal ? static_cast<size_t>(node->literal_length) : 0);
    }
    switch (node->type) {
      case ORVEL_NODE_CODE_BLOCK:
        snapshot_cstring(&s.strings, node->as.code_block.fence_info);
        break;
      case ORVEL_NODE_LINK:
      case ORVEL_NODE_IMAGE:
        snapshot_cstring(&s.strings, node->as.link.url);
        snapshot_cstring(&s.strings, node->as.link.title);
        break;
      case ORVEL_NODE_CUSTOM_BLOCK:
      case ORVEL_NODE_CUSTOM_INLINE:
        snapshot_cstring(&s.strings, node->as.custom.on_enter);
        snapshot_cstring(&s.strings, node->as.custom.on_exit);
        break;
      default:
        break;
    }
    nodes.push_back(std::move(s));
    node = node->first_child ? node->first_child : orvel::next_skipping_children(const_cast<orvel_node *>(node), root);
  }
  return nodes;
}
