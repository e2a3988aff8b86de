// SPDX-License-Identifier: MIT
// State and callbacks of the groff man writer, shared by its node handling
// and its character escaping.
#pragma once

#include <stdint.h>

#include "core/memory.h"
#include "orvel.h"
#include "render/text_renderer.h"

namespace orvel {

// One open list item: how many blocks have been entered while it is the
// innermost open item. From the second on, the item's body is indented.
struct man_item_frame {
  int32_t blocks_seen;
};

// The number the next item of an open ordered list gets.
struct man_list_counter {
  const orvel_node *list;
  int64_t next_number;
};

struct man_writer_state {
  orvel_mem_allocator *allocator;
  man_item_frame *frames;  // stack of open items, innermost last
  int32_t frame_count;
  int32_t frame_capacity;
  man_list_counter *lists;  // stack of open lists, innermost last
  int32_t list_count;
  int32_t list_capacity;
};

// Wrapping never starts a line with "." or "'", which groff would read as
// the start of a request.
bool man_may_start_line(unsigned char byte);
void man_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next);
int man_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options);

}  // namespace orvel
