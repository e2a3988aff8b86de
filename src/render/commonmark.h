// SPDX-License-Identifier: MIT
// The CommonMark writer's callbacks for the text renderer.
#pragma once

#include <stdint.h>

#include "render/text_renderer.h"

namespace orvel {

// Writes one character of text, backslash-escaping or entity-encoding what
// would otherwise read as Markdown syntax.
void commonmark_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next);
// Whether a line made by wrapping may start with byte: only with bytes that
// can begin no block (letters, escapes, references, link brackets, ...).
bool commonmark_may_start_line(unsigned char byte);
// Writes what node stands for on entering or leaving it; returns 0 only for
// a link written in autolink form (its text is the URL).
int commonmark_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options);

}  // namespace orvel
