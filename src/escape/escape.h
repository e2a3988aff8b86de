// SPDX-License-Identifier: MIT
// Escaping of text for HTML element content, quoted attribute values and
// URL attributes (href, src). Both routines append to a buffer, copying runs
// of bytes that need no escaping in one append.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"

namespace orvel {

// Appends length bytes with &, <, > and " replaced by their entities; with
// strict set, ' and / are replaced too. A NUL is an ordinary byte; a length
// below 1 appends nothing. Returns 1.
int escape_html_text(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length, int strict);

// Appends length bytes for use as a URL attribute value: letters, digits and
// the URL punctuation (including "%", so encoded input is not encoded twice)
// are copied, & becomes "&amp;", ' becomes "&#x27;", every other byte is
// percent-encoded with upper-case hex digits. Returns 1.
int escape_url_attribute(orvel_strbuf *buffer, const unsigned char *bytes, int32_t length);

}  // namespace orvel
