// SPDX-License-Identifier: MIT
// URLs that the HTML writer must not emit unless raw HTML is allowed.
#include "recognizers/byte_classes.h"
#include "recognizers/recognizers.h"

namespace orvel {

int32_t match_unsafe_url(const unsigned char *input) {
  if (starts_with_caseless(input, "javascript:")) return 11;
  if (starts_with_caseless(input, "vbscript:")) return 9;
  if (starts_with_caseless(input, "file:")) return 5;
  if (starts_with_caseless(input, "data:")) {
    // Inline raster images are harmless.
    static const char *const safe_images[] = {"image/png", "image/gif", "image/jpeg", "image/webp"};
    for (const char *image : safe_images)
      if (starts_with_caseless(input + 5, image)) return 0;
    return 5;
  }
  return 0;
}

}  // namespace orvel
