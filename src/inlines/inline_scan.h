// SPDX-License-Identifier: MIT
// Internal state and handlers of the inline parser. The parser reads a
// block's text once, left to right; every handler advances `cursor_pos`
// past what it consumed and returns a node to append, or nothing.
#pragma once

#include <stdint.h>

#include "core/slice.h"
#include "core/strbuf.h"
#include "orvel.h"
#include "tree/link.h"
#include "tree/node.h"
#include "tree/node_slab.h"

namespace orvel {

struct orvel_reference_map;
struct footnote_index;

// Delimiter stack size at which a block first looks for dead openers.
constexpr int32_t first_dead_opener_check = 64;

// Backtick runs longer than this never open a code span and are not remembered.
#define MAX_BACKTICK_RUN 1000

// Bits of `html_skip_flags`: a construct of that kind was found without its
// terminator before the end of the text, so none can end later either.
enum : uint32_t {
  HTML_SKIP_CDATA = 1,
  HTML_SKIP_DECLARATION = 2,
  HTML_SKIP_INSTRUCTION = 4,
};

// One entry of the delimiter stack: a run of "*", "_" or "~", or a quote with
// smart punctuation, that may still open or close.
struct emphasis_delimiter {
  emphasis_delimiter *older;  // pushed earlier; NULL at the bottom
  emphasis_delimiter *newer;  // pushed later; NULL at the top
  orvel_node *text_node;      // holds the run's characters
  int32_t after_pos;          // text position right after the run
  int32_t run_length;         // text length when read (3 for a curly quote)
  unsigned char delim_byte;   // '*', '_', '~', '\'' or '"'
  bool may_open;
  bool may_close;
  // Neighbours with the same delim_byte, so that a closer's search for an
  // opener passes no entries of other kinds.
  emphasis_delimiter *kind_older;
  emphasis_delimiter *kind_newer;
};

// One entry of the bracket stack: a "[" or "![" that may still become a link.
struct link_opener {
  link_opener *older;     // NULL at the bottom
  orvel_node *text_node;  // the text node "[" or "!["
  int32_t after_pos;      // text position right after the bracket
  bool is_image;
  bool is_active;         // cleared when a link forms around it
  bool has_later_opener;  // a bracket was pushed while this one was on top
};

struct inline_scan_state {
  orvel_mem_allocator *allocator;
  // Where new node records are cut: own_records, unless the caller points
  // it at its own source (the block parser's, so that a block's inline
  // nodes lie next to it).
  slab_source *records;
  slab_source own_records;
  orvel_slice text;  // the block text without trailing ASCII whitespace
  uint32_t html_skip_flags;
  int32_t current_line;
  int32_t cursor_pos;
  int32_t base_column;  // block start column - 1 + its content offset
  int32_t line_offset;  // minus the position where the current line starts
  orvel_reference_map *reference_map;
  footnote_index *footnotes;  // the document's definitions; NULL without footnotes
  emphasis_delimiter *delimiters;  // top of the delimiter stack
  link_opener *brackets;           // top of the bracket stack
  // The bottom entries: the block's children before the first of their
  // text nodes no longer change (see first_unsettled_child).
  emphasis_delimiter *oldest_delimiter;
  link_opener *oldest_bracket;
  int32_t delimiter_count;  // entries on the delimiter stack
  // Stack size at which openers that nothing can close any more are looked
  // for next (see drop_dead_openers in emphasis.cpp).
  int32_t dead_opener_check_at;
  emphasis_delimiter *delimiter_kind_tops[5];  // newest entry per delim_byte
  // Active link openers ("[", not "![") on the bracket stack; when none is
  // left, a new link need not walk the stack to deactivate openers.
  int32_t active_link_openers;
  int32_t image_openers;  // "![" entries on the bracket stack
  // Position of the block's last "]" (-1: none), found at the first "[":
  // a bracket after it can never close and is plain text.
  int32_t last_close_bracket;
  // Per delimiter byte ('*', '_'): the end of the block's last run that
  // might close (-1: none), found at the first opener that cannot close.
  // An opener after it can never pair and is plain text.
  int32_t last_closer_end[2];
  // Closers are resolved as soon as one is pushed while no bracket is open:
  // those before resolved_pos are done. opener_floors holds, per class of
  // closer, the position below which no opener matches that class; it stays
  // valid for the whole block since later work only removes openers.
  int32_t resolved_pos;
  int32_t opener_floors[17];
  // Per class of "*" or "_" closer (the floor index): the end of the
  // block's last run that might be a closer of that class, or -1; [2] is -2
  // until they are found, when the stack first needs checking.
  int32_t last_class_closer_end[17];
  // Released entries kept for reuse (chained through `older`), so that a
  // text full of delimiters does not allocate an entry for each one. They
  // are kept from one block to the next, like everything below that is
  // marked as kept.
  emphasis_delimiter *spare_delimiters;
  link_opener *spare_brackets;
  // Kept: node records that the parser made and then dropped (delimiter
  // runs used up by emphasis, brackets that became links, text merged with
  // its neighbours), chained through `next`. Every record the parser makes
  // has room for NODE_EMBEDDED_MINIMUM literal bytes, so any of them can
  // carry any new node whose literal fits.
  orvel_node *spare_nodes;
  // Kept: scratch buffers for code span contents, merged text and link
  // destinations (scratch), and link titles.
  orvel_strbuf scratch;
  orvel_strbuf title_scratch;
  int32_t backtick_run_ends[MAX_BACKTICK_RUN + 1];
  int32_t longest_backtick_run;  // entries of backtick_run_ends above it are 0
  bool backticks_exhausted;
  // Plain text that no stack refers to is gathered and becomes one text
  // node when anything else is emitted, instead of a node per piece. While
  // the pieces are one stretch of `text` it is only viewed (plain_view);
  // otherwise it is copied into plain_text (kept).
  orvel_node *block;
  orvel_slice plain_view;
  orvel_strbuf plain_text;
  bool has_plain_text;
  int32_t plain_start_line;
  int32_t plain_start_column;
  int32_t plain_end_column;
  // Whether the gathered text begins with a character reference, and where
  // the last one ends in plain_text (0 for none).
  bool plain_first_reference;
  int32_t plain_reference_end;
  // Iterations of the parser's inner loops and node moves; tests read it to
  // check that the work grows linearly with the input.
  int64_t work_steps;
};

// Entry in three steps, so that tests can drive the scan and read the state.
void setup_inline_scan(inline_scan_state *state, orvel_mem_allocator *allocator, orvel_node *block,
                       orvel_reference_map *map);
void parse_next_inline(inline_scan_state *state, orvel_node *block, int options);
void finish_inline_scan(inline_scan_state *state);
// finish_inline_scan in two steps, for a caller that parses many blocks
// with one state: end_inline_block completes the block's inline nodes
// (emphasis, leftover stacks, merging adjacent text), begin_inline_block
// moves the state to another block, and release_inline_scan frees what was
// kept once the last block is done.
void end_inline_block(inline_scan_state *state);
void begin_inline_block(inline_scan_state *state, orvel_node *block);
void release_inline_scan(inline_scan_state *state);

// Nodes.
// A node of the given type with an embedded copy of bytes as its literal
// (no literal when bytes is NULL), reusing a spare record when one fits.
orvel_node *new_inline_node(inline_scan_state *state, uint16_t type, const unsigned char *bytes, int32_t length);
// Releases what a detached, childless node owns and keeps its record for
// reuse.
void recycle_inline_node(inline_scan_state *state, orvel_node *node);
// Gives the kept records back to their slabs. A slab is freed only with
// its last record, so records kept long would hold on to old slabs while
// the nodes around them are written and freed.
void release_spare_nodes(inline_scan_state *state);
// Merges each run of adjacent text nodes in the block's inline content
// before stop (NULL: all of it) into one node.
void merge_adjacent_text(inline_scan_state *state, orvel_node *stop);
orvel_node *new_text_inline(inline_scan_state *state, int32_t a, int32_t b, const unsigned char *bytes,
                            int32_t length);
orvel_node *new_text_inline_taking(inline_scan_state *state, int32_t a, int32_t b, orvel_strbuf *buffer);
// Gives a node made from text bytes a..b the positions of those bytes.
void place_inline(const inline_scan_state *state, orvel_node *node, int32_t a, int32_t b);
// Adds text made from bytes a..b to the gathered plain text; returns NULL
// (nothing for the caller to append).
orvel_node *append_plain_text(inline_scan_state *state, int32_t a, int32_t b, const unsigned char *bytes,
                              int32_t length);
// The same in three steps, for callers that append to the buffer directly.
void begin_plain_text(inline_scan_state *state, int32_t a);
orvel_strbuf *plain_text_buffer(inline_scan_state *state);
orvel_node *end_plain_text(inline_scan_state *state, int32_t b);
// Turns the gathered plain text into a text node appended to the block.
void flush_plain_text(inline_scan_state *state);

// Moves first and its following siblings, up to but not including stop
// (NULL: to the last sibling), to the end of parent's children.
void move_siblings_into(inline_scan_state *state, orvel_node *first, orvel_node *stop, orvel_node *parent);

// Handlers.
orvel_node *on_text_run(inline_scan_state *state, int options);
orvel_node *on_line_ending(inline_scan_state *state);
orvel_node *on_backslash(inline_scan_state *state);
orvel_node *on_ampersand(inline_scan_state *state);
orvel_node *on_backtick_run(inline_scan_state *state, int options);
orvel_node *on_angle_bracket(inline_scan_state *state, int options);
orvel_node *on_hyphen(inline_scan_state *state, int options);
orvel_node *on_period(inline_scan_state *state, int options);
orvel_node *on_delimiter_run(inline_scan_state *state, int options);
orvel_node *on_open_bracket(inline_scan_state *state, bool is_image);
orvel_node *on_close_bracket(inline_scan_state *state, orvel_node *block);
// At "[^": a footnote reference, or else an ordinary bracket.
orvel_node *on_footnote_reference(inline_scan_state *state);

// Extended autolinks, once a block's inline nodes are complete.
void link_bare_urls(inline_scan_state *state, orvel_node *block);

// Code spans.
int32_t find_closing_backtick_run(inline_scan_state *state, int32_t k);
void normalize_code_span(orvel_strbuf *buffer);
void account_embedded_line_feeds(inline_scan_state *state, orvel_node *node, int32_t length, int32_t extra,
                                 int options);

// The first child of the block that later input may still change: the
// text node of the oldest stack entry, or with empty stacks the last child
// (text may still join it). The children before it are final, apart from
// adjacent text that the end of the block merges into one node.
orvel_node *first_unsettled_child(const inline_scan_state *state);

// Emphasis.
// Resolves the closers pushed after bottom (a link's content) against
// openers after bottom, then drops every entry after bottom.
void resolve_emphasis(inline_scan_state *state, int32_t bottom);
// Resolves the closers pushed since the last call, keeping unmatched
// openers on the stack. Only valid while no bracket is open below them.
void resolve_pending_emphasis(inline_scan_state *state);
void drop_delimiter(inline_scan_state *state, emphasis_delimiter *entry);
void discard_link_bracket(inline_scan_state *state);

}  // namespace orvel
