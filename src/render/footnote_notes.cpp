// SPDX-License-Identifier: MIT
// The queue of footnotes to write, in the order of first reference.
#include "render/footnote_notes.h"

#include "core/memory.h"
#include "tree/node.h"

namespace orvel {

void footnote_notes_release(footnote_notes *notes) {
  // A record that was never used has no allocator to release with.
  if (!notes->started) return;
  if (notes->queue) notes->index.allocator->release(notes->queue);
  footnote_index_release(&notes->index);
}

int32_t footnote_notes_refer(footnote_notes *notes, orvel_node *root, orvel_node *reference) {
  if (!notes->started) {
    notes->started = true;
    footnote_index_setup(&notes->index, node_allocator(reference));
  }
  footnote_entry *entry = footnote_index_find(&notes->index, root, reference->as.footnote.label);
  if (!entry) return 0;
  // The old value is tested, so only the first reference queues the note. A second one gets the
  // same number and leaves the queue alone.
  if (entry->references_seen++ == 0) {
    reserve_array(notes->index.allocator, &notes->queue, &notes->queue_capacity, notes->queue_count + 1);
    notes->queue[notes->queue_count++] = footnote_note{entry->definition, entry->number};
  }
  return entry->number;
}

bool footnote_notes_next(footnote_notes *notes, footnote_note *note) {
  // The head only moves forward and entries are not removed, so notes queued while the caller is
  // draining land behind it and are still reached.
  if (notes->queue_head >= notes->queue_count) return false;
  *note = notes->queue[notes->queue_head++];
  return true;
}

}  // namespace orvel
