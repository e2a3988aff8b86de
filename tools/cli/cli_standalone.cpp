// SPDX-License-Identifier: MIT
#include "cli_standalone.h"

#include <cstdio>

#include "cli_input.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Appends text with every run of white space made one space.
void append_collapsed(std::string *out, const char *text) {
  for (; *text; text++) {
    if (!is_space(*text)) {
      out->push_back(*text);
    } else if (!out->empty() && out->back() != ' ') {
      out->push_back(' ');
    }
  }
}

// The plain text of the first heading: its text and code spans, breaks as
// spaces, markup and raw HTML left out.
std::string first_heading_text(orvel_node *document) {
  orvel_iter *iter = orvel_iter_new(document);
  orvel_node *heading = nullptr;
  while (!heading && orvel_iter_next(iter) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    if (orvel_node_get_type(node) == ORVEL_NODE_HEADING) heading = node;
  }
  orvel_iter_free(iter);
  std::string text;
  if (!heading) return text;
  iter = orvel_iter_new(heading);
  while (orvel_iter_next(iter) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    switch (orvel_node_get_type(node)) {
      case ORVEL_NODE_TEXT:
      case ORVEL_NODE_CODE: append_collapsed(&text, orvel_node_get_literal(node)); break;
      case ORVEL_NODE_SOFTBREAK:
      case ORVEL_NODE_LINEBREAK: append_collapsed(&text, " "); break;
      default: break;
    }
  }
  orvel_iter_free(iter);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string html_text(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A URL for a double-quoted attribute: bytes that may not appear in a URL
// are percent-encoded (an existing %XX is kept), and & becomes &amp;.
std::string html_url(const std::string &url) {
  std::string out;
  for (char c : url) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (byte <= ' ' || byte >= 0x7F || std::string_view("\"'<>\\^`{|}").find(c) != std::string_view::npos) {
      char encoded[4];
      std::snprintf(encoded, sizeof encoded, "%%%02X", byte);
      out += encoded;
    } else {
      out += c;
    }
  }
  return out;
}

std::string html_head(const std::string &title, const cli_options &options) {
  std::string head =
      "<!DOCTYPE html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      html_text(title) + "</title>\n";
  for (const std::string &url : options.stylesheets) head += "<link rel=\"stylesheet\" href=\"" + html_url(url) + "\">\n";
  return head + "</head>\n<body>\n";
}

// Text for a LaTeX argument: the ten special characters as commands.
std::string latex_text(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      case '#': out += "\\#"; break;
      case '$': out += "\\$"; break;
      case '%': out += "\\%"; break;
      case '&': out += "\\&"; break;
      case '_': out += "\\_"; break;
      case '~': out += "\\textasciitilde{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      default: out += c;
    }
  }
  return out;
}

// Base packages only. Characters the fonts lack print as a marker, and an
// image that is not a local file (a URL, a missing file) as a framed
// placeholder, so that any body compiles.
std::string latex_head(const std::string &title) {
  return "\\documentclass{article}\n"
         "\\usepackage[T1]{fontenc}\n"
         "\\usepackage[utf8]{inputenc}\n"
         "\\usepackage{lmodern}\n"
         "\\usepackage{textcomp}\n"
         "\\usepackage{graphicx}\n"
         "\\usepackage{hyperref}\n"
         "\\hypersetup{hidelinks, pdftitle={" +
         latex_text(title) +
         "}}\n"
         "\\makeatletter\n"
         "\\def\\UTFviii@undefined@err#1{\\fbox{?}}\n"
         "\\let\\orvel@includegraphics\\includegraphics\n"
         "\\renewcommand{\\includegraphics}[2][]{%\n"
         "  \\IfFileExists{\\detokenize{#2}}{\\orvel@includegraphics[#1]{#2}}{\\fbox{image}}}\n"
         "\\makeatother\n"
         "\\begin{document}\n";
}

// A quoted argument of a man request, escaped as the man writer escapes
// text: the backslash, the double quote and the minus sign as groff
// escapes, control characters as spaces, other bytes as they are.
std::string man_argument(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\e";
    } else if (c == '"') {
      out += "\\(dq";
    } else if (c == '-') {
      out += "\\-";
    } else if (byte < ' ' || byte == 0x7F) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string document_title(orvel_node *document, const cli_options &options, const std::string &input_name) {
  if (options.has_title) return options.title;
  std::string title = first_heading_text(document);
  if (title.empty() && !input_name.empty() && input_name != "-") title = file_stem(input_name);
  return title.empty() ? "Untitled" : title;
}

standalone_frame make_standalone_frame(orvel_node *document, const cli_options &options, const std::string &input_name) {
  switch (options.format) {
    case output_format::html:
      return {html_head(document_title(document, options, input_name), options), "</body>\n</html>\n"};
    case output_format::latex:
      return {latex_head(document_title(document, options, input_name)), "\\end{document}\n"};
    case output_format::man: {
      // man runs the preprocessors that the page's first line names, so
      // with tables on the page names tbl before its title.
      std::string head = (options.parser_options & ORVEL_OPT_TABLES) ? "'\\\" t\n" : "";
      head += ".TH " + man_argument(document_title(document, options, input_name)) + " " + options.man_section + "\n";
      return {head, ""};
    }
    case output_format::xml:
    case output_format::commonmark: break;
  }
  return {};
}
