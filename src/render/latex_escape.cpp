// SPDX-License-Identifier: MIT
// Character escaping of the LaTeX writer. Body text gets LaTeX's escapes and
// text commands; URLs go into hyperref's \href, \url and \hyperlink, which
// read their argument almost verbatim, so characters that need a text
// command there are percent-encoded instead.
#include <stdio.h>

#include "render/latex_writer.h"

namespace orvel {

void latex_escape_char(orvel_renderer *renderer, orvel_escape_mode mode, int32_t c, unsigned char next) {
  bool url = mode == ESCAPE_URL;
  const char *escaped = nullptr;
  switch (c) {
    case '#': escaped = "\\#"; break;
    case '%': escaped = "\\%"; break;
    case '&': escaped = "\\&"; break;
    case '{': escaped = url ? "\\%7B" : "\\{"; break;
    case '}': escaped = url ? "\\%7D" : "\\}"; break;
    case '$': escaped = url ? nullptr : "\\$"; break;
    case '_': escaped = url ? nullptr : "\\_"; break;
    case '"': escaped = url ? "\\%22" : "\\textquotedbl{}"; break;
    case '\'': escaped = url ? "\\%27" : "\\textquotesingle{}"; break;
    // "--" would be an en dash in body text; a URL keeps its hyphens.
    case '-': escaped = (!url && next == '-') ? "-{}" : nullptr; break;
    case '<': escaped = url ? "\\%3C" : "\\textless{}"; break;
    case '>': escaped = url ? "\\%3E" : "\\textgreater{}"; break;
    case '[': escaped = url ? "\\%5B" : "{[}"; break;
    case ']': escaped = url ? "\\%5D" : "{]}"; break;
    case '\\': escaped = url ? "/" : "\\textbackslash{}"; break;
    case '^': escaped = url ? "\\%5E" : "\\^{}"; break;
    case '|': escaped = url ? "\\%7C" : "\\textbar{}"; break;
    case '~': escaped = url ? nullptr : "\\textasciitilde{}"; break;
    // A line feed in text (as from "&#10;") is a space to TeX; written as
    // one, two of them cannot make a blank line, which would end the
    // paragraph inside the argument of \emph or \section and stop TeX.
    case '\n': escaped = url ? "\\%0A" : " "; break;
    case 0x00A0: escaped = "~"; break;
    case 0x2013: escaped = url ? nullptr : "--"; break;
    case 0x2014: escaped = url ? nullptr : "---"; break;
    case 0x2018: escaped = url ? nullptr : "`"; break;
    case 0x2019: escaped = url ? nullptr : "'"; break;
    case 0x201C: escaped = url ? nullptr : "``"; break;
    case 0x201D: escaped = url ? nullptr : "''"; break;
    case 0x2026: escaped = url ? "\\%E2\\%80\\%A6" : "\\ldots{}"; break;
    default:
      // Control characters stop TeX: body text shows them in TeX's caret
      // notation ("^^?" for DEL), URLs percent-encode them.
      if ((c < 0x20 && c != '\t') || c == 0x7F) {
        if (url) {
          char scratch[8];
          snprintf(scratch, sizeof scratch, "\\%%%02X", static_cast<unsigned>(c));
          write_raw(renderer, scratch);
        } else {
          write_raw(renderer, "\\^{}\\^{}");
          latex_escape_char(renderer, mode, c ^ 0x40, 0);
        }
        return;
      }
      break;
  }
  if (escaped) write_raw(renderer, escaped);
  else write_code_point(renderer, c);
}

}  // namespace orvel
