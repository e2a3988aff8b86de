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
// Whether wrapping may begin a line with byte.
typedef bool (*may_start_line_fn)(unsigned char byte);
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
  // Position of the last space written while wrapping, until the byte after
  // it shows whether a line may start there; 0: none.
  int32_t break_candidate;
  // Nothing but the prefix has been written on the current line.
  bool at_line_start;
  // The current line holds only the prefix and ASCII digits.
  bool at_content_start;
  // While set, write_text never wraps (heading text stays on one line).
  bool wrap_suppressed;
  // While set, a blank-line request counts as a line-end request.
  bool in_tight_item;
  // While set, lines begun by a line end or by wrapping get no prefix (lazy
  // continuation lines of a paragraph).
  bool lazy_lines;
  // Set by the writer just after a container marker: line-end requests are
  // dropped until the next text, so that content follows the marker.
  bool at_container_start;
  // The last line written is blank (a requested blank line).
  bool last_line_blank;
  // Set by the writers while they write a table.
  bool in_table;
  // Set by the CommonMark writer while the text it writes could complete
  // a link reference definition's title in quotes (see
  // starts_with_label_like_link).
  bool escape_title_ends;
  // Set with it where an unescaped ")" in text would close such a title in
  // parentheses, or an unescaped "(" would stop it before a ")" that fails
  // it (see choose_label_guard).
  bool escape_close_parens;
  bool escape_open_parens;
  // With smart punctuation: a closing curly quote is written as the
  // straight quote that the parser turns back into it, which may close
  // such a title early.
  bool straight_closing_quotes;
  // Free for the writer's own use; NULL at the start.
  void *writer_state;
  escape_char_fn write_escaped_char;
  // Whether wrapping may begin a line with byte; NULL: with any byte.
  may_start_line_fn may_start_line;
  render_node_fn render_node;
  // Called as the output grows, so that it can be handed on (at 0: never).
  output_hook full;
  void (*request_newline)(orvel_renderer *renderer);
  void (*request_blank_line)(orvel_renderer *renderer);
  void (*write_text)(orvel_renderer *renderer, const unsigned char *text, bool wrap, orvel_escape_mode mode);
};

// A text writer's callbacks.
struct text_writer_calls {
  escape_char_fn escape_char;
  render_node_fn render_node;
  may_start_line_fn may_start_line;  // NULL: any byte may begin a line
  void (*release_state)(void *state);  // frees the writer's record; NULL: none
};

// A text writer at work: the renderer and its buffers. A tree is written
// whole (render_text_tree), or a document in pieces: the document's own
// events and each top-level block through render_text_subtree, then
// end_text_output.
struct text_stream {
  orvel_renderer renderer;
  orvel_strbuf output;
  orvel_strbuf line_prefix;
  void (*release_state)(void *state);
};

// Sets up stream with empty buffers from allocator, writer_state as the
// writer's own record.
void setup_text_stream(text_stream *stream, orvel_mem_allocator *allocator, int options, int32_t width,
                       const text_writer_calls &calls, void *writer_state);
void render_text_subtree(orvel_renderer *renderer, orvel_node *root);
// Ends the text with a line feed unless it already does.
void end_text_output(orvel_renderer *renderer);
// Writes the tree under root and returns the text (stream's allocator, owned
// by the caller); the stream still needs releasing.
char *render_text_tree(text_stream *stream, orvel_node *root);
void release_text_stream(text_stream *stream);

// Each text writer's stream (defined beside the writer), set up for the tree
// under root; the writer's record comes from allocator and is freed with the
// stream.
void setup_commonmark_stream(text_stream *stream, orvel_mem_allocator *allocator, orvel_node *root, int options,
                             int32_t width);
void setup_man_stream(text_stream *stream, orvel_mem_allocator *allocator, orvel_node *root, int options,
                      int32_t width);
void setup_latex_stream(text_stream *stream, orvel_mem_allocator *allocator, orvel_node *root, int options,
                        int32_t width);

// Renders the tree under root through the writer's callbacks with
// writer_state as the writer's own record (the caller keeps it alive and
// frees it; NULL for none) and returns the text (root's allocator, owned by
// the caller). It always ends in "\n".
char *run_text_renderer_with_state(orvel_node *root, int options, int32_t width, escape_char_fn escape_char,
                                   render_node_fn render_node, void *writer_state,
                                   may_start_line_fn may_start_line = nullptr);

void request_newline(orvel_renderer *renderer);
void request_blank_line(orvel_renderer *renderer);

// Writes length bytes of text: flushes pending line ends, writes the line
// prefix at the start of a line, escapes through the writer's callback
// (unless mode is ESCAPE_RAW) and, when wrap is set, breaks long lines at
// single spaces where the writer allows the next line to start. Ill-formed
// UTF-8 is written as U+FFFD, one per ill-formed sequence.
void write_text(orvel_renderer *renderer, const unsigned char *text, int32_t length, bool wrap,
                orvel_escape_mode mode);
// The same for a NUL-terminated string.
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

// Inside a table a row is one line: a soft or hard break there is written
// as a space. True when node was such a break.
inline bool write_break_in_table(orvel_renderer *renderer, orvel_node *node) {
  orvel_node_type type = orvel_node_get_type(node);
  if (!renderer->in_table || (type != ORVEL_NODE_SOFTBREAK && type != ORVEL_NODE_LINEBREAK)) return false;
  write_text(renderer, " ", false, ESCAPE_RAW);
  return true;
}

// Appends text unchanged and advances the column by its byte count; no
// prefix, no flushing, no wrapping. For escape sequences.
void write_raw(orvel_renderer *renderer, const char *text);
// Appends one code point as UTF-8 and advances the column by one.
void write_code_point(orvel_renderer *renderer, int32_t c);

}  // namespace orvel
