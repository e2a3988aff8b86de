// SPDX-License-Identifier: MIT
// Parse-and-render helpers shared by the writer tests.
#pragma once

#include <string>

#include "orvel.h"

// The text writers that take a wrap width.
using text_writer = char *(*)(orvel_node *root, int options, int width);

// Parses markdown with the options, renders it with the writer, frees both
// and returns the output.
inline std::string render_markdown(const std::string &markdown, text_writer writer, int options = 0, int width = 0) {
  orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
  char *text = writer(doc, options, width);
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  orvel_node_free(doc);
  return result;
}
