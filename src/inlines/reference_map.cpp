// SPDX-License-Identifier: MIT
// The map of link reference definitions: a hash table from normalized label
// to the first definition of that label.
#include <stdint.h>
#include <string.h>

#include "inlines/references.h"

namespace orvel {

namespace {

uint64_t rotate_left(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

void sip_round(uint64_t v[4]) {
  v[0] += v[1];
  v[1] = rotate_left(v[1], 13) ^ v[0];
  v[0] = rotate_left(v[0], 32);
  v[2] += v[3];
  v[3] = rotate_left(v[3], 16) ^ v[2];
  v[0] += v[3];
  v[3] = rotate_left(v[3], 21) ^ v[0];
  v[2] += v[1];
  v[1] = rotate_left(v[1], 17) ^ v[2];
  v[2] = rotate_left(v[2], 32);
}

// SipHash-1-3 of the key under the map's seed: labels come from the input,
// and a keyed hash keeps a document from choosing labels that all land in
// one probe run.
uint64_t label_hash(const uint64_t seed[2], const unsigned char *bytes, int32_t length) {
  uint64_t v[4] = {seed[0] ^ 0x736f6d6570736575ULL, seed[1] ^ 0x646f72616e646f6dULL, seed[0] ^ 0x6c7967656e657261ULL,
                   seed[1] ^ 0x7465646279746573ULL};
  int32_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    v[3] ^= word;
    sip_round(v);
    v[0] ^= word;
  }
  uint64_t last = static_cast<uint64_t>(length) << 56;
  for (int32_t k = 0; i + k < length; k++) last |= static_cast<uint64_t>(bytes[i + k]) << (8 * k);
  v[3] ^= last;
  sip_round(v);
  v[0] ^= last;
  v[2] ^= 0xff;
  sip_round(v);
  sip_round(v);
  sip_round(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

uint64_t mix64(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The seed only has to be unknown to whoever writes the document: the
// addresses of the map, of the code and of the stack differ from run to run
// where the system randomizes them. Output never depends on it.
void choose_seed(orvel_reference_map *map) {
  int on_stack = 0;
  uint64_t a = mix64(reinterpret_cast<uintptr_t>(map) ^ (reinterpret_cast<uintptr_t>(&choose_seed) << 16));
  map->hash_seed[0] = a;
  map->hash_seed[1] = mix64(a ^ reinterpret_cast<uintptr_t>(&on_stack));
}

// The slot holding the key, or the free slot where it belongs.
orvel_reference **find_slot(orvel_reference_map *map, uint64_t hash, const unsigned char *key, int32_t length) {
  uint32_t mask = map->slot_count - 1;
  for (uint32_t i = static_cast<uint32_t>(hash) & mask;; i = (i + 1) & mask) {
    orvel_reference *ref = map->slots[i];
    if (ref == nullptr ||
        (ref->key_hash == hash && ref->key_length == length && memcmp(ref->label_key, key, length) == 0)) {
      return &map->slots[i];
    }
  }
}

// Keeps the table at most half full.
void grow_slots(orvel_reference_map *map) {
  uint32_t count = map->slot_count == 0 ? 16 : map->slot_count * 2;
  orvel_reference **old = map->slots;
  uint32_t old_count = map->slot_count;
  map->slots = static_cast<orvel_reference **>(map->allocator->zeroed_alloc(count, sizeof(orvel_reference *)));
  map->slot_count = count;
  for (uint32_t i = 0; i < old_count; i++) {
    orvel_reference *ref = old[i];
    if (ref != nullptr) *find_slot(map, ref->key_hash, ref->label_key, ref->key_length) = ref;
  }
  map->allocator->release(old);
}

unsigned char *copy_string(unsigned char *to, const orvel_strbuf *from) {
  memcpy(to, from->bytes, static_cast<size_t>(from->length));
  to[from->length] = 0;
  return to;
}

}  // namespace

orvel_reference_map *reference_map_create(orvel_mem_allocator *allocator) {
  orvel_reference_map *map = static_cast<orvel_reference_map *>(allocator->zeroed_alloc(1, sizeof(orvel_reference_map)));
  map->allocator = allocator;
  orvel_strbuf_setup(allocator, &map->lookup_key, 0);
  orvel_strbuf_setup(allocator, &map->scratch_destination, 0);
  orvel_strbuf_setup(allocator, &map->scratch_title, 0);
  choose_seed(map);
  return map;
}

void reference_map_destroy(orvel_reference_map *map) {
  if (!map) return;
  orvel_mem_allocator *allocator = map->allocator;
  orvel_reference *ref = map->newest;
  while (ref) {
    orvel_reference *older = ref->chain;
    allocator->release(ref);
    ref = older;
  }
  allocator->release(map->slots);
  orvel_strbuf_release(&map->lookup_key);
  orvel_strbuf_release(&map->scratch_destination);
  orvel_strbuf_release(&map->scratch_title);
  allocator->release(map);
}

void reference_map_add(orvel_reference_map *map, orvel_slice label, orvel_slice destination, orvel_slice title) {
  orvel_strbuf *key = &map->lookup_key;
  if (!fold_label_key_into(key, label)) return;
  if (2 * (map->entry_count + 1) > map->slot_count) grow_slots(map);
  uint64_t hash = label_hash(map->hash_seed, key->bytes, key->length);
  orvel_reference **slot = find_slot(map, hash, key->bytes, key->length);
  if (*slot != nullptr) return;  // the first definition of a label wins

  orvel_strbuf *url = &map->scratch_destination, *text = &map->scratch_title;
  tidy_link_destination_into(url, destination);
  bool titled = tidy_link_title_into(text, title);
  size_t size = sizeof(orvel_reference) + static_cast<size_t>(key->length) + static_cast<size_t>(url->length) +
                static_cast<size_t>(text->length) + 3;
  orvel_reference *ref = static_cast<orvel_reference *>(map->allocator->resize(nullptr, size));
  unsigned char *strings = reinterpret_cast<unsigned char *>(ref + 1);
  ref->label_key = copy_string(strings, key);
  ref->destination = copy_string(ref->label_key + key->length + 1, url);
  ref->link_title = titled ? copy_string(ref->destination + url->length + 1, text) : nullptr;
  ref->key_hash = hash;
  ref->key_length = key->length;
  ref->destination_length = url->length;
  ref->title_length = titled ? text->length : 0;
  ref->expansion_cost = static_cast<uint32_t>(url->length) + static_cast<uint32_t>(ref->title_length);
  ref->chain = map->newest;
  map->newest = ref;
  *slot = ref;
  map->entry_count++;
}

orvel_reference *reference_map_find(orvel_reference_map *map, orvel_slice label) {
  if (!map || map->entry_count == 0) return nullptr;
  if (label.length < 1 || label.length > MAX_LINK_LABEL_LENGTH) return nullptr;
  orvel_strbuf *key = &map->lookup_key;
  if (!fold_label_key_into(key, label)) return nullptr;
  orvel_reference *ref = *find_slot(map, label_hash(map->hash_seed, key->bytes, key->length), key->bytes, key->length);
  if (!ref) return nullptr;
  if (map->cost_limit != 0) {
    uint32_t remaining = map->cost_used < map->cost_limit ? map->cost_limit - map->cost_used : 0;
    if (ref->expansion_cost > remaining) return nullptr;
  }
  map->cost_used += ref->expansion_cost;
  return ref;
}

}  // namespace orvel
