// SPDX-License-Identifier: MIT
// The HTML writer's entry with a size hint, for callers that can estimate
// the output (the one-call conversion knows the input length).
#pragma once

#include <stdint.h>

#include "orvel.h"

namespace orvel {

// orvel_render_html with room for `reserve` bytes set aside at the start; a
// reservation much larger than the output is shrunk before returning.
char *render_html_reserving(orvel_node *root, int options, int32_t reserve);

}  // namespace orvel
