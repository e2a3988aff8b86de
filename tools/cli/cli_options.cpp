// SPDX-License-Identifier: MIT
// Options are one table: each entry names its spellings, whether it takes a
// value, and how it changes the settings. The help text is built from the
// same table, so a new option is one entry.
#include "cli_options.h"

#include <climits>

#include "orvel.h"

namespace {

using apply_function = bool (*)(cli_options *options, const std::string &value, std::string *error);

struct option_spec {
  const char *long_name;   // without the leading "--"
  char short_name;         // 0 when there is none
  const char *value_name;  // nullptr for a flag without a value
  int flag_bit;            // ORVEL_OPT_* bit that a flag without apply sets
  apply_function apply;
  const char *help;        // lines after the first are indented by the help builder
};

// A plain decimal number from 0 to max: no sign, no spaces.
bool parse_number(const std::string &text, long long max, int *result) {
  if (text.empty() || text.size() > 10) return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > max) return false;
  *result = static_cast<int>(value);
  return true;
}

bool set_format(cli_options *options, const std::string &value, std::string *error) {
  static const struct {
    const char *name;
    output_format format;
  } formats[] = {
      {"html", output_format::html}, {"xml", output_format::xml},     {"commonmark", output_format::commonmark},
      {"man", output_format::man},   {"latex", output_format::latex},
  };
  for (const auto &f : formats) {
    if (value == f.name) {
      options->format = f.format;
      return true;
    }
  }
  *error = "unknown format '" + value + "' (expected html, xml, commonmark, man or latex)";
  return false;
}

bool set_width(cli_options *options, const std::string &value, std::string *error) {
  if (parse_number(value, INT_MAX, &options->width)) return true;
  *error = "bad width '" + value + "' (expected a number from 0 to " + std::to_string(INT_MAX) + ")";
  return false;
}

constexpr int max_jobs = 1024;

bool set_jobs(cli_options *options, const std::string &value, std::string *error) {
  if (parse_number(value, max_jobs, &options->jobs) && options->jobs > 0) return true;
  *error = "bad job count '" + value + "' (expected a number from 1 to " + std::to_string(max_jobs) + ")";
  return false;
}

bool set_output_file(cli_options *options, const std::string &value, std::string *error) {
  if (value.empty()) {
    *error = "empty output file name";
    return false;
  }
  options->output_file = value;
  return true;
}

bool set_output_dir(cli_options *options, const std::string &value, std::string *error) {
  if (value.empty()) {
    *error = "empty output directory name";
    return false;
  }
  options->output_dir = value;
  return true;
}

bool set_standalone(cli_options *options, const std::string &, std::string *) {
  options->standalone = true;
  return true;
}

bool set_title(cli_options *options, const std::string &value, std::string *) {
  options->title = value;
  options->has_title = true;
  return true;
}

bool add_stylesheet(cli_options *options, const std::string &value, std::string *) {
  options->stylesheets.push_back(value);
  return true;
}

// Man sections are short names such as 1, 3, 3p or n; anything else would
// need quoting rules of its own in the page header and in file names.
bool set_section(cli_options *options, const std::string &value, std::string *error) {
  bool ok = !value.empty() && value.size() <= 16;
  for (char c : value) ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  if (ok) {
    options->man_section = value;
    return true;
  }
  *error = "bad man section '" + value + "' (expected letters and digits, such as 1 or 3p)";
  return false;
}

bool set_help(cli_options *options, const std::string &, std::string *) {
  options->show_help = true;
  return true;
}

bool set_version(cli_options *options, const std::string &, std::string *) {
  options->show_version = true;
  return true;
}

