// SPDX-License-Identifier: MIT
#include "recognizers/recognizers.h"

namespace orvel {

// Recognizers stop at the first NUL, so the slice is terminated in place for
// the call; the byte after the slice belongs to the same storage (a strbuf's
// terminator or a later byte) and gets its old value back.
int32_t match_at(orvel_recognizer recognizer, const orvel_slice *slice, int32_t offset) {
  if (slice == nullptr || slice->bytes == nullptr) return 0;
  if (offset < 0 || offset > slice->length) return 0;
  unsigned char *end = const_cast<unsigned char *>(slice->bytes) + slice->length;
  unsigned char saved = *end;
  *end = 0;
  int32_t result = recognizer(slice->bytes + offset);
  *end = saved;
  return result;
}

}  // namespace orvel
