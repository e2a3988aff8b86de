// The HTML writer's entry with a size hint, for callers that can estimate
// the output (the one-call conversion knows the input length).
#pragma once

#include <stdint.h>

#include "orvel.h"

// orvel_render_html with room for `reserve` bytes set aside at the start; a
// reservation much larger than the output is shrunk before returning. With
// consume set, the tree is freed as it is written (each node right after
// its last event, while it is still in the cache): root must then be the
// top of a tree the caller owns, and is gone when this returns.
char *render_html_reserving(orvel_node *root, int options, int32_t reserve, bool consume);
