// SPDX-License-Identifier: MIT
// Shared by the libFuzzer targets: reading parameters off the front of the
// fuzzer's bytes, and the fault report. Header-only.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "orvel.h"

namespace fuzz {

// Consumes bytes from the front of the input; 0 once it is used up.
struct input_bytes {
  const uint8_t *data;
  size_t size;

  uint8_t byte() {
    if (size == 0) return 0;
    size--;
    return *data++;
  }
  std::string rest() const { return std::string(reinterpret_cast<const char *>(data), size); }
};

// Option bits that change the tree or the output, picked by one byte.
inline int options_from(uint8_t bits) {
  int options = 0;
  if (bits & 1) options |= ORVEL_OPT_SOURCE_POS;
  if (bits & 2) options |= ORVEL_OPT_HARD_BREAKS;
  if (bits & 4) options |= ORVEL_OPT_NO_BREAKS;
  if (bits & 8) options |= ORVEL_OPT_CHECK_UTF8;
  if (bits & 16) options |= ORVEL_OPT_SMART_PUNCT;
  if (bits & 32) options |= ORVEL_OPT_RAW_HTML;
  return options;
}

// Takes a writer's result, released to the allocator of the rendered tree.
inline std::string take(char *text, orvel_mem_allocator *mem = orvel_get_default_mem_allocator()) {
  if (text == nullptr) return "(null)";
  std::string out(text);
  mem->release(text);
  return out;
}

// A broken property: print what differs and abort so that libFuzzer keeps
// the input.
[[noreturn]] inline void fault(const char *what, const std::string &expected, const std::string &actual) {
  fprintf(stderr, "fault: %s\n--- expected\n%s\n--- actual\n%s\n", what, expected.c_str(), actual.c_str());
  abort();
}

}  // namespace fuzz
