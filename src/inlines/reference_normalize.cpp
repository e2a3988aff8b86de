// Normalized label keys and cleaned link destinations and titles.
#include "core/strbuf.h"
#include "core/utf8.h"
#include "escape/entities.h"
#include "inlines/references.h"

unsigned char *fold_label_key(orvel_mem_allocator *allocator, orvel_slice label) {
  if (!label.bytes || label.length <= 0) return nullptr;
  orvel_strbuf key;
  orvel_strbuf_setup(allocator, &key, label.length);
  utf8_append_case_folded(&key, label.bytes, label.length);
  orvel_strbuf_trim_both(&key);
  orvel_strbuf_collapse_spaces(&key);
  if (key.length == 0) {
    orvel_strbuf_release(&key);
    return nullptr;
  }
  return orvel_strbuf_take(&key);
}

unsigned char *tidy_link_destination(orvel_mem_allocator *allocator, orvel_slice raw) {
  orvel_slice_trim(&raw);
  orvel_strbuf url;
  orvel_strbuf_setup(allocator, &url, 0);
  append_unescaped(&url, raw.bytes, raw.length);
  orvel_strbuf_remove_backslashes(&url);
  return orvel_strbuf_take(&url);
}

static bool is_title_delimiter_pair(unsigned char first, unsigned char last) {
  return (first == '"' && last == '"') || (first == '\'' && last == '\'') || (first == '(' && last == ')');
}

unsigned char *tidy_link_title(orvel_mem_allocator *allocator, orvel_slice raw) {
  if (!raw.bytes || raw.length <= 0) return nullptr;
  // A single byte cannot be both delimiters.
  if (raw.length >= 2 && is_title_delimiter_pair(raw.bytes[0], raw.bytes[raw.length - 1])) {
    raw = orvel_slice_sub(raw, 1, raw.length - 2);
  }
  orvel_strbuf title;
  orvel_strbuf_setup(allocator, &title, 0);
  append_unescaped(&title, raw.bytes, raw.length);
  orvel_strbuf_remove_backslashes(&title);
  return orvel_strbuf_take(&title);
}
