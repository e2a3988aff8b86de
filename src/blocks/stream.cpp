// SPDX-License-Identifier: MIT
// Conversion a top-level block at a time: after the block pass (which
// leaves every reference definition known), each top-level block is parsed
// for inlines, written and freed before the next, so the tree never exists
// whole and the working set stays small. The output is the writers' own,
// byte for byte.
#include <string.h>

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

// Writes top-level blocks in order, inline-parsing each just before, and
// frees the written ones in batches, all but the last one written, which
// the writer may still look back at.
struct block_stream {
  orvel_parser *parser = nullptr;  // set once the stream has begun
  document_writer *writer = nullptr;
  inline_pass pass;
  orvel_node *last_written = nullptr;
  int32_t unfreed = 0;
  bool begun = false;
};

void begin_block_stream(block_stream *stream, orvel_parser *parser, document_writer *writer) {
  stream->parser = parser;
  stream->writer = writer;
  if (writer->format == ORVEL_FORMAT_HTML || writer->format == ORVEL_FORMAT_XML) {
    stream->pass.settle = settle_paragraph;
    stream->pass.settle_context = writer;
  }
}

// Writes the blocks after the last one written, up to and including last
// (NULL: to the end of the document).
void write_blocks_through(block_stream *stream, orvel_node *last) {
  orvel_node *document = stream->parser->document;
  // The document is begun once it has a block: XML writes an element
  // without children as one tag.
  if (!stream->begun) begin_document(stream->writer, document);
  stream->begun = true;
  orvel_node *block = stream->last_written ? stream->last_written->next : document->first_child;
  for (; block != nullptr && stream->writer->stop == 0; block = block->next) {
    parse_inlines_within(stream->parser, &stream->pass, block);
    write_top_level_block(stream->writer, block);
    stream->last_written = block;
    if (++stream->unfreed > free_batch) {
      free_sibling_run(document->first_child, block->previous);
      stream->unfreed = 1;
    }
    if (block == last) break;
  }
}

// Writing while the block pass goes on, for an input given whole that
// holds no link reference definition (no "]:" anywhere): a link that finds
// no definition now finds none later, so a top-level block is final once
// it is closed, and is written right then.
struct early_writer {
  block_stream *stream;
  raw_text_chunk *newest_chunk = nullptr;  // the newest raw text chunk at the last call
};

bool may_hold_definitions(const char *text, size_t length) {
  const char *end = text + length;
  for (const char *hit = text; (hit = static_cast<const char *>(memchr(hit, ']', static_cast<size_t>(end - hit))));
       hit++) {
    if (hit + 1 < end && hit[1] == ':') return true;
  }
  return false;
}

// Called when the last top-level block changed: writes every closed one.
void write_closed_blocks(orvel_parser *parser, void *context) {
  early_writer *early = static_cast<early_writer *>(context);
  orvel_node *last = parser->watched_block;
  orvel_node *ready = parser->watched_block_open ? last->previous : last;
  if (ready != nullptr && ready != early->stream->last_written && early->stream->writer->stop == 0) {
    write_blocks_through(early->stream, ready);
    // Raw text is kept until its block is parsed. Every closed block is
    // written now, and the open one began after the last call.
    release_raw_text_before(parser, early->newest_chunk);
  }
  early->newest_chunk = parser->raw_text;
}

// Whether a conversion can write blocks while the input is read: not when
// the document must be complete first, nor for XML with source positions,
// whose document element gives where the document ends.
bool can_write_early(const document_writer *writer) {
  if (writer->options & ORVEL_OPT_FOOTNOTES) return false;
  if (writer->format == ORVEL_FORMAT_MAN && (writer->options & ORVEL_OPT_TABLES)) return false;
  return !(writer->format == ORVEL_FORMAT_XML && (writer->options & ORVEL_OPT_SOURCE_POS));
}

// Writes the parser's document block by block; frees it and finishes the
// parser. Blocks that stream has already written (when it has begun) are
// not written again. Returns 0, or the nonzero value of the write that
// stopped it.
int stream_document(orvel_parser *parser, document_writer *writer, block_stream *stream) {
  end_block_pass(parser);
  orvel_node *document = parser->document;
  footnote_index footnotes;
  inline_pass *pass = &stream->pass;
  if (index_footnotes(parser, &footnotes)) pass->footnotes = &footnotes;
  if (stream->parser == nullptr && needs_whole_tree(writer, document, pass->footnotes != nullptr)) {
    parse_inlines_within(parser, pass, document);
    if (pass->footnotes != nullptr) arrange_footnote_definitions(parser, &footnotes);
    write_whole_document(writer, document);
  } else {
    if (stream->parser == nullptr) begin_block_stream(stream, parser, writer);
    write_blocks_through(stream, nullptr);
    if (writer->stop == 0) end_document(writer, document);
  }
  if (writer->stop == 0) hand_on_output(writer);
  footnote_index_release(&footnotes);
  end_inline_pass(parser, pass);
  orvel_node_free(document);
  parser->document = nullptr;
  return writer->stop;
}

// Feeds the whole input and writes the document, top-level blocks as soon
// as they are final where the format allows.
int convert_whole_input(orvel_parser *parser, document_writer *writer, const char *text, size_t length) {
  block_stream stream;
  early_writer early;
  bool early_on = text != nullptr && can_write_early(writer) && !may_hold_definitions(text, length);
  if (early_on) {
    early.stream = &stream;
    begin_block_stream(&stream, parser, writer);
    parser->blocks_changed = write_closed_blocks;
    parser->blocks_changed_context = &early;
  }
  if (text != nullptr) feed_bytes(parser, reinterpret_cast<const unsigned char *>(text), length, true);
  parser->blocks_changed = nullptr;
  return stream_document(parser, writer, &stream);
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
  block_stream stream;
  int stop = stream_document(parser, &writer, &stream);
  release_document_writer(&writer);
  return stop;
}

extern "C" int orvel_convert(const char *text, size_t length, orvel_format format, int options, int width,
                             orvel_write_fn write, void *context) {
  if ((text == nullptr && length > 0) || write == nullptr || !known_format(format)) return -1;
  orvel_parser *parser = orvel_parser_new(options);
  document_writer writer;
  setup_document_writer(&writer, format, parser->document, options, width < 0 ? 0 : width, 0);
  hand_output_to(&writer, write, context, hand_on_size);
  int stop = convert_whole_input(parser, &writer, text, length);
  release_document_writer(&writer);
  orvel_parser_free(parser);
  return stop;
}

extern "C" char *orvel_markdown_to_html(const char *text, size_t length, int options) {
  orvel_parser *parser = orvel_parser_new(options);
  // HTML usually comes out a little longer than its Markdown (1.2 to 1.5
  // times on real documents): reserving that much up front saves growing
  // and copying the output repeatedly.
  size_t estimate = length + length / 2 + 64;
  size_t cap = ORVEL_STRBUF_MAX_SIZE / 2;
  document_writer writer;
  setup_document_writer(&writer, ORVEL_FORMAT_HTML, parser->document, options, 0,
                        static_cast<int32_t>(estimate < cap ? estimate : cap));
  convert_whole_input(parser, &writer, text, length);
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
