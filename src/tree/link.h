// SPDX-License-Identifier: MIT
// Sibling and child linking without any checks. The parsers use these on
// their hot paths, where the containment rule holds by construction; the
// exported editing functions use them once they have checked the rule.
// The node being linked must not be linked anywhere else (detach it first).
#pragma once

#include "tree/node.h"

namespace orvel {

inline void link_last_child(orvel_node *parent, orvel_node *child) {
  orvel_node *old_last = parent->last_child;
  child->parent = parent;
  child->next = nullptr;
  child->previous = old_last;
  if (old_last != nullptr) {
    old_last->next = child;
  } else {
    parent->first_child = child;
  }
  parent->last_child = child;
}

inline void link_first_child(orvel_node *parent, orvel_node *child) {
  orvel_node *old_first = parent->first_child;
  child->parent = parent;
  child->previous = nullptr;
  child->next = old_first;
  if (old_first != nullptr) {
    old_first->previous = child;
  } else {
    parent->last_child = child;
  }
  parent->first_child = child;
}

// anchor may have no parent; node then only joins its sibling chain.
inline void link_before(orvel_node *anchor, orvel_node *node) {
  node->parent = anchor->parent;
  node->next = anchor;
  node->previous = anchor->previous;
  if (anchor->previous != nullptr) {
    anchor->previous->next = node;
  } else if (anchor->parent != nullptr) {
    anchor->parent->first_child = node;
  }
  anchor->previous = node;
}

inline void link_after(orvel_node *anchor, orvel_node *node) {
  node->parent = anchor->parent;
  node->previous = anchor;
  node->next = anchor->next;
  if (anchor->next != nullptr) {
    anchor->next->previous = node;
  } else if (anchor->parent != nullptr) {
    anchor->parent->last_child = node;
  }
  anchor->next = node;
}

}  // namespace orvel
