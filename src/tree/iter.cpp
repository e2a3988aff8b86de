// SPDX-License-Identifier: MIT
// The depth-first walker over a subtree.
#include "tree/iter.h"

namespace orvel {

namespace {

// Moves upcoming into current and computes the step after it.
orvel_event_type advance(orvel_iter *iter) {
  iter->current = iter->upcoming;
  orvel_event_type event = iter->current.event;
  orvel_node *node = iter->current.node;
  // Upcoming is left at DONE here, so later calls keep returning DONE with a null node until a
  // reset.
  if (event == ORVEL_ITER_DONE) return event;

  if (event == ORVEL_ITER_ENTER && !node_type_is_leaf(node->type)) {
    // Children are looked up as the container is entered, before the caller sees the event. An
    // empty container has its exit queued by then, so children appended to it during its enter
    // event are not visited.
    if (node->first_child != nullptr) {
      iter->upcoming = {ORVEL_ITER_ENTER, node->first_child};
    } else {
      iter->upcoming = {ORVEL_ITER_EXIT, node};
    }
  } else if (node == iter->root) {
    // Checked before the sibling test so the walk stays inside the root.
    iter->upcoming = {ORVEL_ITER_DONE, nullptr};
  } else if (node->next != nullptr) {
    iter->upcoming = {ORVEL_ITER_ENTER, node->next};
  } else if (node->parent != nullptr) {
    // The last sibling leads to its parent's exit: a root paragraph holding one text yields enter
    // paragraph, enter text, exit paragraph, done.
    iter->upcoming = {ORVEL_ITER_EXIT, node->parent};
  } else {
    iter->upcoming = {ORVEL_ITER_DONE, nullptr};
  }
  return event;
}

}  // namespace

}  // namespace orvel

using namespace orvel;

extern "C" {

orvel_iter *orvel_iter_new(orvel_node *root) {
  if (root == nullptr) return nullptr;
  orvel_mem_allocator *mem = node_allocator(root);
  orvel_iter *iter = static_cast<orvel_iter *>(mem->zeroed_alloc(1, sizeof(orvel_iter)));
  // Kept in the iterator so that orvel_iter_free need not read the root, which may be gone by
  // then.
  iter->allocator = mem;
  iter->root = root;
  iter->current = {ORVEL_ITER_NONE, nullptr};
  iter->upcoming = {ORVEL_ITER_ENTER, root};
  return iter;
}

void orvel_iter_free(orvel_iter *iter) {
  if (iter != nullptr) iter->allocator->release(iter);
}

orvel_event_type orvel_iter_next(orvel_iter *iter) { return iter ? advance(iter) : ORVEL_ITER_DONE; }

void orvel_iter_reset(orvel_iter *iter, orvel_node *current, orvel_event_type event_type) {
  int event = raw_enum_value(event_type);
  // Enter and exit need a node, done takes none, and other values leave the iterator unchanged.
  bool at_node = (event == ORVEL_ITER_ENTER || event == ORVEL_ITER_EXIT) && current != nullptr;
  if (iter == nullptr || (!at_node && event != ORVEL_ITER_DONE)) return;
  // Queues the given step and advances over it, so it becomes current and the next call returns
  // the step after it.
  iter->upcoming = {event_type, event == ORVEL_ITER_DONE ? nullptr : current};
  advance(iter);
}

orvel_node *orvel_iter_get_node(orvel_iter *iter) { return iter ? iter->current.node : nullptr; }

orvel_event_type orvel_iter_get_event_type(orvel_iter *iter) { return iter ? iter->current.event : ORVEL_ITER_NONE; }

orvel_node *orvel_iter_get_root(orvel_iter *iter) { return iter ? iter->root : nullptr; }

}  // extern "C"

