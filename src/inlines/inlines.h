// SPDX-License-Identifier: MIT
// The inline parser: turns the raw text of a paragraph or heading into
// inline child nodes (text, breaks, code, raw HTML, emphasis, links, images).
#pragma once

#include "orvel.h"

namespace orvel {

struct orvel_reference_map;

// Parses block's literal (literal_length bytes) and appends the resulting
// inline nodes to block as children. Reference links are resolved against
// map (which may be NULL). The block's literal is neither freed nor changed;
// the caller releases it afterwards. Only ORVEL_OPT_SMART_PUNCT and
// ORVEL_OPT_SOURCE_POS are read from options.
void parse_block_inlines(orvel_mem_allocator *allocator, orvel_node *block, orvel_reference_map *map, int options);

}  // namespace orvel
