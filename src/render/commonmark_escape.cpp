// SPDX-License-Identifier: MIT
// Escaping of text for the CommonMark writer: characters that the parser
// would read as syntax are backslash-escaped, controls become numeric
// character references, and destination spaces are percent-encoded.
#include <stdio.h>

#include "core/ascii.h"
#include "orvel.h"
#include "render/commonmark.h"

namespace orvel {

static bool last_output_byte_is_digit(const orvel_renderer *renderer) {
  const orvel_strbuf *output = renderer->output;
  return output->length > 0 && ascii_is_digit(static_cast<char>(output->bytes[output->length - 1]));
}

// Quotes and parentheses that could end or stop a definition's title,
// where the writer asks (see choose_label_guard; unmatched, a ")" ends a
// destination). They are written as references: a backslash before one
// that ends a line still lets it end a title.
static bool ends_title(const orvel_renderer *renderer, int32_t c) {
  return (renderer->escape_title_ends && (c == '"' || c == '\'')) || (renderer->escape_close_parens && c == ')') ||
         (renderer->escape_open_parens && c == '(');
}

static bool body_needs_escape(const orvel_renderer *renderer, int32_t c, unsigned char next) {
  // Line ends would change the line structure. Other controls are written
  // as they are, keeping their class next to emphasis delimiters.
  if (c == '\n' || c == '\r') return true;
  switch (c) {
    case '!': case '#': case '*': case '<': case '>': case '[': case '\\': case ']': case '_': case '`': case '~':
      return true;
    default:
      break;
  }
  if (ends_title(renderer, c)) return true;
  // Extension syntax, where the parser reads it back as such.
  if (c == '|' && (renderer->in_table || (renderer->option_bits & ORVEL_OPT_TABLES))) return true;
  if (c == '~' && (renderer->option_bits & ORVEL_OPT_STRIKETHROUGH)) return true;
  // "&" before a letter could start an entity reference.
  if (c == '&' && ascii_is_letter(static_cast<char>(next))) return true;
  if (renderer->option_bits & ORVEL_OPT_SMART_PUNCT) {
    if ((c == '-' && next == '-') || (c == '.' && next == '.') || c == '"' || c == '\'') return true;
  }
  if (renderer->at_content_start) {
    // Spaces and tabs starting a line are stripped by the parser (or make
    // it indented code). A form feed is kept as it is: a line holding one
    // is not blank, and a reference would count as punctuation next to a
    // delimiter run where the form feed counts as whitespace.
    if ((c == ' ' || c == '\t') && !last_output_byte_is_digit(renderer)) return true;
    // A byte-order mark is dropped from the start of the document, where
    // it is written as a reference; elsewhere it is written as it is, and
    // counts as a letter next to a delimiter run.
    if (c == 0xFEFF && renderer->output->length == 0) return true;
    // A bullet marker, a setext underline, or (after digits) an ordered
    // list marker at the start of a line.
    if ((c == '+' || c == '-' || c == '=') && !last_output_byte_is_digit(renderer)) return true;
    if ((c == '.' || c == ')') && last_output_byte_is_digit(renderer) &&
        (next == 0 || ascii_is_space(static_cast<char>(next)))) {
      return true;
    }
  }
  return false;
}

static bool needs_escape(const orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next) {
  switch (mode) {
    case ESCAPE_BODY:
      return body_needs_escape(renderer, c, next);
    case ESCAPE_TITLE:
      // Also info strings. "&" could start a reference; line ends become
      // references so that the text stays on one line.
      return c < 32 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`' || c == '&';
    case ESCAPE_URL:
      return c <= 32 || c == 0x7F || c == '<' || c == '>' || c == '`' || c == '(' || c == ')' || c == '\\' ||
             c == '&';
    default:
      return false;
  }
}

bool commonmark_may_start_line(unsigned char byte) {
  if (byte >= 0x80 || ascii_is_letter(static_cast<char>(byte))) return true;
  switch (byte) {
    case '\\': case '&': case '[': case '!': case '(': case ')': case '"': case '\'': case ',': case '.': case ';':
    case '?': case '/': case '@': case '$': case '%': case '^': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Whether c is a closing curly quote that smart punctuation makes of the
// straight one written in its place: after something other than
// whitespace and before whitespace, a straight quote only closes, and the
// writer escapes every other straight quote, so none opens before it.
static bool writes_straight(const orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next) {
  if (!renderer->straight_closing_quotes || mode != ESCAPE_BODY || (c != 0x201D && c != 0x2019)) return false;
  const orvel_strbuf *output = renderer->output;
  if (output->length == 0 || renderer->at_line_start) return false;
  unsigned char before = output->bytes[output->length - 1];
  return before != ' ' && before != '\t' && before != '\n' && (next == ' ' || next == '\t');
}

void commonmark_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next) {
  if ((c > 127 && c != 0xFEFF) || !needs_escape(renderer, mode, c, next)) {
    if (c > 127 && writes_straight(renderer, mode, c, next)) c = c == 0x201D ? '"' : '\'';
    write_code_point(renderer, c);
    return;
  }
  char scratch[20];
  if (mode != ESCAPE_BODY && c == '&') {
    // A reference, not a backslash escape: it reads back as "&" whichever
    // of references and escapes a reader resolves first.
    write_raw(renderer, "&amp;");
  } else if (mode == ESCAPE_TITLE && c == '\\') {
    // A backslash before the closing quote would let a later quote end
    // the title instead.
    write_raw(renderer, "&#92;");
  } else if (mode == ESCAPE_URL && (c <= 32 || c == 0x7F)) {
    snprintf(scratch, sizeof scratch, "%%%02X", static_cast<unsigned>(c));
    write_raw(renderer, scratch);
  } else if (ascii_is_punct(static_cast<char>(c)) && !(mode == ESCAPE_BODY && ends_title(renderer, c))) {
    write_raw(renderer, "\\");
    write_code_point(renderer, c);
  } else {
    snprintf(scratch, sizeof scratch, "&#%d;", static_cast<int>(c));
    write_raw(renderer, scratch);
  }
}

}  // namespace orvel
