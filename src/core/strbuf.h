// SPDX-License-Identifier: MIT
// Growable, always NUL-terminated byte buffer. An empty buffer points at a
// shared static zero byte and owns nothing, so setting one up is free.
#pragma once

#include <stdint.h>
#include <string.h>

#include "orvel.h"

namespace orvel {

#define ORVEL_STRBUF_MAX_SIZE 0x3FFFFFFF

struct orvel_strbuf {
  orvel_mem_allocator *allocator;
  unsigned char *bytes;
  int32_t capacity;  // 0 exactly when bytes == shared_empty_byte
  int32_t length;
};

extern unsigned char shared_empty_byte[1];

void orvel_strbuf_setup(orvel_mem_allocator *allocator, orvel_strbuf *buf, int32_t initial_capacity);
void orvel_strbuf_grow(orvel_strbuf *buf, int32_t target);
void orvel_strbuf_release(orvel_strbuf *buf);
void orvel_strbuf_assign(orvel_strbuf *buf, const unsigned char *source, int32_t n);
// The general forms of the appends below, which grow the buffer.
void strbuf_append_growing(orvel_strbuf *buf, const unsigned char *source, int32_t n);
void strbuf_append_byte_growing(orvel_strbuf *buf, int byte);
void orvel_strbuf_append_cstr(orvel_strbuf *buf, const char *str);
unsigned char *orvel_strbuf_take(orvel_strbuf *buf);
void orvel_strbuf_shorten(orvel_strbuf *buf, int32_t n);
void orvel_strbuf_drop_front(orvel_strbuf *buf, int32_t n);
void orvel_strbuf_trim_end(orvel_strbuf *buf);
void orvel_strbuf_trim_both(orvel_strbuf *buf);
void orvel_strbuf_collapse_spaces(orvel_strbuf *buf);
void orvel_strbuf_remove_backslashes(orvel_strbuf *buf);

// Appends are inline for the common case where the bytes fit.
// memcpy for the short copies that dominate (text pieces, markup): up to
// 16 bytes are moved inline with two overlapping loads and stores of 8, 4
// or 1 bytes, all within the n bytes of source and destination, every
// load before any store.
inline void copy_short_or_long(unsigned char *dst, const unsigned char *src, size_t n) {
  if (n > 16) {
    memcpy(dst, src, n);
  } else if (n >= 8) {
    uint64_t head, tail;
    memcpy(&head, src, 8);
    memcpy(&tail, src + n - 8, 8);
    memcpy(dst, &head, 8);
    memcpy(dst + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    memcpy(&head, src, 4);
    memcpy(&tail, src + n - 4, 4);
    memcpy(dst, &head, 4);
    memcpy(dst + n - 4, &tail, 4);
  } else if (n > 0) {
    // One to three bytes: first, middle (or first again) and last.
    unsigned char first = src[0], middle = src[n / 2], last = src[n - 1];
    dst[0] = first;
    dst[n / 2] = middle;
    dst[n - 1] = last;
  }
}

inline void orvel_strbuf_reset(orvel_strbuf *buf) {
  buf->length = 0;
  if (buf->capacity > 0) buf->bytes[0] = 0;
}

// Growth can leave capacity above the content limit, so the fast paths
// also check the limit; the slow ones abort when it is passed.
inline bool strbuf_has_room(const orvel_strbuf *buf, int32_t n) {
  return n < buf->capacity - buf->length && n <= ORVEL_STRBUF_MAX_SIZE - buf->length;
}

inline void orvel_strbuf_append_byte(orvel_strbuf *buf, int byte) {
  if (!strbuf_has_room(buf, 1)) {
    strbuf_append_byte_growing(buf, byte);
    return;
  }
  buf->bytes[buf->length++] = static_cast<unsigned char>(byte);
  buf->bytes[buf->length] = 0;
}

// source may lie in the buffer's own storage: growing then follows it.
inline void orvel_strbuf_append(orvel_strbuf *buf, const unsigned char *source, int32_t n) {
  if (n <= 0) return;
  if (!strbuf_has_room(buf, n)) {
    strbuf_append_growing(buf, source, n);
    return;
  }
  // Fits: nothing moves, so a source in our own storage stays valid.
  memmove(buf->bytes + buf->length, source, static_cast<size_t>(n));
  buf->length += n;
  buf->bytes[buf->length] = 0;
}

// Convenience for appending a char pointer with a length.
inline void orvel_strbuf_append_chars(orvel_strbuf *buf, const char *source, int32_t n) {
  orvel_strbuf_append(buf, reinterpret_cast<const unsigned char *>(source), n);
}

// orvel_strbuf_append for hot paths: inline when the bytes fit, which is
// nearly always. source must not lie in buf's own storage.
inline void orvel_strbuf_put(orvel_strbuf *buf, const unsigned char *source, int32_t n) {
  if (n <= 0) return;
  if (!strbuf_has_room(buf, n)) {
    strbuf_append_growing(buf, source, n);
    return;
  }
  copy_short_or_long(buf->bytes + buf->length, source, static_cast<size_t>(n));
  buf->length += n;
  buf->bytes[buf->length] = 0;
}

}  // namespace orvel
