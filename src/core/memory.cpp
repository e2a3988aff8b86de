// SPDX-License-Identifier: MIT
// The default allocator: the C library's, made to abort instead of failing.
#include "core/memory.h"

#include <stdio.h>
#include <stdlib.h>

namespace orvel {

void orvel_fatal(const char *message) {
  fputs(message, stderr);
  abort();
}

static void *calloc_or_abort(size_t count, size_t size) {
  void *block = calloc(count, size);
  if (!block) orvel_fatal("[orvel] calloc returned null pointer, aborting\n");
  return block;
}

// A null block makes realloc act as malloc, which is how allocate_record gets fresh memory.
// new_size must be nonzero: realloc may return null for zero, and that would abort here.
static void *realloc_or_abort(void *block, size_t new_size) {
  void *resized = realloc(block, new_size);
  if (!resized) orvel_fatal("[orvel] realloc returned null pointer, aborting\n");
  return resized;
}

orvel_mem_allocator default_mem_allocator = {calloc_or_abort, realloc_or_abort, free};

}  // namespace orvel

using namespace orvel;

// Hands out the address of the one shared object, so callers must not free it.
extern "C" orvel_mem_allocator *orvel_get_default_mem_allocator(void) { return &default_mem_allocator; }

