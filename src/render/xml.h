// SPDX-License-Identifier: MIT
// The XML writer's state and walk, which output written a top-level block
// at a time drives block by block: the prologue, then an element start on
// entering each node and an element end on leaving it, with one
// indentation counter for the whole document.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"
#include "render/output_hook.h"

namespace orvel {

struct xml_writer {
  orvel_strbuf out;
  int32_t indentation;
  int options;
  output_hook full;
  // A top-level paragraph's text written before the paragraph is complete
  // may still be joined by the text after it, and becomes one element with
  // it: such pieces are gathered here (bytes unescaped, position as
  // start line, start column, end line, end column) until the next element.
  orvel_strbuf text_run;
  int32_t text_run_position[4];
  bool text_run_open;
};

// A writer with an empty output (reserve bytes reserved).
void setup_xml_writer(xml_writer *w, orvel_mem_allocator *allocator, int options, int32_t reserve);
void release_xml_writer(xml_writer *w);
void append_xml_prologue(orvel_strbuf *buffer);
void append_element_start(xml_writer *w, orvel_node *node);
void append_element_end(xml_writer *w, orvel_node *node);
// Appends the elements of a top-level paragraph's child, which is followed
// by stop (NULL: the paragraph's end); a text child right before a text stop
// is held back to be joined with it.
void write_xml_paragraph_child(xml_writer *w, orvel_node *child, orvel_node *stop);
// Appends the elements of root and everything below it.
void write_xml_subtree(xml_writer *w, orvel_node *root);

}  // namespace orvel
