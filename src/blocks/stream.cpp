// SPDX-License-Identifier: MIT
// Conversion a top-level block at a time: after the block pass (which
// leaves every reference definition known), each top-level block is parsed
// for inlines, written and freed before the next, so the tree never exists
// whole and the working set stays small. The output is the writers' own,
// byte for byte.
#include "blocks/finish.h"
#include "blocks/parser.h"
#include "render/document_writer.h"
#include "tree/iter.h"
#include "tree/node.h"

namespace orvel {

namespace {

// Output is handed on once this much is final: few calls, small buffer.
const int32_t hand_on_size = 64 * 1024;
// Blocks freed at once: freeing settles each slab's count once per batch.
const int32_t free_batch = 16;

// Whether the document must be complete before anything is written:
// footnote definitions are numbered, moved to the end and written there
// only once every paragraph is parsed, and man output names the tbl
// preprocessor in its first line when a table needs it.
bool needs_whole_tree(const document_writer *writer, orvel_node *document, bool has_footnotes) {
  if (has_footnotes) return true;
  if (writer->format != ORVEL_FORMAT_MAN || !(writer->options & ORVEL_OPT_TABLES)) return false;
  for (orvel_node *node = document; node != nullptr;) {
    if (node->type == ORVEL_NODE_TABLE) return true;
    bool descend = node->first_child != nullptr && !node_type_is_leaf(node->type) &&
                   node->type != ORVEL_NODE_PARAGRAPH && node->type != ORVEL_NODE_HEADING;
    node = descend ? node->first_child : next_skipping_children(node, document);
  }
  return false;
}

// The pass's settle hook: writes and frees the settled children of a
// top-level paragraph.
void settle_paragraph(void *context, inline_scan_state *state, orvel_node *paragraph) {
  orvel_node *stop = first_unsettled_child(state);
  merge_adjacent_text(state, stop);
  write_paragraph_children(static_cast<document_writer *>(context), paragraph, stop);
  release_spare_nodes(state);
}

// Writes the parser's document block by block; frees it and finishes the
// parser. Returns 0, or the nonzero value of the write that stopped it.
int stream_document(orvel_parser *parser, document_writer *writer) {
  end_block_pass(parser);
  orvel_node *document = parser->document;
  footnote_index footnotes;
  inline_pass pass;
  if (index_footnotes(parser, &footnotes)) pass.footnotes = &footnotes;
  if (needs_whole_tree(writer, document, pass.footnotes != nullptr)) {
    parse_inlines_within(parser, &pass, document);
    if (pass.footnotes != nullptr) arrange_footnote_definitions(parser, &footnotes);
    write_whole_document(writer, document);
  } else {
    begin_document(writer, document);
    if (writer->format == ORVEL_FORMAT_HTML || writer->format == ORVEL_FORMAT_XML) {
      pass.settle = settle_paragraph;
      pass.settle_context = writer;
    }
    // Written blocks are freed in batches, all but the last one written,
    // which the writer may still look back at.
    int32_t unfreed = 0;
    for (orvel_node *block = document->first_child; block != nullptr && writer->stop == 0; block = block->next) {
      parse_inlines_within(parser, &pass, block);
      write_top_level_block(writer, block);
      if (++unfreed > free_batch) {
        free_sibling_run(document->first_child, block->previous);
        unfreed = 1;
      }
    }
    if (writer->stop == 0) end_document(writer, document);
  }
  if (writer->stop == 0) hand_on_output(writer);
  footnote_index_release(&footnotes);
  end_inline_pass(parser, &pass);
  orvel_node_free(document);
  parser->document = nullptr;
  return writer->stop;
}

bool known_format(orvel_format format) { return format >= ORVEL_FORMAT_HTML && format <= ORVEL_FORMAT_LATEX; }

}  // namespace

}  // namespace orvel

using namespace orvel;

extern "C" int orvel_parser_finish_to(orvel_parser *parser, orvel_format format, int width, orvel_write_fn write,
                                      void *context) {
  if (parser == nullptr || write == nullptr || parser->finished || !known_format(format)) return -1;
  document_writer writer;
  setup_document_writer(&writer, format, parser->document, parser->options, width < 0 ? 0 : width, 0);
  hand_output_to(&writer, write, context, hand_on_size);
  int stop = stream_document(parser, &writer);
  release_document_writer(&writer);
  return stop;
}

extern "C" int orvel_convert(const char *text, size_t length, orvel_format format, int options, int width,
                             orvel_write_fn write, void *context) {
  if ((text == nullptr && length > 0) || write == nullptr || !known_format(format)) return -1;
  orvel_parser *parser = orvel_parser_new(options);
  if (text != nullptr) feed_bytes(parser, reinterpret_cast<const unsigned char *>(text), length, true);
  int stop = orvel_parser_finish_to(parser, format, width, write, context);
  orvel_parser_free(parser);
  return stop;
}

extern "C" char *orvel_markdown_to_html(const char *text, size_t length, int options) {
  orvel_parser *parser = orvel_parser_new(options);
  if (text != nullptr) feed_bytes(parser, reinterpret_cast<const unsigned char *>(text), length, true);
  // HTML usually comes out a little longer than its Markdown (1.2 to 1.5
  // times on real documents): reserving that much up front saves growing
  // and copying the output repeatedly.
  size_t estimate = length + length / 2 + 64;
  size_t cap = ORVEL_STRBUF_MAX_SIZE / 2;
  document_writer writer;
  setup_document_writer(&writer, ORVEL_FORMAT_HTML, parser->document, options, 0,
                        static_cast<int32_t>(estimate < cap ? estimate : cap));
  stream_document(parser, &writer);
  orvel_parser_free(parser);
  orvel_strbuf *out = &writer.html.out;
  // Only a reservation far beyond what was written is handed back. Any
  // shrinking is copied or remapped, and leaves the caller freeing a block
  // of another size than the next call reserves, which keeps allocators
  // from reusing it: each call would touch fresh pages again.
  if (out->capacity / 2 > out->length + 65536) {
    out->bytes = static_cast<unsigned char *>(out->allocator->resize(out->bytes, static_cast<size_t>(out->length) + 1));
    out->capacity = out->length + 1;
  }
  char *html = reinterpret_cast<char *>(orvel_strbuf_take(out));
  release_document_writer(&writer);
  return html;
}
