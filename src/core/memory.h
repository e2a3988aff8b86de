// SPDX-License-Identifier: MIT
// The default allocator, the fatal-failure path and the allocation helpers
// shared by the library.
#pragma once

#include <stdint.h>
#include <string.h>

#include "orvel.h"

namespace orvel {

// calloc/realloc/free; the allocating entries abort with a message instead
// of returning NULL.
extern orvel_mem_allocator default_mem_allocator;

// Writes message (already ending in ", aborting\n") to stderr and aborts.
[[noreturn]] void orvel_fatal(const char *message);

// A zeroed block for a small record. Taken with resize and cleared here
// rather than with zeroed_alloc: the C library's calloc bypasses the
// per-thread cache that its malloc serves small blocks from, and records
// are allocated by the hundred thousand.
inline void *allocate_record(orvel_mem_allocator *mem, size_t size) {
  void *block = mem->resize(nullptr, size);
  memset(block, 0, size);
  return block;
}

// Grows the array *items (through allocator) so that it holds at least
// needed entries; the capacity doubles from 8, up to the largest int32_t.
template <typename T>
void reserve_array(orvel_mem_allocator *allocator, T **items, int32_t *capacity, int32_t needed) {
  if (needed <= *capacity) return;
  int32_t grown = *capacity < 8 ? 8 : *capacity;
  while (grown < needed) grown = grown > 0x3FFFFFFF ? 0x7FFFFFFF : grown * 2;
  *items = static_cast<T *>(allocator->resize(*items, static_cast<size_t>(grown) * sizeof(T)));
  *capacity = grown;
}

}  // namespace orvel
