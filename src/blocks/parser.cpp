// SPDX-License-Identifier: MIT
// Creating and freeing a parser.
#include "blocks/parser.h"

#include "core/memory.h"
#include "inlines/references.h"

using namespace orvel;

extern "C" orvel_parser *orvel_parser_new_with_mem(int options, orvel_mem_allocator *mem) {
  if (mem == nullptr) mem = orvel_get_default_mem_allocator();
  orvel_parser *parser = static_cast<orvel_parser *>(mem->zeroed_alloc(1, sizeof(orvel_parser)));
  parser->allocator = mem;
  slab_source_setup(&parser->node_records, mem);

  orvel_node *document = node_record_alone(mem, ORVEL_NODE_DOCUMENT);
  document->state_flags = NODE_FLAG_OPEN;
  document->start_line = 1;
  document->start_column = 1;
  document->end_line = 1;
  document->end_column = 0;

  orvel_strbuf_setup(mem, &parser->line_buf, 256);
  orvel_strbuf_setup(mem, &parser->carry_buf, 0);
  orvel_strbuf_setup(mem, &parser->text_buf, 0);
  parser->reference_map = reference_map_create(mem);
  parser->document = document;
  parser->tip = document;
  parser->options = options;
  parser->table_padding_budget = TABLE_PADDING_FREE;
  return parser;
}

extern "C" orvel_parser *orvel_parser_new(int options) {
  return orvel_parser_new_with_mem(options, orvel_get_default_mem_allocator());
}

extern "C" void orvel_parser_free(orvel_parser *parser) {
  if (parser == nullptr) return;
  if (!parser->finished) {
    // The caller never received the document, so it is still ours. Raw
    // paragraph and heading text kept in the parser's storage is marked
    // embedded, so freeing the nodes leaves it to release_raw_text below.
    orvel_node_free(parser->document);
    orvel_strbuf_release(&parser->text_buf);
  }
  slab_source_release(&parser->node_records);
  release_raw_text(parser);
  orvel_strbuf_release(&parser->line_buf);
  orvel_strbuf_release(&parser->carry_buf);
  reference_map_destroy(parser->reference_map);
  parser->allocator->release(parser);
}

