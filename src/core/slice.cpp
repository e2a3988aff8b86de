// SPDX-License-Identifier: MIT
#include "core/slice.h"

namespace orvel {

unsigned char *orvel_slice_copy_out(orvel_mem_allocator *allocator, orvel_slice slice) {
  // A negative length counts as empty and yields just the NUL.
  int32_t n = slice.length > 0 ? slice.length : 0;
  unsigned char *copy = static_cast<unsigned char *>(allocator->resize(nullptr, static_cast<size_t>(n) + 1));
  // An empty slice may have null bytes, which memcpy must not receive.
  if (n) memcpy(copy, slice.bytes, static_cast<size_t>(n));
  copy[n] = 0;
  return copy;
}

}  // namespace orvel
