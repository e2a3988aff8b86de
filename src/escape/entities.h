// SPDX-License-Identifier: MIT
// Entity ("&amp;") and numeric ("&#35;", "&#x22;") character references.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"

namespace orvel {

// One named reference of the HTML5 list, name without "&" and ";".
struct named_entity {
  const char *name;
  unsigned char utf8[8];  // one or two code points, NUL-padded
};

#define NAMED_ENTITY_COUNT 2125

// Sorted by name in plain unsigned byte order (generated table).
extern const named_entity named_entity_table[NAMED_ENTITY_COUNT];

// text points just after an "&", size bytes are available there. If a
// complete reference starts there, appends its text to dest and returns the
// bytes consumed (the ";" included, the "&" not); otherwise returns 0 and
// appends nothing.
int32_t decode_character_reference(orvel_strbuf *dest, const unsigned char *text, int32_t size);

// Appends text with every reference decoded and returns 1; when the
// non-empty text holds no "&" at all, appends nothing and returns 0 so the
// caller can keep using the input bytes. An empty text returns 1.
int unescape_references(orvel_strbuf *dest, const unsigned char *text, int32_t size);

// Always appends the decoded text (the bytes unchanged when there is no "&").
void append_unescaped(orvel_strbuf *dest, const unsigned char *text, int32_t size);

// Appends text with backslash escapes removed and references decoded, in
// one left-to-right pass, as link destinations, titles and info strings
// are read: an escaped "&" is a literal "&", and the text a reference
// decodes to is never read as an escape.
void append_escapes_decoded(orvel_strbuf *dest, const unsigned char *text, int32_t size);

// The UTF-8 text (NUL-terminated) of the reference whose name is exactly
// the length bytes at name, or NULL.
const unsigned char *lookup_named_entity(const unsigned char *name, int32_t length);

}  // namespace orvel
