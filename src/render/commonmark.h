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

// The extension nodes (tables, struck text, footnotes) and what changes
// inside a table; false for nodes it leaves to commonmark_render_node.
bool commonmark_render_extension(orvel_renderer *renderer, orvel_node *node, bool entering);
// After an item's marker: "[ ] " or "[x] " for a task item.
void write_task_marker(orvel_renderer *renderer, orvel_node *item);
// Writes the text of a code span, with "\|" for "|" inside a table.
// Whether a paragraph is the first block of a task item, after its marker.
bool follows_task_marker(const orvel_node *paragraph);
void write_code_span_text(orvel_renderer *renderer, const unsigned char *literal, int32_t length);

}  // namespace orvel
