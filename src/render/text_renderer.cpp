// SPDX-License-Identifier: MIT
// The line-wrapping text renderer: line prefixes, requested line ends and
// blank lines, wrapping at spaces, and per-character escaping through the
// writer's callback.
#include "render/text_renderer.h"

#include <string.h>

#include "core/ascii.h"
#include "core/utf8.h"
#include "tree/iter.h"
#include "tree/node.h"

namespace orvel {

void request_newline(orvel_renderer *renderer) {
  if (renderer->pending_newlines < 1 && !renderer->at_container_start) renderer->pending_newlines = 1;
}

void request_blank_line(orvel_renderer *renderer) {
  if (renderer->pending_newlines < 2 && !renderer->at_container_start) renderer->pending_newlines = 2;
}

static void append_code_point(orvel_strbuf *output, int32_t c) {
  if (c < 0x80 && c >= 0) {
    orvel_strbuf_append_byte(output, static_cast<unsigned char>(c));
  } else {
    utf8_append_code_point(c, output);
  }
}

void write_raw(orvel_renderer *renderer, const char *text) {
  int32_t before = renderer->output->length;
  orvel_strbuf_append_cstr(renderer->output, text);
  renderer->output_column += renderer->output->length - before;
}

void write_code_point(orvel_renderer *renderer, int32_t c) {
  append_code_point(renderer->output, c);
  renderer->output_column += 1;
}

void request_newline(orvel_renderer *renderer);

// The prefix of a blank line: without its trailing spaces, which would only
// be trailing whitespace (a quote marker stays, an item's indentation goes).
static void append_blank_line_prefix(orvel_strbuf *output, const orvel_strbuf *prefix) {
  int32_t length = prefix->length;
  while (length > 0 && prefix->bytes[length - 1] == ' ') length--;
  if (length > 0) orvel_strbuf_append(output, prefix->bytes, length);
}

// Turns pending line-end requests into line feeds: the current line is
// ended unless it is empty, and a blank line (carrying the prefix) follows
// unless the last line is blank already. Nothing is written before the
// first line.
static void flush_pending_newlines(orvel_renderer *renderer) {
  if (renderer->pending_newlines == 0) return;
  orvel_strbuf *output = renderer->output;
  if (output->length > 0) {
    if (output->bytes[output->length - 1] != '\n') {
      orvel_strbuf_append_byte(output, '\n');
      renderer->last_line_blank = false;
    }
    bool blank = renderer->last_line_blank || (output->length >= 2 && output->bytes[output->length - 2] == '\n');
    if (renderer->pending_newlines >= 2 && !blank) {
      append_blank_line_prefix(output, renderer->line_prefix);
      orvel_strbuf_append_byte(output, '\n');
      renderer->last_line_blank = true;
    }
  }
  renderer->output_column = 0;
  renderer->break_point = 0;
  renderer->break_candidate = 0;
  renderer->at_line_start = true;
  renderer->at_content_start = true;
  renderer->pending_newlines = 0;
}

// The prefix of a line begun inside a paragraph's lazy continuation is empty.
static const orvel_strbuf *continuation_prefix(const orvel_renderer *renderer) {
  static const orvel_strbuf empty = {};
  return renderer->lazy_lines ? &empty : renderer->line_prefix;
}

// Breaks the current line at break_point: the space there becomes a line
// feed followed by the prefix, and the text after it moves to the new line.
static void break_line(orvel_renderer *renderer) {
  orvel_strbuf *output = renderer->output;
  const orvel_strbuf *prefix = continuation_prefix(renderer);
  int32_t cut = renderer->break_point;
  int32_t tail = output->length - (cut + 1);
  // Summed in 64 bits: a long prefix on a long output must hit the size
  // limit, not wrap around.
  int64_t wanted = static_cast<int64_t>(cut) + 1 + prefix->length + tail;
  orvel_strbuf_grow(output, wanted > ORVEL_STRBUF_MAX_SIZE ? ORVEL_STRBUF_MAX_SIZE + 1 : static_cast<int32_t>(wanted));
  int32_t new_length = static_cast<int32_t>(wanted);
  memmove(output->bytes + cut + 1 + prefix->length, output->bytes + cut + 1, static_cast<size_t>(tail));
  output->bytes[cut] = '\n';
  if (prefix->length > 0) memcpy(output->bytes + cut + 1, prefix->bytes, static_cast<size_t>(prefix->length));
  output->length = new_length;
  output->bytes[new_length] = 0;
  renderer->output_column = prefix->length + tail;
  if (renderer->break_candidate > cut) renderer->break_candidate += prefix->length;
  renderer->break_point = 0;
  renderer->at_line_start = false;
  renderer->at_content_start = false;
}

// Bytes that raw text copies one for one with nothing else to do: printable
// ASCII, and the space unless it is a possible break point.
static inline bool raw_run_byte(unsigned char b, bool wrapping) {
  return (b > 0x20 && b < 0x7F) || (b == ' ' && !wrapping);
}

static inline bool is_ascii_digit_code_point(int32_t c) { return c >= '0' && c <= '9'; }

// Once the byte after a candidate space is written, the space becomes the
// break point if it stands alone (breaking at a run of spaces would change
// the text) and the writer lets a line start with that byte.
static void settle_break_candidate(orvel_renderer *renderer) {
  int32_t at = renderer->break_candidate;
  const orvel_strbuf *output = renderer->output;
  if (at == 0 || output->length <= at + 1) return;
  renderer->break_candidate = 0;
  unsigned char after = output->bytes[at + 1];
  // The byte before the break must not be whitespace of any kind, which
  // would be stripped at the end of the line.
  unsigned char before = output->bytes[at - 1];
  if (before <= ' ' || before == 0x7F || after == ' ' || after == '\n') return;
  if (renderer->may_start_line && !renderer->may_start_line(after)) return;
  renderer->break_point = at;
}

void write_text(orvel_renderer *renderer, const unsigned char *text, int32_t length, bool wrap,
                orvel_escape_mode mode) {
  bool wrapping = wrap && !renderer->wrap_suppressed;
  if (renderer->in_tight_item && renderer->pending_newlines >= 2) renderer->pending_newlines = 1;
  flush_pending_newlines(renderer);
  renderer->at_container_start = false;
  if (length > 0) renderer->last_line_blank = false;

  orvel_strbuf *output = renderer->output;
  int32_t i = 0;
  while (i < length) {
    if (mode == ESCAPE_RAW && !renderer->at_line_start && (renderer->wrap_width <= 0 || renderer->break_point == 0)) {
      // Plain ASCII in raw text: no break can happen inside the run, so it
      // is appended in one piece.
      int32_t end = i;
      bool digits_only = renderer->at_content_start;
      while (end < length && raw_run_byte(text[end], wrapping)) {
        digits_only = digits_only && ascii_is_digit(static_cast<char>(text[end]));
        end++;
      }
      if (end > i) {
        orvel_strbuf_append(output, text + i, end - i);
        renderer->output_column += end - i;
        renderer->at_content_start = digits_only;
        i = end;
        settle_break_candidate(renderer);
        if (renderer->wrap_width > 0 && renderer->output_column > renderer->wrap_width && renderer->break_point > 0) {
          break_line(renderer);
        }
        continue;
      }
    }
    int32_t c;
    int32_t n;
    if (text[i] < 0x80) {
      c = text[i];
      n = 1;
    } else {
      n = utf8_read_code_point(text + i, length - i, &c);
    }
    if (n < 0) {
      // One U+FFFD for the ill-formed sequence, then go on behind it.
      n = utf8_ill_formed_length(text + i, length - i);
      c = 0xFFFD;
    }
    unsigned char next = i + n < length ? text[i + n] : 0;

    if (renderer->at_line_start && renderer->output_column == 0) {
      const orvel_strbuf *prefix = continuation_prefix(renderer);
      if (c == '\n' && mode == ESCAPE_RAW) {
        append_blank_line_prefix(output, prefix);  // an empty line of raw text
      } else if (prefix->length > 0) {
        orvel_strbuf_append(output, prefix->bytes, prefix->length);
        renderer->output_column = prefix->length;
      }
    }

    if (c == ' ' && wrapping && !renderer->at_content_start) {
      renderer->break_candidate = output->length;
      orvel_strbuf_append_byte(output, ' ');
      renderer->output_column += 1;
      renderer->at_content_start = false;
    } else if (mode != ESCAPE_RAW) {
      renderer->write_escaped_char(renderer, mode, c, next);
      renderer->at_line_start = false;
      renderer->at_content_start = renderer->at_content_start && is_ascii_digit_code_point(c);
    } else if (c == '\n') {
      orvel_strbuf_append_byte(output, '\n');
      renderer->output_column = 0;
      renderer->at_line_start = true;
      renderer->at_content_start = true;
      renderer->break_point = 0;
      renderer->break_candidate = 0;
    } else {
      append_code_point(output, c);
      renderer->output_column += 1;
      renderer->at_line_start = false;
      renderer->at_content_start = renderer->at_content_start && is_ascii_digit_code_point(c);
    }
    // A space just written waits for the byte after it before any break.
    bool candidate_written = c == ' ' && renderer->break_candidate == output->length - 1;
    if (!candidate_written) settle_break_candidate(renderer);

    if (!candidate_written && renderer->wrap_width > 0 && renderer->output_column > renderer->wrap_width && !renderer->at_line_start &&
        renderer->break_point > 0) {
      break_line(renderer);
    }
    i += n;
  }
}

void write_text(orvel_renderer *renderer, const unsigned char *text, bool wrap, orvel_escape_mode mode) {
  write_text(renderer, text, static_cast<int32_t>(strlen(reinterpret_cast<const char *>(text))), wrap, mode);
}

bool children_spell_text(const orvel_node *node, const unsigned char *expected, size_t length) {
  const orvel_node *child = node->first_child;
  if (!child) return false;
  size_t matched = 0;
  for (; child; child = child->next) {
    if (child->type != ORVEL_NODE_TEXT) return false;
    size_t piece = child->literal ? static_cast<size_t>(child->literal_length) : 0;
    if (piece > length - matched || (piece > 0 && memcmp(child->literal, expected + matched, piece) != 0)) {
      return false;
    }
    matched += piece;
  }
  return matched == length;
}

static void write_text_member(orvel_renderer *renderer, const unsigned char *text, bool wrap,
                              orvel_escape_mode mode) {
  write_text(renderer, text, wrap, mode);
}

void setup_text_stream(text_stream *stream, orvel_mem_allocator *allocator, int options, int32_t width,
                       const text_writer_calls &calls, void *writer_state) {
  orvel_renderer *renderer = &stream->renderer;
  stream->release_state = calls.release_state;
  orvel_strbuf_setup(allocator, &stream->output, 0);
  orvel_strbuf_setup(allocator, &stream->line_prefix, 0);
  renderer->option_bits = options;
  renderer->allocator = allocator;
  renderer->output = &stream->output;
  renderer->line_prefix = &stream->line_prefix;
  renderer->output_column = 0;
  renderer->wrap_width = width;
  renderer->pending_newlines = 0;
  renderer->break_point = 0;
  renderer->break_candidate = 0;
  renderer->at_line_start = true;
  renderer->at_content_start = true;
  renderer->wrap_suppressed = false;
  renderer->in_tight_item = false;
  renderer->lazy_lines = false;
  renderer->at_container_start = false;
  renderer->last_line_blank = false;
  renderer->may_start_line = calls.may_start_line;
  renderer->in_table = false;
  renderer->escape_title_ends = false;
  renderer->escape_close_parens = false;
  renderer->escape_open_parens = false;
  renderer->straight_closing_quotes = false;
  renderer->writer_state = writer_state;
  renderer->write_escaped_char = calls.escape_char;
  renderer->render_node = calls.render_node;
  renderer->full = {};
  renderer->request_newline = request_newline;
  renderer->request_blank_line = request_blank_line;
  renderer->write_text = write_text_member;
}

void render_text_subtree(orvel_renderer *renderer, orvel_node *root) {
  orvel_iter *iter = orvel_iter_new(root);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    if (!renderer->render_node(renderer, node, event, renderer->option_bits)) orvel_iter_reset(iter, node, ORVEL_ITER_EXIT);
    check_output_hook(&renderer->full, renderer->output);
  }
  orvel_iter_free(iter);
}

void end_text_output(orvel_renderer *renderer) {
  // Requests that no text followed are dropped; the text ends in a line feed.
  orvel_strbuf *output = renderer->output;
  if (output->length == 0 || output->bytes[output->length - 1] != '\n') orvel_strbuf_append_byte(output, '\n');
}

char *render_text_tree(text_stream *stream, orvel_node *root) {
  render_text_subtree(&stream->renderer, root);
  end_text_output(&stream->renderer);
  return reinterpret_cast<char *>(orvel_strbuf_take(&stream->output));
}

void release_text_stream(text_stream *stream) {
  if (stream->release_state != nullptr) stream->release_state(stream->renderer.writer_state);
  orvel_strbuf_release(&stream->output);
  orvel_strbuf_release(&stream->line_prefix);
}

char *run_text_renderer_with_state(orvel_node *root, int options, int32_t width, escape_char_fn escape_char,
                                   render_node_fn render_node, void *writer_state,
                                   may_start_line_fn may_start_line) {
  text_stream stream;
  setup_text_stream(&stream, node_allocator(root), options, width, {escape_char, render_node, may_start_line, nullptr},
                    writer_state);
  char *result = render_text_tree(&stream, root);
  release_text_stream(&stream);
  return result;
}

}  // namespace orvel
