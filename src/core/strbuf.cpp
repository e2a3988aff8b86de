// SPDX-License-Identifier: MIT
// Growable byte buffer. Growth is geometric (about 1.5x + 8, a multiple of 8)
// so byte-at-a-time appends stay amortised linear.
#include "core/strbuf.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/ascii.h"
#include "core/memory.h"

namespace orvel {

unsigned char shared_empty_byte[1] = {0};

void orvel_strbuf_setup(orvel_mem_allocator *allocator, orvel_strbuf *buf, int32_t initial_capacity) {
  buf->allocator = allocator;
  buf->bytes = shared_empty_byte;
  buf->capacity = 0;
  buf->length = 0;
  // Exactly the capacity asked for (plus the terminating byte), not the
  // half again that growth adds: callers that reserve know their size.
  if (initial_capacity > 0 && initial_capacity < ORVEL_STRBUF_MAX_SIZE) {
    int32_t capacity = (initial_capacity & ~7) + 8;
    buf->bytes = static_cast<unsigned char *>(buf->allocator->resize(nullptr, static_cast<size_t>(capacity)));
    buf->capacity = capacity;
    buf->bytes[0] = 0;
  }
}

void orvel_strbuf_grow(orvel_strbuf *buf, int32_t target) {
  // The limit is tested first: growth leaves capacity up to 1.5 times the
  // limit, and a target past the limit must still abort, never fit.
  if (target > ORVEL_STRBUF_MAX_SIZE) {
    fprintf(stderr, "[orvel] orvel_strbuf_grow requests buffer with size > %d, aborting\n", ORVEL_STRBUF_MAX_SIZE);
    abort();
  }
  if (target < buf->capacity) return;
  int32_t new_capacity = ((target + target / 2) & ~7) + 8;
  void *old = buf->capacity ? buf->bytes : nullptr;
  buf->bytes = static_cast<unsigned char *>(buf->allocator->resize(old, static_cast<size_t>(new_capacity)));
  buf->capacity = new_capacity;
}

void orvel_strbuf_release(orvel_strbuf *buf) {
  if (!buf) return;
  if (buf->bytes != shared_empty_byte) buf->allocator->release(buf->bytes);
  buf->bytes = shared_empty_byte;
  buf->capacity = 0;
  buf->length = 0;
}

void orvel_strbuf_assign(orvel_strbuf *buf, const unsigned char *source, int32_t n) {
  if (!source || n <= 0) {
    orvel_strbuf_reset(buf);
    return;
  }
  if (source != buf->bytes) {
    if (n >= buf->capacity) orvel_strbuf_grow(buf, n);
    memmove(buf->bytes, source, static_cast<size_t>(n));
  }
  buf->length = n;
  buf->bytes[n] = 0;
}

void strbuf_append_byte_growing(orvel_strbuf *buf, int byte) {
  orvel_strbuf_grow(buf, buf->length + 1);
  buf->bytes[buf->length++] = static_cast<unsigned char>(byte);
  buf->bytes[buf->length] = 0;
}

void strbuf_append_growing(orvel_strbuf *buf, const unsigned char *source, int32_t n) {
  if (n <= 0) return;
  // Checked in 64 bits so that a huge n cannot wrap past the size limit.
  int64_t target = static_cast<int64_t>(buf->length) + n;
  // A source inside our own storage would dangle once grow reallocates it.
  uintptr_t from = reinterpret_cast<uintptr_t>(source), base = reinterpret_cast<uintptr_t>(buf->bytes);
  bool inside = buf->capacity > 0 && from >= base && from < base + static_cast<uintptr_t>(buf->capacity);
  orvel_strbuf_grow(buf, target > ORVEL_STRBUF_MAX_SIZE ? ORVEL_STRBUF_MAX_SIZE + 1 : static_cast<int32_t>(target));
  if (inside) source = buf->bytes + (from - base);
  memmove(buf->bytes + buf->length, source, static_cast<size_t>(n));
  buf->length += n;
  buf->bytes[buf->length] = 0;
}

void orvel_strbuf_append_cstr(orvel_strbuf *buf, const char *str) {
  size_t n = strlen(str);
  if (n > ORVEL_STRBUF_MAX_SIZE) n = static_cast<size_t>(ORVEL_STRBUF_MAX_SIZE) + 1;
  orvel_strbuf_append(buf, reinterpret_cast<const unsigned char *>(str), static_cast<int32_t>(n));
}

unsigned char *orvel_strbuf_take(orvel_strbuf *buf) {
  if (buf->capacity == 0) return static_cast<unsigned char *>(buf->allocator->zeroed_alloc(1, 1));
  unsigned char *bytes = buf->bytes;
  buf->bytes = shared_empty_byte;
  buf->capacity = 0;
  buf->length = 0;
  return bytes;
}

void orvel_strbuf_shorten(orvel_strbuf *buf, int32_t n) {
  if (n < 0) n = 0;
  if (n < buf->length) {
    buf->length = n;
    buf->bytes[n] = 0;
  }
}

void orvel_strbuf_drop_front(orvel_strbuf *buf, int32_t n) {
  if (n <= 0) return;
  int32_t k = n < buf->length ? n : buf->length;
  buf->length -= k;
  if (buf->length) memmove(buf->bytes, buf->bytes + k, static_cast<size_t>(buf->length));
  if (buf->capacity) buf->bytes[buf->length] = 0;
}

void orvel_strbuf_trim_end(orvel_strbuf *buf) {
  if (!buf->length) return;
  int32_t n = buf->length;
  while (n > 0 && ascii_is_space(static_cast<char>(buf->bytes[n - 1]))) n--;
  buf->length = n;
  buf->bytes[n] = 0;
}

void orvel_strbuf_trim_both(orvel_strbuf *buf) {
  if (!buf->length) return;
  int32_t i = 0;
  while (i < buf->length && ascii_is_space(static_cast<char>(buf->bytes[i]))) i++;
  orvel_strbuf_drop_front(buf, i);
  orvel_strbuf_trim_end(buf);
}

void orvel_strbuf_collapse_spaces(orvel_strbuf *buf) {
  bool last_was_space = false;
  int32_t w = 0;
  for (int32_t r = 0; r < buf->length; r++) {
    unsigned char c = buf->bytes[r];
    if (ascii_is_space(static_cast<char>(c))) {
      if (!last_was_space) buf->bytes[w++] = ' ';
      last_was_space = true;
    } else {
      buf->bytes[w++] = c;
      last_was_space = false;
    }
  }
  orvel_strbuf_shorten(buf, w);
}

void orvel_strbuf_remove_backslashes(orvel_strbuf *buf) {
  // Most texts have no backslash at all; the bytes before the first one
  // stay where they are.
  if (buf->length <= 0) return;
  const void *first = memchr(buf->bytes, '\\', static_cast<size_t>(buf->length));
  if (first == nullptr) return;
  int32_t w = static_cast<int32_t>(static_cast<const unsigned char *>(first) - buf->bytes);
  for (int32_t r = w; r < buf->length; r++) {
    unsigned char c = buf->bytes[r];
    if (c == '\\' && ascii_is_punct(static_cast<char>(buf->bytes[r + 1]))) c = buf->bytes[++r];
    buf->bytes[w++] = c;
  }
  if (w < buf->length) orvel_strbuf_shorten(buf, w);
}

}  // namespace orvel
