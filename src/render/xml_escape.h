// SPDX-License-Identifier: MIT
// Escaping of element text and attribute values for the XML writer.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"

namespace orvel {

// Appends length bytes with the XML specials as entities and everything XML
// cannot carry as U+FFFD: control bytes other than tab, line feed and
// carriage return, ill-formed UTF-8 (one U+FFFD per ill-formed sequence),
// and the non-characters U+FFFE and U+FFFF. A length below 1 appends nothing.
void escape_xml_text(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length);
// The same for a NUL-terminated string; NULL appends nothing.
void escape_xml_text(orvel_strbuf *buffer, const unsigned char *text);

}  // namespace orvel
