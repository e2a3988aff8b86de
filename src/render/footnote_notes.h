// SPDX-License-Identifier: MIT
// Footnotes for the writers that place a note's text away from its
// references (LaTeX, man): the note's number, as every writer numbers it,
// and the notes referenced but not yet written.
#pragma once

#include <stdint.h>

#include "orvel.h"
#include "render/footnote_index.h"

namespace orvel {

// A referenced note not yet written.
struct footnote_note {
  orvel_node *definition;
  int32_t number;
};

struct footnote_notes {
  bool started;
  footnote_index index;
  footnote_note *queue;
  int32_t queue_count;
  int32_t queue_capacity;
  int32_t queue_head;  // first note not yet handed out
};

// A zeroed record holds no notes; it takes the tree's allocator when first
// used. Release frees what it took.
void footnote_notes_release(footnote_notes *notes);
// The number of the note that reference refers to among the definitions
// below root; the note is queued at its first reference. 0 when no
// definition matches.
int32_t footnote_notes_refer(footnote_notes *notes, orvel_node *root, orvel_node *reference);
// Takes the next queued note into *note; false when none is left. Notes
// queued meanwhile come out in turn.
bool footnote_notes_next(footnote_notes *notes, footnote_note *note);

}  // namespace orvel
