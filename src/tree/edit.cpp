// SPDX-License-Identifier: MIT
// Tree editing under the containment rule, and freeing of subtrees.
#include "tree/link.h"
#include "tree/node.h"
#include "tree/node_slab.h"

namespace orvel {

namespace {

// True when node lies strictly above descendant, following parent links.
// Inline nodes only ever hold inline nodes, so when node is inline the walk
// stops at the first block: this keeps moving inlines around inside a deeply
// nested block (as the inline parser does) from costing the block depth.
bool is_strict_ancestor(const orvel_node *node, const orvel_node *descendant) {
  bool inline_only = node_is_inline(node);
  if (inline_only && !node_is_inline(descendant)) return false;
  for (const orvel_node *up = descendant->parent; up != nullptr; up = up->parent) {
    if (up == node) return true;
    if (inline_only && !node_is_inline(up)) return false;
  }
  return false;
}

// Items, rows and cells live only in a list, table or row.
bool block_needs_own_parent(const orvel_node *child) {
  return child->type == ORVEL_NODE_ITEM || child->type == ORVEL_NODE_TABLE_ROW || child->type == ORVEL_NODE_TABLE_CELL;
}

}  // namespace

void node_release_strings(orvel_node *node, orvel_mem_allocator *mem) {
  // Short records own nothing. Any other node may own a literal:
  // paragraphs and headings keep their raw text there until inline
  // parsing, so free it whatever the type.
  if (node_type_is_short(node->type)) return;
  if (node->literal != nullptr && !(node->state_flags & NODE_FLAG_EMBEDDED_LITERAL)) mem->release(node->literal);
  switch (node->type) {
    case ORVEL_NODE_CODE_BLOCK:
      mem->release(node->as.code_block.fence_info);
      break;
    case ORVEL_NODE_LINK:
    case ORVEL_NODE_IMAGE:
      if (node->state_flags & NODE_FLAG_EMBEDDED_LINK) break;
      mem->release(node->as.link.url);
      mem->release(node->as.link.title);
      break;
    case ORVEL_NODE_CUSTOM_BLOCK:
    case ORVEL_NODE_CUSTOM_INLINE:
      mem->release(node->as.custom.on_enter);
      mem->release(node->as.custom.on_exit);
      break;
    case ORVEL_NODE_FOOTNOTE_DEFINITION:
    case ORVEL_NODE_FOOTNOTE_REFERENCE:
      mem->release(node->as.footnote.label);
      break;
    default:
      break;
  }
}

bool node_can_contain(const orvel_node *parent, const orvel_node *child) {
  if (parent == nullptr || child == nullptr || parent == child) return false;
  if (child->type == ORVEL_NODE_DOCUMENT) return false;
  // A childless node cannot be an ancestor of parent (parent != child).
  if (child->first_child != nullptr && is_strict_ancestor(child, parent)) return false;

  switch (parent->type) {
    case ORVEL_NODE_DOCUMENT:
      return node_is_block(child) && !block_needs_own_parent(child);
    case ORVEL_NODE_BLOCK_QUOTE:
    case ORVEL_NODE_ITEM:
    case ORVEL_NODE_FOOTNOTE_DEFINITION:
      return node_is_block(child) && !block_needs_own_parent(child) && child->type != ORVEL_NODE_FOOTNOTE_DEFINITION;
    case ORVEL_NODE_LIST:
      return child->type == ORVEL_NODE_ITEM;
    case ORVEL_NODE_TABLE:
      return child->type == ORVEL_NODE_TABLE_ROW;
    case ORVEL_NODE_TABLE_ROW:
      return child->type == ORVEL_NODE_TABLE_CELL;
    case ORVEL_NODE_CUSTOM_BLOCK:
      return true;
    case ORVEL_NODE_PARAGRAPH:
    case ORVEL_NODE_HEADING:
    case ORVEL_NODE_TABLE_CELL:
    case ORVEL_NODE_STRIKETHROUGH:
    case ORVEL_NODE_EMPH:
    case ORVEL_NODE_STRONG:
    case ORVEL_NODE_LINK:
    case ORVEL_NODE_IMAGE:
    case ORVEL_NODE_CUSTOM_INLINE:
      return node_is_inline(child);
    default:
      return false;
  }
}

void node_detach(orvel_node *node) {
  if (node == nullptr) return;
  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  orvel_node *parent = node->parent;
  if (parent) {
    if (parent->first_child == node) parent->first_child = node->next;
    if (parent->last_child == node) parent->last_child = node->previous;
  }
}

// Frees without recursion or extra memory: each node's children are spliced
// in front of its following sibling, so the subtrees are consumed as a list.
void free_sibling_run(orvel_node *first, orvel_node *last) {
  orvel_node *parent = first->parent;
  orvel_node *before = first->previous;
  orvel_node *after = last->next;
  if (before) before->next = after;
  if (after) after->previous = before;
  if (parent) {
    if (parent->first_child == first) parent->first_child = after;
    if (parent->last_child == last) parent->last_child = before;
  }
  last->next = nullptr;  // the former siblings are not ours to free
  orvel_mem_allocator *mem = node_allocator(first);
  record_release records;
  orvel_node *cur = first;
  while (cur != nullptr) {
    node_release_strings(cur, mem);
    orvel_node *following = cur->next;
    if (cur->first_child != nullptr) {
      cur->last_child->next = following;
      following = cur->first_child;
    }
    release_record(&records, cur);
    cur = following;
  }
  finish_record_release(&records);
}

}  // namespace orvel

using namespace orvel;

extern "C" {

void orvel_node_unlink(orvel_node *node) {
  if (node == nullptr) return;
  node_detach(node);
  node->next = nullptr;
  node->previous = nullptr;
  node->parent = nullptr;
}

int orvel_node_insert_before(orvel_node *node, orvel_node *sibling) {
  // node == sibling would link the node next to itself.
  if (node == nullptr || sibling == nullptr || node == sibling || node->parent == nullptr) return 0;
  if (!node_can_contain(node->parent, sibling)) return 0;
  node_detach(sibling);  // before linking: sibling may have been node's neighbour
  link_before(node, sibling);
  return 1;
}

int orvel_node_insert_after(orvel_node *node, orvel_node *sibling) {
  if (node == nullptr || sibling == nullptr || node == sibling || node->parent == nullptr) return 0;
  if (!node_can_contain(node->parent, sibling)) return 0;
  node_detach(sibling);
  link_after(node, sibling);
  return 1;
}

int orvel_node_replace(orvel_node *old_node, orvel_node *new_node) {
  if (!orvel_node_insert_before(old_node, new_node)) return 0;
  orvel_node_unlink(old_node);
  return 1;
}

int orvel_node_prepend_child(orvel_node *node, orvel_node *child) {
  if (!node_can_contain(node, child)) return 0;
  node_detach(child);
  link_first_child(node, child);
  return 1;
}

int orvel_node_append_child(orvel_node *node, orvel_node *child) {
  if (!node_can_contain(node, child)) return 0;
  node_detach(child);
  link_last_child(node, child);
  return 1;
}

void orvel_node_free(orvel_node *node) {
  if (node != nullptr) free_sibling_run(node, node);
}

}  // extern "C"

