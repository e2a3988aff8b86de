// SPDX-License-Identifier: MIT
// Cutting node records from slabs and freeing them.
#include "tree/node_slab.h"

#include <string.h>

#include <new>

// Address sanitizer builds keep every record at full size and make the
// bytes a short record does not have unreadable, so that a read of a field
// the record lacks is reported.
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_CHECK_SHORT_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_CHECK_SHORT_RECORDS 1
#endif
#endif
#if defined(ORVEL_CHECK_SHORT_RECORDS)
#include <sanitizer/asan_interface.h>
#endif

namespace orvel {

namespace {

// Slabs grow from a size a one-line document does not regret to one that
// makes the allocator's share of a record negligible.
const uint32_t first_slab_size = 4 * 1024;
const uint32_t largest_slab_size = 64 * 1024;
// A record's offset in its slab is kept in 16 bits.
static_assert(largest_slab_size <= 65536);
// Records above this go to the allocator alone, so a slab never wastes
// more than this much at its end.
const size_t largest_slab_record = 1024;

constexpr size_t round_to_8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

constexpr size_t slab_header = round_to_8(sizeof(node_slab));

// Far above the records a slab can hold, so that the count cannot reach
// zero while records are still being cut: the source counts its cuts
// locally and settles them when it leaves the slab.
const uint32_t slab_bias = 0x80000000u;

#if defined(ORVEL_CHECK_SHORT_RECORDS)
constexpr size_t record_bytes(uint16_t type, size_t extra) {
  (void)type;
  return round_to_8(sizeof(orvel_node) + extra);
}
void guard_short_record(orvel_node *node) {
  if (node_type_is_short(node->type)) {
    __asan_poison_memory_region(reinterpret_cast<char *>(node) + short_node_record,
                                sizeof(orvel_node) - short_node_record);
  }
}
void unguard_slab(node_slab *slab) { __asan_unpoison_memory_region(slab, slab->size); }
#else
// Short records take no extra bytes: nothing follows them.
constexpr size_t record_bytes(uint16_t type, size_t extra) {
  return node_type_is_short(type) ? short_node_record : round_to_8(sizeof(orvel_node) + extra);
}
void guard_short_record(orvel_node *) {}
void unguard_slab(node_slab *) {}
#endif

void drop_references(node_slab *slab, uint32_t count) {
  if (slab->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
    unguard_slab(slab);
    slab->allocator->release(slab);
  }
}

void leave_slab(slab_source *source) {
  if (source->slab != nullptr) drop_references(source->slab, slab_bias - source->cut);
  source->slab = nullptr;
  source->used = 0;
  source->cut = 0;
}

node_slab *new_slab(orvel_mem_allocator *mem, size_t size, uint32_t live) {
  node_slab *slab = static_cast<node_slab *>(mem->resize(nullptr, size));
  slab->allocator = mem;
  new (&slab->live) std::atomic<uint32_t>(live);
  slab->size = static_cast<uint32_t>(size);
  return slab;
}

// A slab that holds one record, given back with it.
orvel_node *alone_in_slab(orvel_mem_allocator *mem, uint16_t type, size_t size) {
  node_slab *slab = new_slab(mem, slab_header + size, 1);
  orvel_node *node = reinterpret_cast<orvel_node *>(reinterpret_cast<char *>(slab) + slab_header);
  clear_node_record(node, type);
  node->type = type;
  node->slab_offset = static_cast<uint16_t>(slab_header);
  guard_short_record(node);
  return node;
}

}  // namespace

static_assert(offsetof(node_slab, allocator) == 0, "node_allocator reads the slab's first field");

void slab_source_setup(slab_source *source, orvel_mem_allocator *allocator) {
  source->allocator = allocator;
  source->slab = nullptr;
  source->used = 0;
  source->cut = 0;
  source->next_size = first_slab_size;
}

void slab_source_release(slab_source *source) { leave_slab(source); }

// Records that need a new slab, or a block of their own. Kept apart so
// that the common path stays short.
[[gnu::noinline]] static orvel_node *slab_new_node_slow(slab_source *source, uint16_t type, size_t extra) {
  size_t size = record_bytes(type, extra);
  if (size > largest_slab_record) return alone_in_slab(source->allocator, type, size);
  leave_slab(source);
  uint32_t slab_size = source->next_size;
  if (source->next_size < largest_slab_size) source->next_size *= 2;
  source->slab = new_slab(source->allocator, slab_size, slab_bias);
  source->used = static_cast<uint32_t>(slab_header);
  return slab_new_node(source, type, extra);
}

orvel_node *slab_new_node(slab_source *source, uint16_t type, size_t extra) {
  size_t size = record_bytes(type, extra);
  node_slab *slab = source->slab;
  if (size > largest_slab_record || slab == nullptr || source->used + size > slab->size) {
    return slab_new_node_slow(source, type, extra);
  }
  orvel_node *node = reinterpret_cast<orvel_node *>(reinterpret_cast<char *>(slab) + source->used);
  clear_node_record(node, type);
  node->type = type;
  node->slab_offset = static_cast<uint16_t>(source->used);
  guard_short_record(node);
  source->used += static_cast<uint32_t>(size);
  source->cut++;
  return node;
}

orvel_node *node_record_alone(orvel_mem_allocator *mem, uint16_t type) {
  return alone_in_slab(mem, type, record_bytes(type, 0));
}

void release_record(record_release *batch, orvel_node *node) {
  node_slab *slab = reinterpret_cast<node_slab *>(reinterpret_cast<char *>(node) - node->slab_offset);
  if (slab != batch->slab) {
    finish_record_release(batch);
    batch->slab = slab;
  }
  batch->count++;
}

void finish_record_release(record_release *batch) {
  if (batch->slab != nullptr) drop_references(batch->slab, batch->count);
  batch->slab = nullptr;
  batch->count = 0;
}

}  // namespace orvel
