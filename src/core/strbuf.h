// Growable, always NUL-terminated byte buffer. An empty buffer points at a
// shared static zero byte and owns nothing, so setting one up is free.
#pragma once

#include <stdint.h>

#include "orvel.h"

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
void orvel_strbuf_reset(orvel_strbuf *buf);
void orvel_strbuf_assign(orvel_strbuf *buf, const unsigned char *source, int32_t n);
void orvel_strbuf_append_byte(orvel_strbuf *buf, int byte);
void orvel_strbuf_append(orvel_strbuf *buf, const unsigned char *source, int32_t n);
void orvel_strbuf_append_cstr(orvel_strbuf *buf, const char *str);
unsigned char *orvel_strbuf_take(orvel_strbuf *buf);
void orvel_strbuf_shorten(orvel_strbuf *buf, int32_t n);
void orvel_strbuf_drop_front(orvel_strbuf *buf, int32_t n);
void orvel_strbuf_trim_end(orvel_strbuf *buf);
void orvel_strbuf_trim_both(orvel_strbuf *buf);
void orvel_strbuf_collapse_spaces(orvel_strbuf *buf);
void orvel_strbuf_remove_backslashes(orvel_strbuf *buf);

// Convenience for appending a char pointer with a length.
inline void orvel_strbuf_append_chars(orvel_strbuf *buf, const char *source, int32_t n) {
  orvel_strbuf_append(buf, reinterpret_cast<const unsigned char *>(source), n);
}
