// SPDX-License-Identifier: MIT
// URLs that the HTML writer must not emit unless raw HTML is allowed.
#include <string.h>

#include "recognizers/byte_classes.h"
#include "recognizers/recognizers.h"

namespace orvel {

namespace {

// A token of a media type parameter: printable ASCII but the separators.
bool is_token_byte(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  for (const char *s = "()<>@,;:\\\"/[]?="; *s != 0; s++)
    if (c == (unsigned char)*s) return false;
  return true;
}

const unsigned char *skip_token(const unsigned char *p) {
  while (is_token_byte(*p)) p++;
  return p;
}

// After "data:": one of the listed image types, then parameters
// (";name=value" or ";base64") up to the "," that starts the data.
bool is_safe_image_data(const unsigned char *p) {
  static const char *const safe_images[] = {"image/png", "image/gif", "image/jpeg", "image/webp"};
  const unsigned char *type_end = nullptr;
  for (const char *image : safe_images) {
    if (starts_with_caseless(p, image)) type_end = p + strlen(image);
  }
  if (type_end == nullptr) return false;
  p = type_end;
  while (*p == ';') {
    const unsigned char *name = p + 1;
    const unsigned char *name_end = skip_token(name);
    if (name_end == name) return false;
    if (*name_end != '=') {
      // Only "base64" stands without a value, and only last.
      return name_end - name == 6 && starts_with_caseless(name, "base64") && *name_end == ',';
    }
    p = skip_token(name_end + 1);
    if (p == name_end + 1) return false;
  }
  return *p == ',';
}

}  // namespace

int32_t match_unsafe_url(const unsigned char *input) {
  if (starts_with_caseless(input, "javascript:")) return 11;
  if (starts_with_caseless(input, "vbscript:")) return 9;
  if (starts_with_caseless(input, "file:")) return 5;
  // Inline raster images are harmless; any other data URL is not.
  if (starts_with_caseless(input, "data:")) return is_safe_image_data(input + 5) ? 0 : 5;
  return 0;
}

}  // namespace orvel
