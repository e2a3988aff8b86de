// SPDX-License-Identifier: MIT
// The XML writer's pieces, for output written a top-level block at a time:
// the prologue, then an element start on entering each node and an element
// end on leaving it, with one indentation counter for the whole document.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"

namespace orvel {

void append_xml_prologue(orvel_strbuf *buffer);
void append_element_start(orvel_strbuf *buffer, orvel_node *node, int32_t *indentation, int options);
void append_element_end(orvel_strbuf *buffer, orvel_node *node, int32_t *indentation);

}  // namespace orvel
