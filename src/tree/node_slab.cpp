// SPDX-License-Identifier: MIT
// Cutting node records from slabs and freeing them.
#include "tree/node_slab.h"

#include <string.h>

#include <new>

namespace orvel {

namespace {

// Slabs grow from a size a one-line document does not regret to one that
// makes the allocator's share of a record negligible.
const uint32_t first_slab_size = 4 * 1024;
const uint32_t largest_slab_size = 64 * 1024;
// A record's offset in its slab is kept in 16 bits.
static_assert(largest_slab_size <= 65536);
// Records above this go to the allocator alone, so a slab never wastes
// more than this much at its end.
const size_t largest_slab_record = 1024;

size_t round_to_8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

const size_t slab_header = round_to_8(sizeof(node_slab));

// Far above the records a slab can hold, so that the count cannot reach
// zero while records are still being cut: the source counts its cuts
// locally and settles them when it leaves the slab.
const uint32_t slab_bias = 0x80000000u;

void drop_references(node_slab *slab, uint32_t count) {
  if (slab->live.fetch_sub(count, std::memory_order_acq_rel) == count) slab->allocator->release(slab);
}

void leave_slab(slab_source *source) {
  if (source->slab != nullptr) drop_references(source->slab, slab_bias - source->cut);
  source->slab = nullptr;
  source->used = 0;
  source->cut = 0;
}

}  // namespace

void slab_source_setup(slab_source *source, orvel_mem_allocator *allocator) {
  source->allocator = allocator;
  source->slab = nullptr;
  source->used = 0;
  source->cut = 0;
  source->next_size = first_slab_size;
}

void slab_source_release(slab_source *source) { leave_slab(source); }

orvel_node *slab_new_node(slab_source *source, size_t extra) {
  size_t size = round_to_8(sizeof(orvel_node) + extra);
  orvel_node *node;
  if (size > largest_slab_record) {
    node = static_cast<orvel_node *>(source->allocator->resize(nullptr, size));
    clear_node_record(node);
  } else {
    node_slab *slab = source->slab;
    if (slab == nullptr || source->used + size > slab->size) {
      leave_slab(source);
      uint32_t slab_size = source->next_size;
      if (source->next_size < largest_slab_size) source->next_size *= 2;
      slab = static_cast<node_slab *>(source->allocator->resize(nullptr, slab_size));
      slab->allocator = source->allocator;
      new (&slab->live) std::atomic<uint32_t>(slab_bias);
      slab->size = slab_size;
      source->slab = slab;
      source->used = static_cast<uint32_t>(slab_header);
    }
    node = reinterpret_cast<orvel_node *>(reinterpret_cast<char *>(slab) + source->used);
    clear_node_record(node);
    node->slab_offset = static_cast<uint16_t>(source->used);
    source->used += static_cast<uint32_t>(size);
    source->cut++;
  }
  node->allocator = source->allocator;
  return node;
}

void release_record(record_release *batch, orvel_node *node) {
  if (node->slab_offset == 0) {
    node->allocator->release(node);
    return;
  }
  node_slab *slab = reinterpret_cast<node_slab *>(reinterpret_cast<char *>(node) - node->slab_offset);
  if (slab != batch->slab) {
    finish_record_release(batch);
    batch->slab = slab;
  }
  batch->count++;
}

void finish_record_release(record_release *batch) {
  if (batch->slab != nullptr) drop_references(batch->slab, batch->count);
  batch->slab = nullptr;
  batch->count = 0;
}

}  // namespace orvel
