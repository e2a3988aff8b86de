// SPDX-License-Identifier: MIT
// Lookups into the generated Unicode tables (unicode_tables.cpp, written by
// tools/gen_unicode_tables.py). Both are constant time.
#pragma once

#include <stdint.h>

namespace orvel {

// The full case folding of a code point as a byte count followed by that
// many UTF-8 bytes, or NULL when the code point folds to itself.
const unsigned char *case_folding_of(int32_t code_point);
// Punctuation above ASCII: general categories P* as of Unicode 7.0.
bool is_non_ascii_punctuation(int32_t code_point);

}  // namespace orvel
