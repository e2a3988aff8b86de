// SPDX-License-Identifier: MIT
#include "raw_enum_calls.h"

// Passes each call on to the matching orvel function, casting the int to the enum type without a
// range check, so out-of-range values reach the library and any result comes back unchanged.
orvel_node *raw_node_new(int type) { return orvel_node_new((orvel_node_type)type); }

orvel_node *raw_node_new_with_mem(int type, orvel_mem_allocator *mem) {
  return orvel_node_new_with_mem((orvel_node_type)type, mem);
}

int raw_set_list_type(orvel_node *node, int type) { return orvel_node_set_list_type(node, (orvel_list_type)type); }

int raw_set_list_delim(orvel_node *node, int delim) { return orvel_node_set_list_delim(node, (orvel_delim_type)delim); }

void raw_iter_reset(orvel_iter *iter, orvel_node *current, int event) {
  orvel_iter_reset(iter, current, (orvel_event_type)event);
}
