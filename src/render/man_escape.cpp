// SPDX-License-Identifier: MIT
// Character escaping of the man writer: groff escapes for the characters
// that groff reads specially, the same for every escaping mode.
#include "render/man_writer.h"

namespace orvel {

// groff treats "." and "'" at the start of a line as the start of a request.
static bool at_output_line_start(const orvel_renderer *renderer) {
  const orvel_strbuf *output = renderer->output;
  // A line feed inside escaped text (the lines of a code block) starts a line
  // as well, without the renderer noticing.
  return renderer->at_line_start || output->length == 0 || output->bytes[output->length - 1] == '\n';
}

bool man_may_start_line(unsigned char byte) { return byte != '.' && byte != '\''; }

void man_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next) {
  (void)mode;
  (void)next;
  switch (c) {
    case '.':
    case '\'': {
      if (at_output_line_start(renderer)) {
        write_raw(renderer, c == '.' ? "\\&." : "\\&'");
        return;
      }
      write_code_point(renderer, c);
      return;
    }
    case '-':
      write_raw(renderer, "\\-");
      return;
    case '\\':
      write_raw(renderer, "\\e");
      return;
    case 0x2013:
      write_raw(renderer, "\\[en]");
      return;
    case 0x2014:
      write_raw(renderer, "\\[em]");
      return;
    case 0x2018:
      write_raw(renderer, "\\[oq]");
      return;
    case 0x2019:
      write_raw(renderer, "\\[cq]");
      return;
    case 0x201C:
      write_raw(renderer, "\\[lq]");
      return;
    case 0x201D:
      write_raw(renderer, "\\[rq]");
      return;
    case '\t':
    case '\n':
      // A table row is one line, and tbl splits it at tabs.
      if (renderer->in_table) c = ' ';
      write_code_point(renderer, c);
      return;
    default:
      // groff rejects or misreads the other control characters (leader,
      // backspace, escape ...); they stand for nothing printable.
      if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) c = 0xFFFD;
      write_code_point(renderer, c);
      return;
  }
}

}  // namespace orvel
