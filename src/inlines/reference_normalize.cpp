// SPDX-License-Identifier: MIT
// Normalized label keys and cleaned link destinations and titles.
#include "core/strbuf.h"
#include "core/utf8.h"
#include "escape/entities.h"
#include "inlines/references.h"

namespace orvel {

bool fold_label_key_into(orvel_strbuf *key, orvel_slice label) {
  orvel_strbuf_reset(key);
  if (!label.bytes || label.length <= 0) return false;
  orvel_strbuf_grow(key, label.length);
  utf8_append_case_folded(key, label.bytes, label.length);
  orvel_strbuf_trim_both(key);
  orvel_strbuf_collapse_spaces(key);
  return key->length > 0;
}

unsigned char *fold_label_key(orvel_mem_allocator *allocator, orvel_slice label) {
  orvel_strbuf key;
  orvel_strbuf_setup(allocator, &key, 0);
  if (!fold_label_key_into(&key, label)) {
    orvel_strbuf_release(&key);
    return nullptr;
  }
  return orvel_strbuf_take(&key);
}

// The raw destination is taken whole: blanks inside "<...>" belong to it,
// and a bare one holds none.
void tidy_link_destination_into(orvel_strbuf *url, orvel_slice raw) {
  orvel_strbuf_reset(url);
  append_escapes_decoded(url, raw.bytes, raw.length);
}

static bool is_title_delimiter_pair(unsigned char first, unsigned char last) {
  return (first == '"' && last == '"') || (first == '\'' && last == '\'') || (first == '(' && last == ')');
}

bool tidy_link_title_into(orvel_strbuf *title, orvel_slice raw) {
  orvel_strbuf_reset(title);
  if (!raw.bytes || raw.length <= 0) return false;
  // A single byte cannot be both delimiters.
  if (raw.length >= 2 && is_title_delimiter_pair(raw.bytes[0], raw.bytes[raw.length - 1])) {
    raw = orvel_slice_sub(raw, 1, raw.length - 2);
  }
  append_escapes_decoded(title, raw.bytes, raw.length);
  return true;
}

}  // namespace orvel
