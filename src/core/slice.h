// SPDX-License-Identifier: MIT
// A view of bytes owned elsewhere. Never owns, never freed.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/ascii.h"
#include "orvel.h"

namespace orvel {

struct orvel_slice {
  const unsigned char *bytes;
  int32_t length;
};

inline orvel_slice orvel_slice_make(const unsigned char *bytes, int32_t length) {
  orvel_slice s;
  s.bytes = bytes;
  s.length = length;
  return s;
}

// The view of n bytes starting pos bytes into the slice.
inline orvel_slice orvel_slice_sub(orvel_slice slice, int32_t pos, int32_t n) {
  return orvel_slice_make(slice.bytes + pos, n);
}

inline void orvel_slice_trim_start(orvel_slice *slice) {
  while (slice->length > 0 && ascii_is_space(slice->bytes[0])) {
    slice->bytes++;
    slice->length--;
  }
}

inline void orvel_slice_trim_end(orvel_slice *slice) {
  while (slice->length > 0 && ascii_is_space(slice->bytes[slice->length - 1])) slice->length--;
}

inline void orvel_slice_trim(orvel_slice *slice) {
  orvel_slice_trim_start(slice);
  orvel_slice_trim_end(slice);
}

// A fresh NUL-terminated copy from the allocator; the caller owns it.
unsigned char *orvel_slice_copy_out(orvel_mem_allocator *allocator, orvel_slice slice);

}  // namespace orvel
