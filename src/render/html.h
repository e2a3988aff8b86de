// SPDX-License-Identifier: MIT
// The HTML writer's state and its subtree walk, which output written a
// top-level block at a time drives block by block.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"
#include "render/output_hook.h"

namespace orvel {

struct html_writer {
  orvel_strbuf out;
  output_hook full;
  int options;
  // While set, the writer is inside this image's alt attribute and only
  // writes the plain text of the image's description.
  orvel_node *alt_text_image;
};

// Appends the HTML of root and everything below it to w->out. A document
// may be written a top-level block at a time, in order, with one writer.
void write_html_subtree(html_writer *w, orvel_node *root);


}  // namespace orvel
