// SPDX-License-Identifier: MIT
// Counters that stop at their largest value instead of overflowing: line
// numbers of input that goes on for more than 2^31 - 1 lines.
#pragma once

#include <stdint.h>

namespace orvel {

// a + b for b >= 0, INT32_MAX when that does not fit.
inline int32_t saturating_add(int32_t a, int32_t b) { return a > INT32_MAX - b ? INT32_MAX : a + b; }

}  // namespace orvel
