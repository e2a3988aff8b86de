// SPDX-License-Identifier: MIT
// A test allocator that counts blocks and checks that each block it is
// given back was handed out by it. Use:
//
//   counting_allocator_reset();
//   orvel_node *doc = orvel_node_new_with_mem(ORVEL_NODE_DOCUMENT, counting_allocator());
//   ...
//   orvel_node_free(doc);
//   EXPECT_EQ(counting_allocator_stats().live, 0);
//   EXPECT_EQ(counting_allocator_stats().foreign, 0);
//
// The state is process-wide (allocator entries take no context), so a test
// resets it before use. Header-only.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "orvel.h"

struct counting_allocator_counts {
  long allocations;  // blocks handed out (zeroed_alloc, resize of NULL)
  long resizes;      // resize calls on an existing block
  long releases;     // non-NULL blocks given back
  long live;         // allocations - releases
  long foreign;      // blocks given back that did not come from here
  size_t live_bytes;
};

namespace counting_allocator_detail {

// Each block carries a header in front of the caller's bytes.
struct header {
  uint64_t magic;
  size_t size;
};
constexpr uint64_t live_magic = 0x6F7276656C6D656DULL;
constexpr uint64_t dead_magic = 0x6465616462656566ULL;
constexpr size_t header_size = 16;
static_assert(sizeof(header) <= header_size);

inline counting_allocator_counts counts;

inline header *header_of(void *block) {
  return reinterpret_cast<header *>(static_cast<unsigned char *>(block) - header_size);
}

inline void *wrap(void *raw, size_t size) {
  if (raw == nullptr) abort();  // allocators must never return NULL
  header *h = static_cast<header *>(raw);
  h->magic = live_magic;
  h->size = size;
  return static_cast<unsigned char *>(raw) + header_size;
}

inline void *zeroed_alloc(size_t count, size_t size) {
  size_t bytes = count * size;
  void *raw = calloc(1, header_size + bytes);
  counts.allocations++;
  counts.live++;
  counts.live_bytes += bytes;
  return wrap(raw, bytes);
}

inline void *resize(void *block, size_t new_size) {
  if (block == nullptr) {
    counts.allocations++;
    counts.live++;
    counts.live_bytes += new_size;
    return wrap(malloc(header_size + new_size), new_size);
  }
  header *h = header_of(block);
  if (h->magic != live_magic) {
    counts.foreign++;
    abort();  // continuing would corrupt the heap
  }
  counts.resizes++;
  counts.live_bytes = counts.live_bytes - h->size + new_size;
  return wrap(realloc(h, header_size + new_size), new_size);
}

inline void release(void *block) {
  if (block == nullptr) return;
  header *h = header_of(block);
  if (h->magic != live_magic) {
    counts.foreign++;
    return;  // not ours (or freed twice): leave it alone
  }
  h->magic = dead_magic;
  counts.releases++;
  counts.live--;
  counts.live_bytes -= h->size;
  free(h);
}

inline orvel_mem_allocator record = {zeroed_alloc, resize, release};

}  // namespace counting_allocator_detail

inline orvel_mem_allocator *counting_allocator() { return &counting_allocator_detail::record; }

inline const counting_allocator_counts &counting_allocator_stats() { return counting_allocator_detail::counts; }

inline void counting_allocator_reset() { memset(&counting_allocator_detail::counts, 0, sizeof(counting_allocator_counts)); }
