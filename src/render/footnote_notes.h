// SPDX-License-Identifier: MIT
// Footnotes for the writers that place a note's text away from its
// references (LaTeX, man): which definition a reference refers to, the
// note's number, and the notes referenced but not yet written.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"

namespace orvel {

struct footnote_entry {
  int32_t key_offset;  // of the normalized label in footnote_notes::keys
  int32_t ordinal;     // position among the definitions, from 0
  orvel_node *definition;
  bool queued;
};

// A referenced note not yet written.
struct footnote_note {
  orvel_node *definition;
  int32_t number;
};

struct footnote_notes {
  orvel_mem_allocator *allocator;
  bool built;
  footnote_entry *entries;  // sorted by key, then by ordinal
  int32_t entry_count;
  int32_t entry_capacity;
  orvel_strbuf keys;    // NUL-terminated normalized labels
  orvel_strbuf lookup;  // key of the current lookup
  footnote_note *queue;
  int32_t queue_count;
  int32_t queue_capacity;
  int32_t queue_head;  // first note not yet handed out
};

// A zeroed record holds no notes; it takes the tree's allocator when first
// used. Release frees what it took.
void footnote_notes_release(footnote_notes *notes);
// The number of the note that reference refers to: the position (from 1)
// of its definition among the footnote definitions that are children of
// the tree's top node, read at the first call; the first definition of a
// label counts, labels matching as link labels do. The note is queued at
// its first reference. 0 when no definition matches.
int32_t footnote_notes_refer(footnote_notes *notes, orvel_node *reference);
// Takes the next queued note into *note; false when none is left. Notes
// queued meanwhile come out in turn.
bool footnote_notes_next(footnote_notes *notes, footnote_note *note);

}  // namespace orvel
