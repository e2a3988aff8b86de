// SPDX-License-Identifier: MIT
// Any of the writers, driven a top-level block at a time: begin with the
// document, then each of its blocks in order, then end. Between blocks the
// caller may hand on the output that is final and free the blocks already
// written, except the last one, which later blocks may still look back at.
// The bytes come out exactly as the whole-tree writer's.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"
#include "render/html.h"
#include "render/text_renderer.h"
#include "render/xml.h"

namespace orvel {

struct document_writer {
  orvel_format format;
  int options;
  orvel_strbuf *out;  // the buffer of whichever writer is used
  html_writer html;
  xml_writer xml;
  text_stream text;
  bool skip_blocks;  // the writer declined the document's children
  bool ended;        // end_document was called: all output is final
  // Where final output goes as it grows (write NULL: it all stays in out).
  orvel_write_fn write;
  void *context;
  int stop;  // nonzero once a write asked to stop
  int32_t hand_on_size;
  output_hook *hook;  // the writer's
  int32_t width;
  // A top-level paragraph whose start and first children are written.
  orvel_node *open_paragraph;
};

// Sets up the writer of format for document (whose blocks come later);
// false for an unknown format (nothing to release then).
bool setup_document_writer(document_writer *writer, orvel_format format, orvel_node *document, int options,
                           int32_t width, int32_t reserve);
// Hands the final output to write once out holds at least hand_on_size
// bytes, also in the middle of a block; after a stop, drops it instead.
void hand_output_to(document_writer *writer, orvel_write_fn write, void *context, int32_t hand_on_size);
// Hands on (or drops) whatever output is final now.
void hand_on_output(document_writer *writer);

void begin_document(document_writer *writer, orvel_node *document);
void write_top_level_block(document_writer *writer, orvel_node *block);
// HTML and XML only: writes the top-level paragraph's children before stop
// (its start first, if not written yet) and frees them; write_top_level_block
// then writes the rest of it.
void write_paragraph_children(document_writer *writer, orvel_node *paragraph, orvel_node *stop);
void end_document(document_writer *writer, orvel_node *document);
// Writes the complete document with the whole-tree writer instead, all
// output final at once.
void write_whole_document(document_writer *writer, orvel_node *document);
void release_document_writer(document_writer *writer);

}  // namespace orvel
