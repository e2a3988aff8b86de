// SPDX-License-Identifier: MIT
// The text around a rendered body that makes it a whole document: an HTML5
// page, a LaTeX document or a man page.
#pragma once

#include <string>

#include "cli_options.h"
#include "orvel.h"

struct standalone_frame {
  std::string head;  // written before the body
  std::string tail;  // written after it
};

// The frame for options.format; both parts are empty for xml and
// commonmark, whose output is already a whole document. input_name names
// the input for the default title ("" or "-" when there is no file name).
standalone_frame make_standalone_frame(orvel_node *document, const cli_options &options, const std::string &input_name);

// The title a standalone document gets: --title, else the text of the
// first heading, else the input's file name without its extension, else
// "Untitled".
std::string document_title(orvel_node *document, const cli_options &options, const std::string &input_name);
