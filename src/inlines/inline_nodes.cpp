// SPDX-License-Identifier: MIT
// Node creation and the sibling moves the inline parser makes.
#include <string.h>

#include "inlines/inline_scan.h"
#include "tree/iter.h"

namespace orvel {

// Both ends are inclusive and columns count from 1. line_offset is minus the start of the current
// line, so it cancels the bytes of earlier lines: with base_column 0 and a line starting at 6,
// byte 6 gets column 6 + 1 - 6 = 1.
void place_inline(const inline_scan_state *state, orvel_node *node, int32_t a, int32_t b) {
  int32_t shift = 1 + state->base_column + state->line_offset;
  node->start_line = state->current_line;
  node->end_line = state->current_line;
  node->start_column = a + shift;
  node->end_column = b + shift;
}

// A spare is taken for any node without a literal, or when the literal is shorter than
// NODE_EMBEDDED_MINIMUM, which leaves a byte for the closing zero. Otherwise a new record is cut
// from state->records.
orvel_node *new_inline_node(inline_scan_state *state, uint16_t type, const unsigned char *bytes, int32_t length) {
  orvel_node *node = state->spare_nodes;
  if (node == nullptr || (bytes != nullptr && length >= NODE_EMBEDDED_MINIMUM)) {
    return node_new_embedded(state->records, type, bytes, length);
  }
  // The chain runs through the record's own next field, so the spare is unlinked before the record
  // is cleared.
  state->spare_nodes = node->next;
  // Spares are text records, of full size; each keeps its place in its slab.
  uint16_t slab_offset = node->slab_offset;
  clear_node_record(node, ORVEL_NODE_TEXT);
  node->slab_offset = slab_offset;
  node->type = type;
  if (bytes != nullptr) {
    // The literal lies directly behind the node structure in the same record; the flag set below
    // marks it as embedded rather than separately owned.
    unsigned char *literal = reinterpret_cast<unsigned char *>(node + 1);
    copy_short_or_long(literal, bytes, (size_t)length);
    literal[length] = 0;
    node->literal = literal;
    node->literal_length = length;
    node->state_flags = NODE_FLAG_EMBEDDED_LITERAL;
  }
  return node;
}

// The next field becomes the link of the spare chain, so the node must already be detached, and a
// caller walking siblings has to read its successor first.
void recycle_inline_node(inline_scan_state *state, orvel_node *node) {
  node_release_strings(node, state->allocator);
  node->next = state->spare_nodes;
  state->spare_nodes = node;
}

void release_spare_nodes(inline_scan_state *state) {
  record_release records;
  while (state->spare_nodes != nullptr) {
    orvel_node *node = state->spare_nodes;
    // The link is read before the record is given back, as the record may not be touched
    // afterwards.
    state->spare_nodes = node->next;
    release_record(&records, node);
  }
  finish_record_release(&records);
}

// What the texts first .. last tell of the source of their merged ends:
// delimiter run bytes add up from the start while the texts are wholly
// such bytes, and the text they stop in flags the character after them
// (likewise from the end). Mostly the first text already stops them.
static void merge_text_source(orvel_node *joined, const orvel_node *first, const orvel_node *last) {
  // A text whose run fills its whole literal lets the count go on into the next one: run_head 2 of
  // length 2, then 1 of length 5, gives 3 and stops. Both loops follow the sibling links, so they
  // must run before the old nodes are detached.
  for (const orvel_node *node = first; node != last->next; node = node->next) {
    joined->as.text_source.run_head += node->as.text_source.run_head;
    if (node->as.text_source.run_head < node->literal_length) {
      joined->state_flags |= node->state_flags & NODE_FLAG_REFERENCE_FIRST;
      break;
    }
  }
  for (const orvel_node *node = last; node != first->previous; node = node->previous) {
    joined->as.text_source.run_tail += node->as.text_source.run_tail;
    if (node->as.text_source.run_tail < node->literal_length) {
      joined->state_flags |= node->state_flags & NODE_FLAG_REFERENCE_LAST;
      break;
    }
  }
}

// Replaces the text nodes first .. last (adjacent siblings, at least two)
// by one node holding their texts; returns it.
static orvel_node *merge_text_run(inline_scan_state *state, orvel_node *first, orvel_node *last) {
  // The scratch buffer is shared with other steps and holds the joined bytes only until
  // new_inline_node has copied them.
  orvel_strbuf *merged = &state->scratch;
  orvel_strbuf_reset(merged);
  orvel_node *stop = last->next;
  for (orvel_node *node = first; node != stop; node = node->next) {
    if (node->literal != nullptr) orvel_strbuf_append(merged, node->literal, node->literal_length);
    state->work_steps++;
  }
  orvel_node *joined = new_inline_node(state, ORVEL_NODE_TEXT, merged->bytes, merged->length);
  merge_text_source(joined, first, last);
  joined->start_line = first->start_line;
  joined->start_column = first->start_column;
  // Lines come from the first text and only the end column from the last: the run is taken to lie
  // on one line.
  joined->end_line = first->end_line;
  joined->end_column = last->end_column;
  // The new node goes in while first still marks the place among the siblings.
  link_before(first, joined);
  orvel_node *node = first;
  while (node != stop) {
    orvel_node *following = node->next;
    node_detach(node);
    recycle_inline_node(state, node);
    node = following;
  }
  return joined;
}

// Walks the tree below the block in document order, going into children. Gathering a whole run
// before merging copies its bytes once, where merging pair by pair would copy the early ones again
// and again.
void merge_adjacent_text(inline_scan_state *state, orvel_node *stop) {
  orvel_node *block = state->block;
  orvel_node *node = block->first_child;
  while (node != nullptr && node != stop) {
    // The node stop is neither visited nor absorbed, so a run ends before it even when it is text
    // itself.
    if (node->type == ORVEL_NODE_TEXT && node->next != nullptr && node->next != stop &&
        node->next->type == ORVEL_NODE_TEXT) {
      orvel_node *last = node->next;
      while (last->next != nullptr && last->next != stop && last->next->type == ORVEL_NODE_TEXT) last = last->next;
      // The walk goes on from the merged node, because the records of the old ones are already on
      // the spare chain.
      node = merge_text_run(state, node, last);
    }
    if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    node = next_skipping_children(node, block);
  }
}

// The range a..b gives source positions only; its size may differ from length, as when one quote
// byte becomes a three-byte curly quote.
orvel_node *new_text_inline(inline_scan_state *state, int32_t a, int32_t b, const unsigned char *bytes,
                            int32_t length) {
  orvel_node *node = new_inline_node(state, ORVEL_NODE_TEXT, bytes, length);
  place_inline(state, node, a, b);
  return node;
}

// Only the first piece sets the start. The line is stored now because a line ending advances
// current_line before the gathered text is flushed.
void begin_plain_text(inline_scan_state *state, int32_t a) {
  if (state->has_plain_text) return;
  state->has_plain_text = true;
  state->plain_start_line = state->current_line;
  state->plain_start_column = a + 1 + state->base_column + state->line_offset;
}

// Each piece overwrites the end column, so the last one counts. The null result lets a handler
// return this call directly and have nothing appended.
orvel_node *end_plain_text(inline_scan_state *state, int32_t b) {
  state->plain_end_column = b + 1 + state->base_column + state->line_offset;
  return nullptr;
}

// Viewed bytes are copied in first, so that whatever the caller adds comes after them. From then
// until the flush a null view means that the buffer holds the text.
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
  // Compared as integers, since ordering pointers into unrelated arrays is not defined. The end of
  // the text counts as inside, which admits an empty piece there.
  uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  uintptr_t start = reinterpret_cast<uintptr_t>(state->text.bytes);
  return at >= start && at <= start + (uintptr_t)state->text.length;
}

