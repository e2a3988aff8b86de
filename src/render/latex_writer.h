// SPDX-License-Identifier: MIT
// State and callbacks of the LaTeX writer, shared by its node handling,
// its character escaping and its code blocks.
#pragma once

#include <stdint.h>

#include "orvel.h"
#include "render/text_renderer.h"

namespace orvel {

// An open list or quote; a flattened list numbers its items itself.
struct latex_container_frame {
  bool flattened;
  int64_t next_number;
};

struct latex_writer_state {
  orvel_mem_allocator *allocator;
  // Whether TeX has left vertical mode in the current block: a line break
  // "\\" while it has not ends no line and stops compilation.
  bool horizontal_mode;
  // TeX nests at most four itemize and four enumerate environments and six
  // list-like environments (quotes included) in all; deeper ones are
  // flattened into paragraphs. Open environments by kind, and per open
  // list whether it was flattened (innermost last).
  int32_t open_itemize;
  int32_t open_enumerate;
  int32_t open_environments;
  latex_container_frame *containers;
  int32_t container_count;
  int32_t container_capacity;
  // Open font and link groups; past a depth TeX's grouping limit would be
  // reached, so deeper ones are written as their text alone.
  int32_t open_groups;
};

void latex_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next);
int latex_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options);
// Writes a code block's text so that nothing in it can end its environment.
void latex_write_code_block(orvel_renderer *renderer, const unsigned char *code, int32_t length);

}  // namespace orvel
