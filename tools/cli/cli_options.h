// SPDX-License-Identifier: MIT
// Command-line options of the orvel tool.
#pragma once

#include <string>
#include <vector>

enum class output_format { html, xml, commonmark, man, latex };

struct cli_options {
  int parser_options = 0;  // ORVEL_OPT_* bits, passed to parser and writer
  output_format format = output_format::html;
  int width = 0;

  // A whole document (HTML page, LaTeX document, man page) instead of a body.
  bool standalone = false;
  bool has_title = false;
  std::string title;
  std::vector<std::string> stylesheets;  // --css, in order
  std::string man_section = "1";

  std::string output_file;  // -o; empty or "-": standard output
  std::string output_dir;   // --output-dir: one output per input
  int jobs = 1;

  bool show_help = false;
  bool show_version = false;
  std::vector<std::string> files;  // empty: standard input; "-" also means it
};

// Reads argv into *options. On a bad argument returns false and sets *error
// to a one-line message (without the program name or a line feed).
bool parse_cli_options(int argc, char **argv, cli_options *options, std::string *error);

// The text printed by --help.
std::string cli_usage_text();
