// SPDX-License-Identifier: MIT
// Delimiter runs for the CommonMark writer's emphasis and strong nodes.
// Where such nodes touch or nest, the runs written for them join, stand
// next to each other, and can open or close depending on the characters
// around them; which opener a closer then takes follows the pairing rules
// (flanking, the rule of three, the stack of openers). The plan picks the
// delimiter byte of every node, and the letters and spaces next to runs
// that are written as references (which count as punctuation), by
// replaying that pairing on the runs it would write.
#pragma once

#include <stdint.h>

#include "orvel.h"

namespace orvel {

struct emphasis_plan;

// How the writer writes the inlines of the block being planned.
struct emphasis_context {
  // The first inline begins a line, where a leading space is escaped.
  bool starts_line;
  // That line is the first of the output, where a leading byte-order mark
  // is escaped (the parser drops one that starts the document).
  bool starts_document;
  // A soft break is written as a line end (else as a space).
  bool soft_break_ends_line;
  // A soft break is written as a hard one, a backslash and a line end.
  bool soft_break_is_hard;
  // Breaks are written as spaces (table rows).
  bool breaks_are_spaces;
};

// A plan with its buffers from allocator; NULL if out of memory.
emphasis_plan *new_emphasis_plan(orvel_mem_allocator *allocator);
void free_emphasis_plan(emphasis_plan *plan);

// Plans the inlines under root: its children, or root itself when it is an
// inline node. Replaces the previous plan.
void plan_emphasis(emphasis_plan *plan, const orvel_node *root, const emphasis_context &context);

// Makes the plan answer again from its first node, for a block written a
// second time.
void rewind_emphasis_plan(emphasis_plan *plan);

// The bytes of the node's run ('*' or '_'). Nodes are asked for in document
// order; an unplanned node gets '*'.
char planned_delimiter(emphasis_plan *plan, const orvel_node *node);

// How the ends of a text node are written (bits below): its first or last
// character as a reference, or its leading or trailing run of "*" or "_"
// unescaped, joining the delimiter run next to it (with both, the
// character inside that run is the one written as a reference). Asked in
// document order.
inline constexpr uint8_t REFERENCE_FIRST = 1;
inline constexpr uint8_t REFERENCE_LAST = 2;
inline constexpr uint8_t JOINED_FIRST = 4;
inline constexpr uint8_t JOINED_LAST = 8;
uint32_t planned_references(emphasis_plan *plan, const orvel_node *text);

// With JOINED_FIRST or JOINED_LAST, how many bytes of the run join (the
// rest is escaped); 0 for the whole run. At most max_joined_count - 1.
inline constexpr int32_t max_joined_count = 1 << 14;
inline int32_t joined_first_count(uint32_t references) { return (references >> 4) & (max_joined_count - 1); }
inline int32_t joined_last_count(uint32_t references) { return (references >> 18) & (max_joined_count - 1); }

// Whether a hard line break (or a soft one written as hard) is written as
// two spaces before the line end instead of a backslash: right after a
// closing delimiter run, which a backslash (punctuation) would let open as
// well as close, and then pair differently under the rule of three; or
// after a text of only "*" or "_", which may join such a run, and whose
// bytes would then stay open and pair with a later run.
bool hard_break_as_spaces(const orvel_node *node);

// The same for the writer, in document order: a break right after a
// closing run is written as a backslash where the plan needs that run to
// open as well (a run that can open and close pairs under the rule of
// three).
bool planned_break_as_spaces(emphasis_plan *plan, const orvel_node *node);

// Whether the last character of a text node, last, is a space or tab that
// ends a line (before a soft break or at the end of its block), which the
// parser would strip: it is written as a reference.
bool is_space_before_line_end(const orvel_node *text, int32_t last);

}  // namespace orvel
