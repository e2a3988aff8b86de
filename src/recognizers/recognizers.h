// SPDX-License-Identifier: MIT
// Recognizers: longest-match byte-pattern matchers for block starts and ends,
// raw HTML, autolinks, link titles, URL schemes and unsafe URLs.
//
// Every recognizer takes a byte string that ends at its first NUL and returns
// a signed 32-bit result, 0 meaning no match. `match_*` and `find_*` return a
// length in bytes from the first input byte; `classify_*` and
// `match_html_block_tag_line` return a small number naming what was found.
// When several prefixes match, the longest one decides. Recognizers read
// left to right in one pass, never past the first NUL, allocate nothing and
// keep no state. Wherever a pattern admits "any character except ...", a
// byte from 0x80 is such a character whether or not it belongs to
// well-formed UTF-8: input is repaired (if at all) when it is shown, and
// an ill-formed byte must not change how the text around it is read.
#pragma once

#include <stdint.h>

#include "core/slice.h"

namespace orvel {

typedef int32_t (*orvel_recognizer)(const unsigned char *input);

// Runs a recognizer on the slice's bytes from offset to the end of the
// slice. Returns 0 without touching memory when the slice has no bytes or
// the offset lies past its end. The byte just after the slice must exist and
// be writable: it is set to NUL for the call and restored afterwards.
int32_t match_at(orvel_recognizer recognizer, const orvel_slice *slice, int32_t offset);

// ---- block level (run by line processing on a line ending in \n) ----
// All but match_html_block_tag_line read no further than the first line
// feed, so they may run on a line inside a larger buffer.

// `#{1,6}([ \t]+|\r|\n)`: whole length (marks plus following blanks or 1).
int32_t match_atx_marker(const unsigned char *input);
// `(~{3,})U[^\r\n]*[\r\n]` or `(\x60{3,})U[^\r\n\x60]*[\r\n]`: fence run length.
int32_t match_fence_open(const unsigned char *input);
// `(~{3,}|\x60{3,})[ \t]*[\r\n]`: fence run length.
int32_t match_fence_close(const unsigned char *input);
// HTML block start conditions 1 to 6; 0 for none.
int32_t classify_html_block_start(const unsigned char *input);
// A line holding only an open or closing tag: 7; 0 otherwise.
int32_t match_html_block_tag_line(const unsigned char *input);
// 1 for an "=" underline, 2 for a "-" underline, 0 otherwise.
int32_t classify_setext_underline(const unsigned char *input);

// End conditions of HTML blocks 1 to 5: length up to and including the last
// end marker before the first line feed; 0 when there is none.
int32_t find_html_block_end_1(const unsigned char *input);
int32_t find_html_block_end_2(const unsigned char *input);
int32_t find_html_block_end_3(const unsigned char *input);
int32_t find_html_block_end_4(const unsigned char *input);
int32_t find_html_block_end_5(const unsigned char *input);

// Indexed by HTML block kind minus 1 (kinds 1 to 5).
extern const orvel_recognizer html_block_end_table[5];

// ---- inline level ----

// After "<": `scheme:` then non-control, non-space, non-angle characters,
// then ">"; length including ">".
int32_t match_uri_autolink(const unsigned char *input);
// After "<": an email address then ">"; length including ">".
int32_t match_email_autolink(const unsigned char *input);
// After "<": an open or closing tag; length including ">".
int32_t match_element_tag(const unsigned char *input);
// After "<!-": rest of a comment; length including "-->".
int32_t match_comment_rest(const unsigned char *input);
// After "<?": body of a processing instruction, without "?>" (0 = empty).
int32_t match_instruction_rest(const unsigned char *input);
// After "<!": `[A-Za-z][^>]*`, the body of a declaration without ">".
int32_t match_declaration_rest(const unsigned char *input);
// After "<![": "CDATA[" plus the body, without "]]>".
int32_t match_cdata_rest(const unsigned char *input);
// `space_byte*`: length of the run (0 = none).
int32_t match_whitespace_run(const unsigned char *input);
// A double-quoted, single-quoted or parenthesized title; whole length.
int32_t match_link_title(const unsigned char *input);
// `[A-Za-z][A-Za-z0-9+.-]{1,31}:`: length including ":".
int32_t match_uri_scheme(const unsigned char *input);
// Non-zero when the URL starts with a scheme unsafe to emit.
int32_t match_unsafe_url(const unsigned char *input);

}  // namespace orvel
