// SPDX-License-Identifier: MIT
// The map of link reference definitions. Definitions are only collected
// while blocks are parsed; the first lookup sorts them once, keeping the
// first definition of each label, and later lookups binary-search.
#include <stdlib.h>
#include <string.h>

#include "inlines/references.h"

namespace orvel {

orvel_reference_map *reference_map_create(orvel_mem_allocator *allocator) {
  orvel_reference_map *map = static_cast<orvel_reference_map *>(allocator->zeroed_alloc(1, sizeof(orvel_reference_map)));
  map->allocator = allocator;
  orvel_strbuf_setup(allocator, &map->lookup_key, 0);
  return map;
}

static void reference_free(orvel_mem_allocator *allocator, orvel_reference *ref) {
  allocator->release(ref->label_key);
  allocator->release(ref->destination);
  allocator->release(ref->link_title);
  allocator->release(ref);
}

void reference_map_destroy(orvel_reference_map *map) {
  if (!map) return;
  orvel_mem_allocator *allocator = map->allocator;
  orvel_reference *ref = map->newest;
  while (ref) {
    orvel_reference *older = ref->chain;
    reference_free(allocator, ref);
    ref = older;
  }
  allocator->release(map->by_label);
  orvel_strbuf_release(&map->lookup_key);
  allocator->release(map);
}

static uint32_t string_length(const unsigned char *s) {
  return s ? (uint32_t)strlen(reinterpret_cast<const char *>(s)) : 0;
}

void reference_map_add(orvel_reference_map *map, orvel_slice label, orvel_slice destination, orvel_slice title) {
  orvel_mem_allocator *allocator = map->allocator;
  unsigned char *key = fold_label_key(allocator, label);
  if (!key) return;
  orvel_reference *ref = static_cast<orvel_reference *>(allocator->zeroed_alloc(1, sizeof(orvel_reference)));
  ref->label_key = key;
  ref->destination = tidy_link_destination(allocator, destination);
  ref->link_title = tidy_link_title(allocator, title);
  ref->ordinal = map->entry_count;
  ref->chain = map->newest;
  map->newest = ref;
  ref->expansion_cost = string_length(ref->destination) + string_length(ref->link_title);
  map->entry_count++;
}

// By key, then by order of definition, so the first of equal keys leads.
static int compare_references(const void *a, const void *b) {
  const orvel_reference *x = *static_cast<orvel_reference *const *>(a);
  const orvel_reference *y = *static_cast<orvel_reference *const *>(b);
  int order = strcmp(reinterpret_cast<const char *>(x->label_key), reinterpret_cast<const char *>(y->label_key));
  if (order != 0) return order;
  return x->ordinal < y->ordinal ? -1 : (x->ordinal > y->ordinal ? 1 : 0);
}

static int compare_key_to_reference(const void *key, const void *entry) {
  const orvel_reference *ref = *static_cast<orvel_reference *const *>(entry);
  return strcmp(static_cast<const char *>(key), reinterpret_cast<const char *>(ref->label_key));
}

static void build_lookup_array(orvel_reference_map *map) {
  uint32_t count = map->entry_count;
  orvel_reference **array = static_cast<orvel_reference **>(map->allocator->zeroed_alloc(count, sizeof(orvel_reference *)));
  uint32_t filled = 0;
  for (orvel_reference *ref = map->newest; ref && filled < count; ref = ref->chain) array[filled++] = ref;
  qsort(array, filled, sizeof(orvel_reference *), compare_references);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < filled; i++) {
    if (kept > 0 && strcmp(reinterpret_cast<const char *>(array[kept - 1]->label_key),
                           reinterpret_cast<const char *>(array[i]->label_key)) == 0) {
      continue;
    }
    array[kept++] = array[i];
  }
  map->by_label = array;
  map->entry_count = kept;
}

orvel_reference *reference_map_find(orvel_reference_map *map, orvel_slice label) {
  if (!map || map->entry_count == 0) return nullptr;
  if (label.length < 1 || label.length > MAX_LINK_LABEL_LENGTH) return nullptr;
  if (!fold_label_key_into(&map->lookup_key, label)) return nullptr;
  if (!map->by_label) build_lookup_array(map);
  void *found = bsearch(map->lookup_key.bytes, map->by_label, map->entry_count, sizeof(orvel_reference *),
                        compare_key_to_reference);
  if (!found) return nullptr;
  orvel_reference *ref = *static_cast<orvel_reference **>(found);
  if (map->cost_limit != 0) {
    uint32_t remaining = map->cost_used < map->cost_limit ? map->cost_limit - map->cost_used : 0;
    if (ref->expansion_cost > remaining) return nullptr;
  }
  map->cost_used += ref->expansion_cost;
  return ref;
}

}  // namespace orvel