const option_spec option_table[] = {
    {"to", 't', "FORMAT", 0, set_format, "output format: html (default), xml, commonmark,\nman, latex"},
    {"output", 'o', "FILE", 0, set_output_file,
     "write to FILE instead of standard output; FILE is\nreplaced only when the conversion succeeded"},
    {"standalone", 's', nullptr, 0, set_standalone,
     "write a whole document: an HTML5 page, a LaTeX\ndocument or a man page (xml and commonmark output\nis always whole)"},
    {"title", 0, "TEXT", 0, set_title,
     "title of a standalone document (default: the text\nof the first heading, else the input's file name)"},
    {"css", 0, "URL", 0, add_stylesheet, "link a style sheet from a standalone HTML page\n(may be repeated)"},
    {"section", 0, "S", 0, set_section, "section of a standalone man page (default 1)"},
    {"output-dir", 0, "DIR", 0, set_output_dir,
     "convert each FILE on its own into DIR, named after\nthe FILE with the extension html, xml, md, tex or\nthe man section"},
    {"jobs", 'j', "N", 0, set_jobs, "with --output-dir, convert N files at a time\n(default 1)"},
    {"width", 0, "N", 0, set_width, "wrap commonmark, man and latex output at N columns\n(default 0: no wrapping)"},
    {"sourcepos", 0, nullptr, ORVEL_OPT_SOURCE_POS, nullptr, "add source positions to html and xml output"},
    {"hardbreaks", 0, nullptr, ORVEL_OPT_HARD_BREAKS, nullptr, "render soft line breaks as hard breaks"},
    {"nobreaks", 0, nullptr, ORVEL_OPT_NO_BREAKS, nullptr, "render soft line breaks as spaces"},
    {"smart", 0, nullptr, ORVEL_OPT_SMART_PUNCT, nullptr, "use curly quotes, dashes and ellipses"},
    {"validate-utf8", 0, nullptr, ORVEL_OPT_CHECK_UTF8, nullptr, "replace invalid UTF-8 with U+FFFD"},
    {"unsafe", 0, nullptr, ORVEL_OPT_RAW_HTML, nullptr,
     "pass raw HTML and dangerous URLs through\n(by default they are omitted)"},
    {"gfm", 0, nullptr, ORVEL_OPT_GFM, nullptr, "all the GitHub extensions below"},
    {"tables", 0, nullptr, ORVEL_OPT_TABLES, nullptr, "pipe tables"},
    {"strikethrough", 0, nullptr, ORVEL_OPT_STRIKETHROUGH, nullptr, "~struck~ text"},
    {"tasklists", 0, nullptr, ORVEL_OPT_TASKLISTS, nullptr, "[ ] and [x] list items"},
    {"autolinks", 0, nullptr, ORVEL_OPT_AUTOLINKS, nullptr, "links from bare www., http(s):// and e-mail\naddresses"},
    {"footnotes", 0, nullptr, ORVEL_OPT_FOOTNOTES, nullptr, "[^label] footnotes"},
    {"tagfilter", 0, nullptr, ORVEL_OPT_TAGFILTER, nullptr, "with --unsafe, disarm script, style, iframe and\nsimilar tags"},
    {"help", 'h', nullptr, 0, set_help, "show this help and exit"},
    {"version", 'v', nullptr, 0, set_version, "show the version and exit"},
};

const option_spec *find_long(const std::string &name) {
  for (const option_spec &spec : option_table) {
    if (name == spec.long_name) return &spec;
  }
  return nullptr;
}

const option_spec *find_short(char name) {
  for (const option_spec &spec : option_table) {
    if (spec.short_name != 0 && name == spec.short_name) return &spec;
  }
  return nullptr;
}

std::string spelling(const option_spec &spec) { return std::string("--") + spec.long_name; }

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

    // "--name", "--name=value", "--name value"; "-x", "-xvalue", "-x value".
    const option_spec *spec;
    std::string name, value;
    bool has_value = false;
    if (arg[1] == '-') {
      size_t eq = arg.find('=');
      name = arg.substr(0, eq);
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        has_value = true;
      }
      spec = find_long(name.substr(2));
    } else {
      name = arg.substr(0, 2);
      spec = find_short(arg[1]);
      if (spec && arg.size() > 2) {
        if (!spec->value_name) spec = nullptr;  // no grouped flags: "-sv" is unknown
        value = arg.substr(2);
        has_value = true;
      }
    }
    if (!spec) {
      *error = "unknown option '" + arg + "'";
      return false;
    }
    if (spec->value_name && !has_value) {
      if (i + 1 >= argc) {
        *error = "option '" + name + "' needs a value";
        return false;
      }
      value = argv[++i];
    } else if (!spec->value_name && has_value) {
      *error = "option '" + spelling(*spec) + "' takes no value";
      return false;
    }
    if (spec->apply) {
      if (!spec->apply(options, value, error)) return false;
    } else {
      options->parser_options |= spec->flag_bit;
    }
  }
  return true;
}

std::string cli_usage_text() {
  std::string text =
      "Usage: orvel [OPTION]... [FILE]...\n"
      "Convert CommonMark Markdown to HTML or another format. The FILEs are read\n"
      "as one document; with no FILE, or when FILE is -, standard input is read.\n"
      "\n";
  constexpr size_t help_column = 24;
  for (const option_spec &spec : option_table) {
    std::string line = spec.short_name ? std::string("  -") + spec.short_name + ", " : std::string("      ");
    line += spelling(spec);
    if (spec.value_name) line += std::string(" ") + spec.value_name;
    line += line.size() + 2 <= help_column ? std::string(help_column - line.size(), ' ') : "\n" + std::string(help_column, ' ');
    for (const char *c = spec.help; *c; c++) {
      line += *c;
      if (*c == '\n') line += std::string(help_column, ' ');
    }
    text += line + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 on success, 1 on any error (bad option, unreadable input,\n"
      "failed write), which is reported in one line on standard error.\n";
  return text;
}
