// The default allocator and the fatal-failure path shared by the library.
#pragma once

#include <string.h>

#include "orvel.h"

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
