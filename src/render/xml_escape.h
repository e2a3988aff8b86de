// SPDX-License-Identifier: MIT
// Escaping of element text and attribute values for the XML writer.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"

namespace orvel {

// Appends length bytes with the XML specials as entities and everything XML
// cannot carry as U+FFFD: control bytes other than tab, line feed and
// carriage return, ill-formed UTF-8 (one U+FFFD per ill-formed sequence),
// and the non-characters U+FFFE and U+FFFF. A length below 1 appends nothing.
void escape_xml_text(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length);
// The same for a NUL-terminated string; NULL appends nothing.
void escape_xml_text(orvel_strbuf *buffer, const unsigned char *text);
// Appends ' name="value"' with the value escaped as above.
void append_xml_attribute(orvel_strbuf *buffer, const char *name, const unsigned char *value);
// Appends the attributes of the extension nodes: the task state of an item,
// the alignment of a table cell, the label of a footnote definition or
// reference. Other nodes get none.
void append_extension_attributes(orvel_strbuf *buffer, const orvel_node *node);

}  // namespace orvel