orvel_node *append_plain_text(inline_scan_state *state, int32_t a, int32_t b, const unsigned char *bytes,
                              int32_t length) {
  // Must be read before begin_plain_text sets the flag.
  bool first = !state->has_plain_text;
  begin_plain_text(state, a);
  orvel_slice *view = &state->plain_view;
  if (first) {
    *view = orvel_slice_make(bytes, length);
  } else if (view->bytes != nullptr && view->bytes + view->length == bytes && lies_in_text(state, view->bytes) &&
             lies_in_text(state, bytes)) {
    // In "a!b" the three pieces touch and the view grows to 3 bytes without a copy. In "a\*b" the
    // "*" starts at 2 but the view ends at 1, so the text moves to the buffer.
    view->length += length;
  } else {
    orvel_strbuf_append(plain_text_buffer(state), bytes, length);
  }
  return end_plain_text(state, b);
}

void flush_plain_text(inline_scan_state *state) {
  if (!state->has_plain_text) return;
  state->has_plain_text = false;
  orvel_slice gathered = state->plain_view.bytes != nullptr
                             ? state->plain_view
                             : orvel_slice_make(state->plain_text.bytes, state->plain_text.length);
  state->plain_view = orvel_slice_make(nullptr, 0);
  orvel_node *node = new_inline_node(state, ORVEL_NODE_TEXT, gathered.bytes, gathered.length);
  node->start_line = state->plain_start_line;
  node->end_line = state->plain_start_line;
  node->start_column = state->plain_start_column;
  node->end_column = state->plain_end_column;
  if (state->plain_reference_end != 0) {
    // References are decoded into plain_text, never viewed.
    if (state->plain_first_reference) node->state_flags |= NODE_FLAG_REFERENCE_FIRST;
    // "a&amp;" decodes to 2 bytes with the reference ending at 2, so it is last; in "&amp;b" it
    // ends at 1 of 2 and is only first.
    if (state->plain_reference_end == gathered.length) node->state_flags |= NODE_FLAG_REFERENCE_LAST;
    state->plain_first_reference = false;
    state->plain_reference_end = 0;
  }
  // Reset only now, because gathered may point into this buffer until the node has its copy.
  orvel_strbuf_reset(&state->plain_text);
  link_last_child(state->block, node);
}

// Hands the buffer's memory to the node instead of copying it, which suits long literals. The
// length is read before the buffer gives up its bytes, and the node is not flagged as embedded.
orvel_node *new_text_inline_taking(inline_scan_state *state, int32_t a, int32_t b, orvel_strbuf *buffer) {
  orvel_node *node = new_inline_node(state, ORVEL_NODE_TEXT, nullptr, 0);
  node->literal_length = buffer->length;
  node->literal = orvel_strbuf_take(buffer);
  place_inline(state, node, a, b);
  return node;
}

// Each node goes to the end of parent, so the order is kept. The successor is read first, because
// detaching and linking change next.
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

}  // namespace orvel
