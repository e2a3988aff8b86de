// SPDX-License-Identifier: MIT
// The HTML writer's state and its subtree walk, which output written a
// top-level block at a time drives block by block.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"
#include "render/footnote_index.h"
#include "render/output_hook.h"

namespace orvel {

struct html_writer {
  orvel_strbuf out;
  output_hook full;
  int options;
  // While set, the writer is inside this image's alt attribute and only
  // writes the plain text of the image's description.
  orvel_node *alt_text_image;
  orvel_node *root;          // of the whole tree being written
  footnote_index footnotes;  // built at the first footnote node met
};

// A writer for the tree below root with an empty output (reserve bytes
// reserved); release frees the output too, unless it was taken.
void setup_html_writer(html_writer *w, orvel_mem_allocator *allocator, orvel_node *root, int options,
                       int32_t reserve);
void release_html_writer(html_writer *w);

// Appends the HTML of root and everything below it to w->out. A document
// may be written a top-level block at a time, in order, with one writer.
void write_html_subtree(html_writer *w, orvel_node *root);
// Appends what entering or leaving node writes, without its children: a
// top-level paragraph may be written as its start, its children in
// pieces, and its end.
void write_html_event(html_writer *w, orvel_node *node, orvel_event_type event);

}  // namespace orvel
