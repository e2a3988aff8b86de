// SPDX-License-Identifier: MIT
// Link reference definitions and the map that resolves reference links;
// the scanners for link labels and destinations and the cleaning of
// destinations and titles, shared with inline links.
#pragma once

#include <stdint.h>

#include "core/slice.h"
#include "core/strbuf.h"
#include "orvel.h"

namespace orvel {

// Labels longer than this (in bytes, before normalization) never match.
#define MAX_LINK_LABEL_LENGTH 1000
// Deepest parenthesis nesting accepted in a bare link destination.
#define MAX_LINK_DESTINATION_PARENS 32

// One definition, held in a single block: the record, then its key,
// destination and title strings, each NUL-terminated.
struct orvel_reference {
  orvel_reference *chain;        // the reference added just before this one
  unsigned char *label_key;      // normalized label, never empty
  unsigned char *destination;    // cleaned, never NULL, possibly empty
  unsigned char *link_title;     // cleaned, or NULL when there is none
  uint64_t key_hash;
  int32_t key_length;
  int32_t destination_length;
  int32_t title_length;          // 0 when there is no title
  uint32_t expansion_cost;       // bytes of destination plus title
};

// Definitions by normalized label in an open-addressed hash table. Only the
// first definition of a label is kept: later ones are dropped when added.
// The hash is keyed per map, so crafted labels cannot be made to collide.
struct orvel_reference_map {
  orvel_mem_allocator *allocator;
  orvel_reference *newest;       // list of every definition kept, newest first
  orvel_reference **slots;       // slot_count entries, NULL where free
  uint32_t slot_count;           // a power of two, or 0 before the first add
  uint32_t entry_count;          // distinct labels defined
  uint64_t hash_seed[2];
  uint32_t cost_used;            // expansion cost charged by lookups so far
  uint32_t cost_limit;           // bound for cost_used; 0 means unlimited
  orvel_strbuf lookup_key;       // the key of the current add or lookup
  orvel_strbuf scratch_destination, scratch_title;  // cleaned text of the current add
};

// Scanning state: the input and a byte position into it. The inline
// parser's scan state has the same two members and can use the cursor
// operations through the templates below.
struct text_cursor {
  orvel_slice text;
  int32_t cursor_pos;
};

orvel_reference_map *reference_map_create(orvel_mem_allocator *allocator);
// Frees every reference, the lookup array and the map; NULL is ignored.
void reference_map_destroy(orvel_reference_map *map);
// Enters a definition from raw text; does nothing when the label
// normalizes to nothing or is already defined.
void reference_map_add(orvel_reference_map *map, orvel_slice label, orvel_slice destination, orvel_slice title);
// The first definition of the label, or NULL (label empty or over 1000
// bytes, not defined, or its use would exceed the expansion budget). A
// successful lookup charges the reference's expansion cost.
orvel_reference *reference_map_find(orvel_reference_map *map, orvel_slice label);

// Case-folded, trimmed, inner whitespace runs collapsed to one space; NULL
// for a label that normalizes to nothing. Owned by the caller.
unsigned char *fold_label_key(orvel_mem_allocator *allocator, orvel_slice label);
// The same key written into key (replacing its content); false when the
// label normalizes to nothing.
bool fold_label_key_into(orvel_strbuf *key, orvel_slice label);
// Backslash escapes removed and references decoded, written into url
// (replacing its content).
void tidy_link_destination_into(orvel_strbuf *url, orvel_slice raw);
// Enclosing quotes or parentheses dropped, backslash escapes removed and
// references decoded, written into title (replacing its content); false,
// leaving it empty, for an empty raw title, which means there is none.
bool tidy_link_title_into(orvel_strbuf *title, orvel_slice raw);

// Reads one definition at the start of *input and returns the bytes it
// takes including its line ending, with its parts; 0 when the input does
// not start with a definition.
int32_t match_reference_definition(const orvel_slice *input, orvel_slice *label, orvel_slice *destination,
                                   orvel_slice *title);
// Reads one definition at the start of *input (which is not changed),
// enters it into map and returns the bytes consumed including its line
// ending; 0 when the input does not start with a definition.
int32_t parse_reference_definition(orvel_mem_allocator *allocator, const orvel_slice *input, orvel_reference_map *map);

// At "[": reads a label of at most 1000 bytes up to the unescaped "]",
// sets *label to its bytes trimmed of ASCII whitespace and steps past the
// "]". On failure returns false with the position unchanged.
bool scan_link_label(text_cursor *cursor, orvel_slice *label);
// Reads a destination ("<...>" or bare, with balanced parentheses) at
// offset; sets *destination and returns the bytes consumed, or -1.
int32_t scan_link_destination(orvel_slice input, int32_t offset, orvel_slice *destination);
void skip_spaces_tabs(text_cursor *cursor);
// Steps over "\r", "\n" or "\r\n"; true when one was seen or the position
// is at the end of the input.
bool skip_line_ending(text_cursor *cursor);
// Spaces and tabs, at most one line ending, then spaces and tabs again.
void skip_blank_to_next_line(text_cursor *cursor);

// The cursor operations on any state with `text` and `cursor_pos` members.
template <typename State>
inline bool scan_link_label(State *state, orvel_slice *label) {
  text_cursor cursor = {state->text, state->cursor_pos};
  bool found = scan_link_label(&cursor, label);
  state->cursor_pos = cursor.cursor_pos;
  return found;
}
template <typename State>
inline void skip_spaces_tabs(State *state) {
  text_cursor cursor = {state->text, state->cursor_pos};
  skip_spaces_tabs(&cursor);
  state->cursor_pos = cursor.cursor_pos;
}
template <typename State>
inline bool skip_line_ending(State *state) {
  text_cursor cursor = {state->text, state->cursor_pos};
  bool seen = skip_line_ending(&cursor);
  state->cursor_pos = cursor.cursor_pos;
  return seen;
}
template <typename State>
inline void skip_blank_to_next_line(State *state) {
  text_cursor cursor = {state->text, state->cursor_pos};
  skip_blank_to_next_line(&cursor);
  state->cursor_pos = cursor.cursor_pos;
}

}  // namespace orvel
