// SPDX-License-Identifier: MIT
// A set of earlier positions of a backtracking search whose choices a
// failure depends on, for jumping back past the positions that played no
// part in it. It is kept small and conservative: every position below a
// floor is in it, and past a few listed positions the lowest one is
// folded into the floor, so the set only ever grows.
#pragma once

#include <stdint.h>

namespace orvel {

struct conflict_set {
  static constexpr int32_t capacity = 2;
  int32_t floor;  // every position below it is in the set
  int32_t count;
  int32_t listed[capacity];  // at or above the floor, in no order
  bool derived;  // depends on something that the search's states do not name
};

inline void conflict_clear(conflict_set *set) {
  set->floor = 0;
  set->count = 0;
  set->derived = false;
}

// Adds every position below end.
inline void conflict_add_below(conflict_set *set, int32_t end) {
  if (end <= set->floor) return;
  set->floor = end;
  int32_t kept = 0;
  for (int32_t i = 0; i < set->count; i++) {
    if (set->listed[i] >= end) set->listed[kept++] = set->listed[i];
  }
  set->count = kept;
}

inline void conflict_add(conflict_set *set, int32_t position) {
  if (position < set->floor) return;
  for (int32_t i = 0; i < set->count; i++) {
    if (set->listed[i] == position) return;
  }
  if (set->count == conflict_set::capacity) {
    int32_t lowest = position;
    for (int32_t i = 0; i < set->count; i++) lowest = set->listed[i] < lowest ? set->listed[i] : lowest;
    conflict_add_below(set, lowest + 1);
    if (position == lowest) return;
  }
  set->listed[set->count++] = position;
}

// The latest position in the set, -1 if it is empty.
inline int32_t conflict_latest(const conflict_set *set) {
  int32_t latest = set->floor - 1;
  for (int32_t i = 0; i < set->count; i++) latest = set->listed[i] > latest ? set->listed[i] : latest;
  return latest;
}

// Adds from to into, less the positions at or past end.
inline void conflict_union(conflict_set *into, const conflict_set *from, int32_t end = INT32_MAX) {
  conflict_add_below(into, from->floor < end ? from->floor : end);
  for (int32_t i = 0; i < from->count; i++) {
    if (from->listed[i] < end) conflict_add(into, from->listed[i]);
  }
  into->derived = into->derived || from->derived;
}

// Adds from to into, less from's latest position, which is into's own.
inline void conflict_merge(conflict_set *into, const conflict_set *from) {
  conflict_union(into, from, conflict_latest(from));
}

}  // namespace orvel
