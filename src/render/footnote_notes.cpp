// SPDX-License-Identifier: MIT
// Matching footnote references with their definitions, and the queue of
// notes to write.
#include "render/footnote_notes.h"

#include <string.h>

#include <algorithm>

#include "core/memory.h"
#include "inlines/references.h"
#include "tree/node.h"

namespace orvel {

namespace {

orvel_slice label_slice(orvel_node *node) {
  const char *label = orvel_node_get_footnote_label(node);
  int32_t length = label ? static_cast<int32_t>(strlen(label)) : 0;
  return orvel_slice_make(reinterpret_cast<const unsigned char *>(label), length);
}

const char *entry_key(const footnote_notes *notes, const footnote_entry &entry) {
  return reinterpret_cast<const char *>(notes->keys.bytes) + entry.key_offset;
}

void build(footnote_notes *notes, orvel_node *reference) {
  notes->built = true;
  notes->allocator = reference->allocator;
  orvel_strbuf_setup(notes->allocator, &notes->keys, 0);
  orvel_strbuf_setup(notes->allocator, &notes->lookup, 0);
  orvel_node *top = reference;
  while (top->parent) top = top->parent;
  int32_t ordinal = 0;
  for (orvel_node *child = top->first_child; child; child = child->next) {
    if (child->type != ORVEL_NODE_FOOTNOTE_DEFINITION) continue;
    ordinal++;
    if (!fold_label_key_into(&notes->lookup, label_slice(child))) continue;
    reserve_array(notes->allocator, &notes->entries, &notes->entry_capacity, notes->entry_count + 1);
    notes->entries[notes->entry_count++] = footnote_entry{notes->keys.length, ordinal - 1, child, false};
    orvel_strbuf_append(&notes->keys, notes->lookup.bytes, notes->lookup.length + 1);
  }
  std::sort(notes->entries, notes->entries + notes->entry_count,
            [notes](const footnote_entry &a, const footnote_entry &b) {
              int order = strcmp(entry_key(notes, a), entry_key(notes, b));
              return order != 0 ? order < 0 : a.ordinal < b.ordinal;
            });
}

}  // namespace

void footnote_notes_release(footnote_notes *notes) {
  if (!notes->built) return;
  if (notes->entries) notes->allocator->release(notes->entries);
  if (notes->queue) notes->allocator->release(notes->queue);
  orvel_strbuf_release(&notes->keys);
  orvel_strbuf_release(&notes->lookup);
}

int32_t footnote_notes_refer(footnote_notes *notes, orvel_node *reference) {
  if (!notes->built) build(notes, reference);
  if (!fold_label_key_into(&notes->lookup, label_slice(reference))) return 0;
  const char *key = reinterpret_cast<const char *>(notes->lookup.bytes);
  footnote_entry *end = notes->entries + notes->entry_count;
  footnote_entry *found =
      std::lower_bound(notes->entries, end, key, [notes](const footnote_entry &entry, const char *wanted) {
        return strcmp(entry_key(notes, entry), wanted) < 0;
      });
  if (found == end || strcmp(entry_key(notes, *found), key) != 0) return 0;
  int32_t number = found->ordinal + 1;
  if (!found->queued) {
    found->queued = true;
    reserve_array(notes->allocator, &notes->queue, &notes->queue_capacity, notes->queue_count + 1);
    notes->queue[notes->queue_count++] = footnote_note{found->definition, number};
  }
  return number;
}

bool footnote_notes_next(footnote_notes *notes, footnote_note *note) {
  if (notes->queue_head >= notes->queue_count) return false;
  *note = notes->queue[notes->queue_head++];
  return true;
}

}  // namespace orvel
