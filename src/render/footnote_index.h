// SPDX-License-Identifier: MIT
// The footnotes of a tree as the writers number them: a definition's number
// is its position among the tree's footnote definitions, and a reference
// belongs to the definition whose label matches as link labels match.
#pragma once

#include <stdint.h>

#include "core/slice.h"
#include "orvel.h"

namespace orvel {

struct footnote_entry {
  unsigned char *key;       // folded label, owned by the index
  orvel_node *definition;   // the first definition with this key
  int32_t number;           // 1-based
  int32_t reference_count;  // references to it in the tree
  int32_t references_seen;  // for the writer: references written so far
  int32_t first_reference;  // for the parser: rank of its first reference
};

struct footnote_index {
  orvel_mem_allocator *allocator;
  footnote_entry *entries;  // sorted by key
  int32_t count;
  int32_t referenced;  // for the parser: definitions referenced so far
  bool built;
};

// An empty index: nothing is read or allocated until the first lookup, so
// trees without footnotes cost nothing.
void footnote_index_setup(footnote_index *index, orvel_mem_allocator *allocator);
// Numbers the definitions below root and counts the references to each.
void footnote_index_build(footnote_index *index, orvel_node *root);
// The entry of the definition that the label refers to, or NULL. The first
// call builds the index from the tree below root.
footnote_entry *footnote_index_find(footnote_index *index, orvel_node *root, const unsigned char *label);
// The same on an index already built.
footnote_entry *footnote_index_find_slice(footnote_index *index, orvel_slice label);
void footnote_index_release(footnote_index *index);

}  // namespace orvel
