// SPDX-License-Identifier: MIT
// State and callbacks of the LaTeX writer, shared by its node handling,
// its character escaping and its code blocks.
#pragma once

#include <stdint.h>

#include "orvel.h"
#include "render/text_renderer.h"

namespace orvel {

struct latex_writer_state {
  // Ordered lists enclosing the rendered root, and those open in the walk:
  // their sum is the enumerate nesting depth.
  int32_t outer_ordered_lists;
  int32_t open_ordered_lists;
  // Whether TeX has left vertical mode in the current block: a line break
  // "\\" while it has not ends no line and stops compilation.
  bool horizontal_mode;
};

void latex_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next);
int latex_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options);
// Writes a code block's text so that nothing in it can end its environment.
void latex_write_code_block(orvel_renderer *renderer, const unsigned char *code, int32_t length);

}  // namespace orvel
