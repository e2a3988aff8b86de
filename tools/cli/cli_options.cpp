// SPDX-License-Identifier: MIT
#include "cli_options.h"

#include <climits>
#include <cstring>

#include "orvel.h"

namespace {

bool parse_format(const std::string &name, output_format *format) {
  static const struct {
    const char *name;
    output_format format;
  } formats[] = {
      {"html", output_format::html}, {"xml", output_format::xml},     {"commonmark", output_format::commonmark},
      {"man", output_format::man},   {"latex", output_format::latex},
  };
  for (const auto &f : formats) {
    if (name == f.name) {
      *format = f.format;
      return true;
    }
  }
  return false;
}

// A width is a plain decimal number from 0 to INT_MAX: no sign, no spaces.
bool parse_width(const std::string &text, int *width) {
  if (text.empty() || text.size() > 10) return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > INT_MAX) return false;
  *width = static_cast<int>(value);
  return true;
}

struct flag_option {
  const char *name;
  int bit;
};

const flag_option flag_options[] = {
    {"--sourcepos", ORVEL_OPT_SOURCE_POS},  {"--hardbreaks", ORVEL_OPT_HARD_BREAKS},
    {"--nobreaks", ORVEL_OPT_NO_BREAKS},    {"--smart", ORVEL_OPT_SMART_PUNCT},
    {"--validate-utf8", ORVEL_OPT_CHECK_UTF8}, {"--unsafe", ORVEL_OPT_RAW_HTML},
    {"--gfm", ORVEL_OPT_GFM},               {"--tables", ORVEL_OPT_TABLES},
    {"--strikethrough", ORVEL_OPT_STRIKETHROUGH}, {"--tasklists", ORVEL_OPT_TASKLISTS},
    {"--autolinks", ORVEL_OPT_AUTOLINKS},   {"--footnotes", ORVEL_OPT_FOOTNOTES},
    {"--tagfilter", ORVEL_OPT_TAGFILTER},
};

}  // namespace

bool parse_cli_options(int argc, char **argv, cli_options *options, std::string *error) {
  bool only_files = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      options->files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options->show_help = true;
      continue;
    }
    if (arg == "--version") {
      options->show_version = true;
      continue;
    }

    bool matched = false;
    for (const flag_option &flag : flag_options) {
      if (arg == flag.name) {
        options->parser_options |= flag.bit;
        matched = true;
      }
    }
    if (matched) continue;

    // Options with a value: "--to X", "--to=X", "-t X", "-tX"; "--width N", "--width=N".
    std::string name = arg, value;
    bool has_value = false;
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        has_value = true;
      }
    } else if (arg.size() > 2 && arg.rfind("-t", 0) == 0) {
      name = "-t";
      value = arg.substr(2);
      has_value = true;
    }
    if (name != "--to" && name != "-t" && name != "--width") {
      *error = "unknown option '" + arg + "'";
      return false;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        *error = "option '" + name + "' needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (name == "--width") {
      if (!parse_width(value, &options->width)) {
        *error = "bad width '" + value + "' (expected a number from 0 to " + std::to_string(INT_MAX) + ")";
        return false;
      }
    } else if (!parse_format(value, &options->format)) {
      *error = "unknown format '" + value + "' (expected html, xml, commonmark, man or latex)";
      return false;
    }
  }
  return true;
}

const char *cli_usage_text() {
  return "Usage: orvel [OPTION]... [FILE]...\n"
         "Convert CommonMark Markdown to HTML or another format. The FILEs are read\n"
         "as one document; with no FILE, or when FILE is -, standard input is read.\n"
         "\n"
         "  -t, --to FORMAT    output format: html (default), xml, commonmark, man, latex\n"
         "      --width N      wrap commonmark, man and latex output at N columns\n"
         "                     (default 0: no wrapping)\n"
         "      --sourcepos    add source positions to html and xml output\n"
         "      --hardbreaks   render soft line breaks as hard breaks\n"
         "      --nobreaks     render soft line breaks as spaces\n"
         "      --smart        use curly quotes, dashes and ellipses\n"
         "      --validate-utf8  replace invalid UTF-8 with U+FFFD\n"
         "      --unsafe       pass raw HTML and dangerous URLs through\n"
         "                     (by default they are omitted)\n"
         "      --gfm          all GitHub extensions below\n"
         "      --tables       pipe tables\n"
         "      --strikethrough  ~struck~ text\n"
         "      --tasklists    [ ] and [x] list items\n"
         "      --autolinks    links from bare www., http(s):// and e-mail addresses\n"
         "      --footnotes    [^label] footnotes\n"
         "      --tagfilter    with --unsafe, disarm script, style, iframe and like tags\n"
         "      --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "\n"
         "Exit status: 0 on success, 1 on a bad option or an unreadable file.\n";
}
