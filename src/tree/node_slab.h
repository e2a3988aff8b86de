// SPDX-License-Identifier: MIT
// Node records cut from slabs. The parsers make nodes by the hundred
// thousand; taking each from the allocator on its own costs a call to it per
// node and scatters the tree over the heap. A slab is one block from the
// owner's allocator that records are cut from in order; each record keeps
// its distance from the slab's start, and the slab counts its live records,
// so any node can still be freed on its own, at any time, even after the
// parser and the rest of its document are gone: the slab goes back to the
// allocator with its last record.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "tree/node.h"

namespace orvel {

struct node_slab {
  orvel_mem_allocator *allocator;
  // While a slab_source cuts from the slab: slab_bias minus the records
  // freed so far; afterwards: the records cut and not yet freed. Atomic:
  // parts of one document may be freed on different threads.
  std::atomic<uint32_t> live;
  uint32_t size;  // bytes, header included
};

// Where a parser cuts records: the current slab and how far it is used.
struct slab_source {
  orvel_mem_allocator *allocator;
  node_slab *slab;  // NULL before the first record
  uint32_t used;    // bytes of slab used, header included
  uint32_t cut;     // records cut from slab
  uint32_t next_size;
};

void slab_source_setup(slab_source *source, orvel_mem_allocator *allocator);
// Gives up the current slab (freed now if all its records already are).
void slab_source_release(slab_source *source);

// A zeroed record for a node of the given type, with type, slab offset and
// (through the slab) allocator set. Types that hold a literal or type data
// get extra bytes after the record, not zeroed; other types get the short
// record. Records too large for a slab are allocated alone.
orvel_node *slab_new_node(slab_source *source, uint16_t type, size_t extra);
// A zeroed record of the given type allocated on its own from mem, for
// nodes made one at a time.
orvel_node *node_record_alone(orvel_mem_allocator *mem, uint16_t type);

// Frees node records, one at a time or many in a row. Records of one slab
// freed one after another (as a tree walk frees them) cost one update of
// the slab's count.
struct record_release {
  node_slab *slab = nullptr;
  uint32_t count = 0;
};
void release_record(record_release *batch, orvel_node *node);
void finish_record_release(record_release *batch);

}  // namespace orvel
