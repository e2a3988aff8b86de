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
  if (renderer->pending_newlines < 1) renderer->pending_newlines = 1;
}

void request_blank_line(orvel_renderer *renderer) {
  if (renderer->pending_newlines < 2) renderer->pending_newlines = 2;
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

// Turns pending line-end requests into line feeds. A request after a line
// feed already written is satisfied by it; a blank line carries the prefix.
static void flush_pending_newlines(orvel_renderer *renderer) {
  orvel_strbuf *output = renderer->output;
  int32_t k = output->length - 1;
  while (renderer->pending_newlines > 0) {
    if (k < 0 || output->bytes[k] == '\n') {
      k--;
    } else {
      orvel_strbuf_append_byte(output, '\n');
      if (renderer->pending_newlines >= 2) {
        orvel_strbuf_append(output, renderer->line_prefix->bytes, renderer->line_prefix->length);
      }
    }
    renderer->output_column = 0;
    renderer->break_point = 0;
    renderer->at_line_start = true;
    renderer->at_content_start = true;
    renderer->pending_newlines--;
  }
}

// Breaks the current line at break_point: the space there becomes a line
// feed followed by the prefix, and the text after it moves to the new line.
static void break_line(orvel_renderer *renderer) {
  orvel_strbuf *output = renderer->output;
  const orvel_strbuf *prefix = renderer->line_prefix;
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

void write_text(orvel_renderer *renderer, const unsigned char *text, bool wrap, orvel_escape_mode mode) {
  bool wrapping = wrap && !renderer->wrap_suppressed;
  if (renderer->in_tight_item && renderer->pending_newlines >= 2) renderer->pending_newlines = 1;
  flush_pending_newlines(renderer);

  orvel_strbuf *output = renderer->output;
  int32_t length = static_cast<int32_t>(strlen(reinterpret_cast<const char *>(text)));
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
    unsigned char next = text[i + n];

    if (renderer->at_line_start && renderer->output_column == 0) {
      orvel_strbuf_append(output, renderer->line_prefix->bytes, renderer->line_prefix->length);
      renderer->output_column = renderer->line_prefix->length;
    }

    if (c == ' ' && wrapping) {
      if (!renderer->at_line_start) {
        int32_t space_position = output->length;
        orvel_strbuf_append_byte(output, ' ');
        renderer->output_column += 1;
        renderer->at_line_start = false;
        renderer->at_content_start = false;
        // A run of spaces is written as one.
        while (text[i + n] == ' ') n++;
        // A line made by wrapping must not begin with a digit: it could
        // read as an ordered list marker.
        if (!ascii_is_digit(static_cast<char>(text[i + n]))) renderer->break_point = space_position;
      }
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
    } else {
      append_code_point(output, c);
      renderer->output_column += 1;
      renderer->at_line_start = false;
      renderer->at_content_start = renderer->at_content_start && is_ascii_digit_code_point(c);
    }

    if (renderer->wrap_width > 0 && renderer->output_column > renderer->wrap_width && !renderer->at_line_start &&
        renderer->break_point > 0) {
      break_line(renderer);
    }
    i += n;
  }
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

void setup_text_renderer(orvel_renderer *renderer, orvel_mem_allocator *allocator, orvel_strbuf *output,
                         orvel_strbuf *line_prefix, int options, int32_t width, escape_char_fn escape_char,
                         render_node_fn render_node, void *writer_state) {
  orvel_strbuf_setup(allocator, output, 0);
  orvel_strbuf_setup(allocator, line_prefix, 0);
  renderer->option_bits = options;
  renderer->allocator = allocator;
  renderer->output = output;
  renderer->line_prefix = line_prefix;
  renderer->output_column = 0;
  renderer->wrap_width = width;
  renderer->pending_newlines = 0;
  renderer->break_point = 0;
  renderer->at_line_start = true;
  renderer->at_content_start = true;
  renderer->wrap_suppressed = false;
  renderer->in_tight_item = false;
  renderer->writer_state = writer_state;
  renderer->write_escaped_char = escape_char;
  renderer->render_node = render_node;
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

char *run_text_renderer_with_state(orvel_node *root, int options, int32_t width, escape_char_fn escape_char,
                                   render_node_fn render_node, void *writer_state) {
  orvel_strbuf output;
  orvel_strbuf line_prefix;
  orvel_renderer renderer;
  setup_text_renderer(&renderer, root->allocator, &output, &line_prefix, options, width, escape_char, render_node,
                      writer_state);
  render_text_subtree(&renderer, root);
  end_text_output(&renderer);
  char *result = reinterpret_cast<char *>(orvel_strbuf_take(&output));
  orvel_strbuf_release(&output);
  orvel_strbuf_release(&line_prefix);
  return result;
}

void release_text_stream(text_stream *stream) {
  if (stream->release_state != nullptr) stream->release_state(stream->state);
  stream->renderer.allocator->release(stream->state);
  orvel_strbuf_release(&stream->output);
  orvel_strbuf_release(&stream->line_prefix);
}

char *run_text_renderer(orvel_node *root, int options, int32_t width, escape_char_fn escape_char,
                        render_node_fn render_node) {
  return run_text_renderer_with_state(root, options, width, escape_char, render_node, nullptr);
}

}  // namespace orvel
