// SPDX-License-Identifier: MIT
// Calls that hand the library any int where it takes an enum, as C callers
// may. They are compiled as C (raw_enum_calls.c), where converting an int to
// an enum type is defined for every value, so the tests stay free of
// undefined behaviour themselves.
#pragma once

#include "orvel.h"

#ifdef __cplusplus
extern "C" {
#endif

orvel_node *raw_node_new(int type);
orvel_node *raw_node_new_with_mem(int type, orvel_mem_allocator *mem);
int raw_set_list_type(orvel_node *node, int type);
int raw_set_list_delim(orvel_node *node, int delim);
void raw_iter_reset(orvel_iter *iter, orvel_node *current, int event);

#ifdef __cplusplus
}
#endif
