// SPDX-License-Identifier: MIT
// Code blocks of the LaTeX writer. The verbatim environment ends at the
// first "\end{verbatim}" in its text, wherever it stands, and with the
// verbatim package also at "\end {verbatim}" and other spellings; code that
// holds "\end" at all is set line by line with \verb instead. So is code
// holding control characters, which TeX refuses: they are written in TeX's
// own caret notation ("^^?" for DEL), which \verb prints as it stands.
#include <string.h>

#include "core/strbuf.h"
#include "render/latex_writer.h"

namespace orvel {

static bool is_control(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

static bool needs_verb_lines(const unsigned char *code, int32_t length) {
  for (int32_t i = 0; i < length; i++) {
    if (is_control(code[i])) return true;
    if (code[i] == '\\' && length - i >= 4 && memcmp(code + i + 1, "end", 3) == 0) return true;
  }
  return false;
}

// Delimiters for \verb: anything but letters, "*", space, backslash and
// braces would do; these read well.
static const char verb_delimiters[] = "|!+=@;:,./?-_#$&^~`'\"<>()[]0123456789";
static const int32_t verb_delimiter_count = sizeof verb_delimiters - 1;

static int32_t delimiter_index(unsigned char c) {
  const char *found = c ? strchr(verb_delimiters, c) : nullptr;
  return found ? static_cast<int32_t>(found - verb_delimiters) : -1;
}

// Appends one line as \verb pieces. A piece ends before the character that
// would leave it without a free delimiter.
static void append_verb_line(orvel_strbuf *out, const unsigned char *line, int32_t length) {
  int32_t start = 0;
  do {
    bool used[sizeof verb_delimiters] = {};
    int32_t used_count = 0;
    int32_t end = start;
    while (end < length) {
      int32_t index = delimiter_index(line[end]);
      if (index >= 0 && !used[index]) {
        if (used_count + 1 == verb_delimiter_count) break;
        used[index] = true;
        used_count++;
      }
      end++;
    }
    char delimiter = 0;
    for (int32_t i = 0; i < verb_delimiter_count && !delimiter; i++) {
      if (!used[i]) delimiter = verb_delimiters[i];
    }
    orvel_strbuf_append_cstr(out, "\\verb");
    orvel_strbuf_append_byte(out, delimiter);
    orvel_strbuf_append(out, line + start, end - start);
    orvel_strbuf_append_byte(out, delimiter);
    start = end;
  } while (start < length);
}

static void write_verb_lines(orvel_renderer *renderer, const unsigned char *code, int32_t length) {
  orvel_strbuf caret;
  orvel_strbuf_setup(renderer->allocator, &caret, length);
  for (int32_t i = 0; i < length; i++) {
    if (is_control(code[i])) {
      orvel_strbuf_append_chars(&caret, "^^", 2);
      orvel_strbuf_append_byte(&caret, code[i] ^ 0x40);
    } else {
      orvel_strbuf_append_byte(&caret, code[i]);
    }
  }
  code = caret.bytes;
  length = caret.length;
  orvel_strbuf out;
  orvel_strbuf_setup(renderer->allocator, &out, length + 64);
  orvel_strbuf_append_cstr(&out, "\\begin{flushleft}\n");
  // A final line feed ends the last line rather than starting another.
  if (length > 0 && code[length - 1] == '\n') length--;
  int32_t start = 0;
  while (true) {
    const unsigned char *feed = static_cast<const unsigned char *>(memchr(code + start, '\n', static_cast<size_t>(length - start)));
    int32_t end = feed ? static_cast<int32_t>(feed - code) : length;
    append_verb_line(&out, code + start, end - start);
    if (!feed) break;
    orvel_strbuf_append_cstr(&out, "\\\\\n");
    start = end + 1;
  }
  orvel_strbuf_append_cstr(&out, "\n\\end{flushleft}");
  write_text(renderer, out.bytes, false, ESCAPE_RAW);
  orvel_strbuf_release(&out);
  orvel_strbuf_release(&caret);
}

void latex_write_code_block(orvel_renderer *renderer, const unsigned char *code, int32_t length) {
  request_newline(renderer);
  if (code && needs_verb_lines(code, length)) {
    write_verb_lines(renderer, code, length);
  } else {
    write_text(renderer, "\\begin{verbatim}", false, ESCAPE_RAW);
    request_newline(renderer);
    write_text(renderer, code ? code : reinterpret_cast<const unsigned char *>(""), false, ESCAPE_RAW);
    request_newline(renderer);
    write_text(renderer, "\\end{verbatim}", false, ESCAPE_RAW);
  }
  request_blank_line(renderer);
}

}  // namespace orvel
