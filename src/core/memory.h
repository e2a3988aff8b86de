// The default allocator and the fatal-failure path shared by the library.
#pragma once

#include "orvel.h"

// calloc/realloc/free; the allocating entries abort with a message instead
// of returning NULL.
extern orvel_mem_allocator default_mem_allocator;

// Writes message (already ending in ", aborting\n") to stderr and aborts.
[[noreturn]] void orvel_fatal(const char *message);
