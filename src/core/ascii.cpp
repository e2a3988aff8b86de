// SPDX-License-Identifier: MIT
// One class per byte value; see ascii.h.
#include "core/ascii.h"

namespace orvel {

#define S ASCII_CLASS_SPACE
#define P ASCII_CLASS_PUNCT
#define D ASCII_CLASS_DIGIT
#define L ASCII_CLASS_LETTER

const unsigned char ascii_class_table[256] = {
    /* 0x00 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, S, S, S, S, S, 0, 0,
    /* 0x10 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0x20 */ S, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
    /* 0x30 */ D, D, D, D, D, D, D, D, D, D, P, P, P, P, P, P,
    /* 0x40 */ P, L, L, L, L, L, L, L, L, L, L, L, L, L, L, L,
    /* 0x50 */ L, L, L, L, L, L, L, L, L, L, L, P, P, P, P, P,
    /* 0x60 */ P, L, L, L, L, L, L, L, L, L, L, L, L, L, L, L,
    /* 0x70 */ L, L, L, L, L, L, L, L, L, L, L, P, P, P, P, 0,
    // 0x80 to 0xFF: no class.
};

#undef S
#undef P
#undef D
#undef L

}  // namespace orvel
