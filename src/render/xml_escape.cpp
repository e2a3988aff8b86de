// SPDX-License-Identifier: MIT
// XML text escaping: one table lookup per byte, runs of plain bytes copied in
// one append.
#include <string.h>

#include "core/utf8.h"
#include "render/text_renderer.h"
#include "render/xml_escape.h"

namespace orvel {

namespace {

// Sorts bytes into classes through a table built at compile time, and lets escape_xml_text act on
// the class. Plain bytes only move the scan forward; a special byte first flushes the run before
// it, then adds an entity or U+FFFD. Attribute values take the same path through
// append_xml_attribute, which is why quotes are escaped in element text too.
enum : unsigned char {
  XML_COPY = 0,
  XML_CONTROL = 1,  // not allowed in XML: written as U+FFFD
  XML_QUOT = 2,
  XML_AMP = 3,
  XML_LT = 4,
  XML_GT = 5,
  XML_NON_ASCII = 6,  // copied when well-formed UTF-8 and allowed in XML
};

struct xml_code_table {
  unsigned char codes[256];
};

// The whole control range is marked first and the three allowed bytes are then set back, so this
// order matters. Bytes not named here keep the zero of the initializer, which is XML_COPY.
constexpr xml_code_table make_xml_escape_codes() {
  xml_code_table table{};
  for (int b = 0; b < 0x20; b++) table.codes[b] = XML_CONTROL;
  table.codes[(unsigned char)'\t'] = XML_COPY;
  table.codes[(unsigned char)'\n'] = XML_COPY;
  table.codes[(unsigned char)'\r'] = XML_COPY;
  table.codes[(unsigned char)'"'] = XML_QUOT;
  table.codes[(unsigned char)'&'] = XML_AMP;
  table.codes[(unsigned char)'<'] = XML_LT;
  table.codes[(unsigned char)'>'] = XML_GT;
  for (int b = 0x80; b < 0x100; b++) table.codes[b] = XML_NON_ASCII;
  return table;
}

constexpr xml_code_table xml_escape_codes = make_xml_escape_codes();

}  // namespace

// Bytes from run_start up to i are scanned but not yet written. For "a<b" the scan stops at i = 1,
// appends "a" and the entity, sets run_start to 2, and the final append writes "b".
void escape_xml_text(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length) {
  if (length < 1) return;
  int32_t run_start = 0;
  int32_t i = 0;
  while (i < length) {
    unsigned char code = xml_escape_codes.codes[bytes[i]];
    if (code == XML_COPY) {
      i++;
      continue;
    }
    int32_t skip = 1;
    const char *replacement = nullptr;
    switch (code) {
      case XML_NON_ASCII: {
        int32_t bad = utf8_ill_formed_length(bytes + i, length - i);
        if (bad == 0) {
          // A result of 0 means that all n bytes are present, so the reads at i + 1 and i + 2 stay
          // inside the text.
          int32_t n = utf8_sequence_length_table[bytes[i]];
          // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are not XML characters.
          bool non_character = n == 3 && bytes[i] == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE;
          if (!non_character) {
            i += n;
            continue;
          }
          skip = 3;
        } else {
          // A three-byte sequence cut off after two bytes at the end gives 2, so both become a
          // single U+FFFD.
          skip = bad;
        }
        break;
      }
      case XML_QUOT:
        replacement = "&quot;";
        break;
      case XML_AMP:
        replacement = "&amp;";
        break;
      case XML_LT:
        replacement = "&lt;";
        break;
      case XML_GT:
        replacement = "&gt;";
        break;
      // Control bytes land here: replacement stays NULL, which selects U+FFFD below, and skip
      // stays 1.
      default:
        break;
    }
    orvel_strbuf_append(buffer, bytes + run_start, i - run_start);
    if (replacement) {
      orvel_strbuf_append_cstr(buffer, replacement);
    } else {
      utf8_append_replacement(buffer);
    }
    i += skip;
    run_start = i;
  }
  orvel_strbuf_append(buffer, bytes + run_start, length - run_start);
}

void escape_xml_text(orvel_strbuf *buffer, const unsigned char *text) {
  if (!text) return;
  escape_xml_text(buffer, text, static_cast<int32_t>(strlen(reinterpret_cast<const char *>(text))));
}

// A NULL value still writes the attribute, with nothing between the quotes; a caller that wants it
// left out must test first.
void append_xml_attribute(orvel_strbuf *buffer, const char *name, const unsigned char *value) {
  orvel_strbuf_append_byte(buffer, ' ');
  orvel_strbuf_append_cstr(buffer, name);
  orvel_strbuf_append_chars(buffer, "=\"", 2);
  escape_xml_text(buffer, value);
  orvel_strbuf_append_byte(buffer, '"');
}

}  // namespace orvel
