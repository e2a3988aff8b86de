// SPDX-License-Identifier: MIT
// The line-wrapping engine shared by the CommonMark, man and LaTeX writers.
// A writer supplies a per-node callback that decides what each node writes
// and a per-character callback that escapes text; the renderer owns line
// prefixes, line ends, blank lines and wrapping at a width.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"
#include "render/output_hook.h"

namespace orvel {

// How write_text treats its text. RAW text is written unchanged and never
// reaches the writer's callback; what the other modes mean is the writer's
// business.
enum orvel_escape_mode : int {
  ESCAPE_RAW = 0,
  ESCAPE_BODY = 1,
  ESCAPE_TITLE = 2,
  ESCAPE_URL = 3,
};

struct orvel_renderer;

// Writes one character of escaped text: code point c, followed in the text by
// the byte next (0 at the end of the text).
typedef void (*escape_char_fn)(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next);
// Per-node callback: non-zero to go on into the node's children, 0 to skip
// them (and the node's exit event).
typedef int (*render_node_fn)(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options);

struct orvel_renderer {
  int32_t option_bits;
  orvel_mem_allocator *allocator;
  orvel_strbuf *output;
  // Written at the start of every output line; plain ASCII.
  orvel_strbuf *line_prefix;
  // Column of the next character: code points for escaped and raw text,
  // bytes for write_raw, the prefix and text moved by a line break.
  int32_t output_column;
  // Line width; 0 or less means no wrapping.
  int32_t wrap_width;
  // 0 nothing, 1 a line end, 2 a blank line requested.
  int32_t pending_newlines;
  // Position in output of the last space where the line may break; 0: none.
  int32_t break_point;
  // Nothing but the prefix has been written on the current line.
  bool at_line_start;
  // The current line holds only the prefix and ASCII digits.
  bool at_content_start;
  // While set, write_text never wraps (heading text stays on one line).
  bool wrap_suppressed;
  // While set, a blank-line request counts as a line-end request.
  bool in_tight_item;
  // Free for the writer's own use; NULL at the start.
  void *writer_state;
  escape_char_fn write_escaped_char;
  render_node_fn render_node;
  output_hook full;
  void (*request_newline)(orvel_renderer *renderer);
  void (*request_blank_line)(orvel_renderer *renderer);
  void (*write_text)(orvel_renderer *renderer, const unsigned char *text, bool wrap, orvel_escape_mode mode);
};

// Renders the tree under root through the writer's callbacks and returns the
// text (root's allocator, owned by the caller). It always ends in "\n".
char *run_text_renderer(orvel_node *root, int options, int32_t width, escape_char_fn escape_char,
                        render_node_fn render_node);
// The same, with writer_state set to the writer's own record for the walk
// (the writer keeps that record alive and frees it; NULL for none).
char *run_text_renderer_with_state(orvel_node *root, int options, int32_t width, escape_char_fn escape_char,
                                   render_node_fn render_node, void *writer_state);

// The same in three steps, for output written a top-level block at a time:
// setup (output and line_prefix are set up here and released by the
// caller), render_text_subtree for the document's own events and for each
// block, and end_text_output to end the text.
void setup_text_renderer(orvel_renderer *renderer, orvel_mem_allocator *allocator, orvel_strbuf *output,
                         orvel_strbuf *line_prefix, int options, int32_t width, escape_char_fn escape_char,
                         render_node_fn render_node, void *writer_state);
void render_text_subtree(orvel_renderer *renderer, orvel_node *root);
void end_text_output(orvel_renderer *renderer);

// A text writer's output written a top-level block at a time: the renderer,
// its buffers and the writer's own record (from the allocator).
struct text_stream {
  orvel_renderer renderer;
  orvel_strbuf output;
  orvel_strbuf line_prefix;
  void *state;
  // Makes the first `length` bytes of output final, returning their length
  // once fixed; positions the writer keeps past them are moved as if those
  // bytes were gone. NULL: the bytes are final as they are.
  int32_t (*settle)(text_stream *stream, int32_t length);
  // Frees what the writer's record holds (not the record itself).
  void (*release_state)(void *state);
};

// Sets up a stream for one of the text writers (each defined beside its
// writer), and frees a stream's buffers and writer record.
void setup_commonmark_stream(text_stream *stream, orvel_mem_allocator *allocator, int options, int32_t width);
void setup_man_stream(text_stream *stream, orvel_mem_allocator *allocator, int options, int32_t width);
void setup_latex_stream(text_stream *stream, orvel_mem_allocator *allocator, int options, int32_t width);
void release_text_stream(text_stream *stream);

void request_newline(orvel_renderer *renderer);
void request_blank_line(orvel_renderer *renderer);

// Writes a NUL-terminated string: flushes pending line ends, writes the line
// prefix at the start of a line, escapes through the writer's callback
// (unless mode is ESCAPE_RAW) and, when wrap is set, breaks long lines at
// spaces. Ill-formed UTF-8 is written as U+FFFD, one per ill-formed sequence.
void write_text(orvel_renderer *renderer, const unsigned char *text, bool wrap, orvel_escape_mode mode);
inline void write_text(orvel_renderer *renderer, const char *text, bool wrap, orvel_escape_mode mode) {
  write_text(renderer, reinterpret_cast<const unsigned char *>(text), wrap, mode);
}

// Writes text as it stands, never wrapping; for the writers' own markup.
inline void write_raw_text(orvel_renderer *renderer, const char *text) {
  write_text(renderer, text, false, ESCAPE_RAW);
}
// Writes a custom node's on_enter or on_exit text as it stands; an unset or
// empty one writes nothing at all (no pending line end is flushed).
inline void write_custom_text(orvel_renderer *renderer, const unsigned char *text) {
  if (text != nullptr && text[0] != 0) write_text(renderer, text, false, ESCAPE_RAW);
}
// A string field of a node, or "" when it is unset.
inline const unsigned char *text_or_empty(const unsigned char *text) {
  return text != nullptr ? text : reinterpret_cast<const unsigned char *>("");
}

// Whether the children of node are text nodes only whose texts, read one
// after another, spell exactly the length bytes at expected. Adjacent text
// runs are compared in place: the tree is never merged or changed.
bool children_spell_text(const orvel_node *node, const unsigned char *expected, size_t length);

// Appends text unchanged and advances the column by its byte count; no
// prefix, no flushing, no wrapping. For escape sequences.
void write_raw(orvel_renderer *renderer, const char *text);
// Appends one code point as UTF-8 and advances the column by one.
void write_code_point(orvel_renderer *renderer, int32_t c);

}  // namespace orvel
