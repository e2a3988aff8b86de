// SPDX-License-Identifier: MIT
// Numbering footnote definitions and counting their references.
#include "render/footnote_index.h"

#include <string.h>

#include <algorithm>

#include "inlines/references.h"
#include "tree/iter.h"
#include "tree/node.h"

namespace orvel {

namespace {

// A null label gives an empty slice, since strlen must not be handed null.
orvel_slice label_of_string(const unsigned char *label) {
  return orvel_slice_make(label, label ? static_cast<int32_t>(strlen(reinterpret_cast<const char *>(label))) : 0);
}

orvel_slice label_of(const orvel_node *node) { return label_of_string(node->as.footnote.label); }

int compare_keys(const unsigned char *a, const unsigned char *b) {
  return strcmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b));
}

// Binary search, so it depends on entries being sorted by key with no duplicates, which holds once
// the build has sorted and compacted them. The lower bound is the first entry not less than the
// key, so the equality test tells a match from the next larger key.
footnote_entry *search(footnote_index *index, const unsigned char *key) {
  footnote_entry *end = index->entries + index->count;
  footnote_entry *at = std::lower_bound(index->entries, end, key, [](const footnote_entry &e, const unsigned char *k) {
    return compare_keys(e.key, k) < 0;
  });
  return at != end && compare_keys(at->key, key) == 0 ? at : nullptr;
}

}  // namespace

// Walks the tree three times: counting definitions, numbering them in
// document order, then counting references against the sorted keys.
void footnote_index_build(footnote_index *index, orvel_node *root) {
  // Set before the early return below, so that a tree without definitions is not walked again at
  // every lookup.
  index->built = true;
  int32_t definitions = 0;
  for (orvel_node *node = root; node != nullptr;) {
    if (node->type == ORVEL_NODE_FOOTNOTE_DEFINITION) definitions++;
    // Preorder step without recursion: down to the first child, or else on past this subtree.
    node = !node_type_is_leaf(node->type) && node->first_child ? node->first_child : next_skipping_children(node, root);
  }
  if (definitions == 0) return;
  // Sized for every definition counted. Fewer slots may be filled, since a definition whose label
  // yields no key gets no entry, and duplicates are folded away below.
  index->entries = static_cast<footnote_entry *>(
      index->allocator->zeroed_alloc(static_cast<size_t>(definitions), sizeof(footnote_entry)));
  int32_t number = 0;
  for (orvel_node *node = root; node != nullptr;) {
    if (node->type == ORVEL_NODE_FOOTNOTE_DEFINITION) {
      // Counted before the key is made, so a definition without an entry still uses up a number.
      // With definitions labelled a, a, b the numbers are 1, 2, 3, and the entries that remain are
      // a with 1 and b with 3.
      number++;
      unsigned char *key = fold_label_key(index->allocator, label_of(node));
      if (key != nullptr) index->entries[index->count++] = footnote_entry{key, node, number, 0, 0, 0};
    }
    node = !node_type_is_leaf(node->type) && node->first_child ? node->first_child : next_skipping_children(node, root);
  }
  // Stable, so that of two definitions with one label the first is kept.
  std::stable_sort(index->entries, index->entries + index->count,
                   [](const footnote_entry &a, const footnote_entry &b) { return compare_keys(a.key, b.key) < 0; });
  // Compacts in place. Sorting has put equal keys side by side, so comparing with the last kept
  // entry finds each duplicate; its key is freed here because no entry will own it afterwards.
  // kept never passes i, so no entry is overwritten before it is read.
  int32_t kept = 0;
  for (int32_t i = 0; i < index->count; i++) {
    if (kept > 0 && compare_keys(index->entries[kept - 1].key, index->entries[i].key) == 0) {
      index->allocator->release(index->entries[i].key);
    } else {
      index->entries[kept++] = index->entries[i];
    }
  }
  index->count = kept;

  // One buffer takes the folded key of each reference in turn. This pass must follow the
  // compaction, because search looks only at the first count entries.
  orvel_strbuf key;
  orvel_strbuf_setup(index->allocator, &key, 0);
  for (orvel_node *node = root; node != nullptr;) {
    if (node->type == ORVEL_NODE_FOOTNOTE_REFERENCE && fold_label_key_into(&key, label_of(node))) {
      footnote_entry *entry = search(index, key.bytes);
      if (entry != nullptr) entry->reference_count++;
    }
    node = !node_type_is_leaf(node->type) && node->first_child ? node->first_child : next_skipping_children(node, root);
  }
  orvel_strbuf_release(&key);
}

void footnote_index_setup(footnote_index *index, orvel_mem_allocator *allocator) {
  *index = footnote_index{allocator, nullptr, 0, 0, false};
}

footnote_entry *footnote_index_find_slice(footnote_index *index, orvel_slice label) {
  if (index->count == 0) return nullptr;
  orvel_strbuf key;
  orvel_strbuf_setup(index->allocator, &key, 0);
  footnote_entry *entry = fold_label_key_into(&key, label) ? search(index, key.bytes) : nullptr;
  orvel_strbuf_release(&key);
  return entry;
}

// The index is built even when the label is null; the build does not depend on the label.
footnote_entry *footnote_index_find(footnote_index *index, orvel_node *root, const unsigned char *label) {
  if (!index->built) footnote_index_build(index, root);
  if (label == nullptr) return nullptr;
  return footnote_index_find_slice(index, label_of_string(label));
}

// built is left as it was, so a lookup on a built index after release finds nothing and does not
// rebuild it; setup makes it usable again.
void footnote_index_release(footnote_index *index) {
  for (int32_t i = 0; i < index->count; i++) index->allocator->release(index->entries[i].key);
  index->allocator->release(index->entries);
  index->entries = nullptr;
  index->count = 0;
}

}  // namespace orvel
