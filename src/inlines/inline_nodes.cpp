// Node creation and the sibling moves the inline parser makes.
#include <string.h>

#include "inlines/inline_scan.h"

void place_inline(const inline_scan_state *state, orvel_node *node, int32_t a, int32_t b) {
  int32_t shift = 1 + state->base_column + state->line_offset;
  node->start_line = state->current_line;
  node->end_line = state->current_line;
  node->start_column = a + shift;
  node->end_column = b + shift;
}

orvel_node *new_text_inline(inline_scan_state *state, int32_t a, int32_t b, const unsigned char *bytes,
                            int32_t length) {
  orvel_node *node = orvel_node_new_with_mem(ORVEL_NODE_TEXT, state->allocator);
  unsigned char *copy = static_cast<unsigned char *>(state->allocator->resize(nullptr, (size_t)length + 1));
  if (length > 0) memcpy(copy, bytes, (size_t)length);
  copy[length] = 0;
  node->literal = copy;
  node->literal_length = length;
  place_inline(state, node, a, b);
  return node;
}

void begin_plain_text(inline_scan_state *state, int32_t a) {
  if (state->has_plain_text) return;
  state->has_plain_text = true;
  state->plain_start_line = state->current_line;
  state->plain_start_column = a + 1 + state->base_column + state->line_offset;
}

orvel_node *end_plain_text(inline_scan_state *state, int32_t b) {
  state->plain_end_column = b + 1 + state->base_column + state->line_offset;
  return nullptr;
}

orvel_strbuf *plain_text_buffer(inline_scan_state *state) {
  if (state->plain_view.bytes != nullptr) {
    orvel_strbuf_append(&state->plain_text, state->plain_view.bytes, state->plain_view.length);
    state->plain_view = orvel_slice_make(nullptr, 0);
  }
  return &state->plain_text;
}

// Pieces can be viewed together only when both are stretches of the text
// (constant replacement strings may happen to sit next to each other).
static bool lies_in_text(const inline_scan_state *state, const unsigned char *bytes) {
  uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  uintptr_t start = reinterpret_cast<uintptr_t>(state->text.bytes);
  return at >= start && at <= start + (uintptr_t)state->text.length;
}

orvel_node *append_plain_text(inline_scan_state *state, int32_t a, int32_t b, const unsigned char *bytes,
                              int32_t length) {
  bool first = !state->has_plain_text;
  begin_plain_text(state, a);
  orvel_slice *view = &state->plain_view;
  if (first) {
    *view = orvel_slice_make(bytes, length);
  } else if (view->bytes != nullptr && view->bytes + view->length == bytes && lies_in_text(state, view->bytes) &&
             lies_in_text(state, bytes)) {
    view->length += length;
  } else {
    orvel_strbuf_append(plain_text_buffer(state), bytes, length);
  }
  return end_plain_text(state, b);
}

void flush_plain_text(inline_scan_state *state) {
  if (!state->has_plain_text) return;
  state->has_plain_text = false;
  orvel_node *node = orvel_node_new_with_mem(ORVEL_NODE_TEXT, state->allocator);
  orvel_slice gathered = state->plain_view.bytes != nullptr
                             ? state->plain_view
                             : orvel_slice_make(state->plain_text.bytes, state->plain_text.length);
  state->plain_view = orvel_slice_make(nullptr, 0);
  node->literal = orvel_slice_copy_out(state->allocator, gathered);
  node->literal_length = gathered.length;
  node->start_line = state->plain_start_line;
  node->end_line = state->plain_start_line;
  node->start_column = state->plain_start_column;
  node->end_column = state->plain_end_column;
  orvel_strbuf_reset(&state->plain_text);
  link_last_child(state->block, node);
}

orvel_node *new_text_inline_taking(inline_scan_state *state, int32_t a, int32_t b, orvel_strbuf *buffer) {
  orvel_node *node = orvel_node_new_with_mem(ORVEL_NODE_TEXT, state->allocator);
  node->literal_length = buffer->length;
  node->literal = orvel_strbuf_take(buffer);
  place_inline(state, node, a, b);
  return node;
}

unsigned char *copy_owned_string(orvel_mem_allocator *allocator, const unsigned char *string) {
  if (string == nullptr) return nullptr;
  size_t n = strlen(reinterpret_cast<const char *>(string));
  unsigned char *copy = static_cast<unsigned char *>(allocator->resize(nullptr, n + 1));
  memcpy(copy, string, n + 1);
  return copy;
}

void link_last_child(orvel_node *parent, orvel_node *child) {
  child->parent = parent;
  child->next = nullptr;
  child->previous = parent->last_child;
  if (parent->last_child != nullptr) {
    parent->last_child->next = child;
  } else {
    parent->first_child = child;
  }
  parent->last_child = child;
}

void link_before(orvel_node *anchor, orvel_node *node) {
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

void link_after(orvel_node *anchor, orvel_node *node) {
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

void move_siblings_into(inline_scan_state *state, orvel_node *first, orvel_node *stop, orvel_node *parent) {
  orvel_node *node = first;
  while (node != nullptr && node != stop) {
    orvel_node *following = node->next;
    node_detach(node);
    link_last_child(parent, node);
    state->work_steps++;
    node = following;
  }
}
