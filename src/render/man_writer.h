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
  // Output positions of "." and "'" written right after a break point: if
  // wrapping later breaks the line there, they start a line and must be
  // guarded from groff, which would read them as a request.
  int32_t *guard_positions;
  int32_t guard_count;
  int32_t guard_capacity;
};

void man_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next);
int man_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options);

}  // namespace orvel
