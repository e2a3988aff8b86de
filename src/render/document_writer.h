// SPDX-License-Identifier: MIT
// Any of the writers, driven a top-level block at a time: begin with the
// document, then each of its blocks in order, then end. Between blocks the
// caller may take the output that is final (settle, then drop) and free the
// blocks already written, except the last one, which later blocks may still
// look back at. The bytes come out exactly as the whole-tree writer's.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"
#include "orvel.h"
#include "render/html.h"
#include "render/text_renderer.h"

namespace orvel {

struct document_writer {
  orvel_format format;
  int options;
  orvel_strbuf *out;     // the buffer of whichever writer is used
  html_writer html;
  orvel_strbuf xml;
  int32_t xml_indentation;
  output_hook xml_full;
  text_stream text;
  bool skip_blocks;      // the writer declined the document's children
  bool ended;            // end_document was called: all output is final
  // Where final output goes as it grows (write NULL: it all stays in out).
  orvel_write_fn write;
  void *context;
  int stop;              // nonzero once a write asked to stop
  int32_t hand_on_size;
  output_hook *hook;     // the writer's
  int32_t settled_before_fixes;
};

// Hands the final output to write once out holds at least hand_on_size
// bytes, also in the middle of a block; after a stop, drops it instead.
void hand_output_to(document_writer *writer, orvel_write_fn write, void *context, int32_t hand_on_size);
// Hands on (or drops) whatever output is final now.
void hand_on_output(document_writer *writer);

// False for an unknown format (nothing to release then).
bool setup_document_writer(document_writer *writer, orvel_format format, orvel_mem_allocator *allocator,
                           int options, int32_t width, int32_t reserve);
void begin_document(document_writer *writer, orvel_node *document);
void write_top_level_block(document_writer *writer, orvel_node *block);
void end_document(document_writer *writer, orvel_node *document);
// How many bytes at the start of *writer->out are final, after the writer
// fixed them; drop_settled_output then removes that many.
int32_t settle_output(document_writer *writer);
void drop_settled_output(document_writer *writer, int32_t length);
void release_document_writer(document_writer *writer);

}  // namespace orvel
