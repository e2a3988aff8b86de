// SPDX-License-Identifier: MIT
// Storage for the raw text of paragraphs and headings, which lives from the
// closing of the block until its inline parsing at the end of the document.
#include <string.h>

#include "blocks/parser.h"

namespace orvel {

// Chunks double from the first size up to the largest, so that a short
// document does not pay for a large chunk; a text longer than the chunk
// size gets a chunk of its own size.
static const int32_t raw_text_first_chunk = 1024;
static const int32_t raw_text_largest_chunk = 64 * 1024;

unsigned char *keep_raw_text(orvel_parser *parser, const unsigned char *bytes, int32_t length) {
  raw_text_chunk *chunk = parser->raw_text;
  int32_t needed = length + 1;
  if (chunk == nullptr || chunk->size - chunk->used < needed) {
    int32_t size = raw_text_first_chunk;
    if (chunk != nullptr) size = chunk->size < raw_text_largest_chunk / 2 ? chunk->size * 2 : raw_text_largest_chunk;
    if (size < needed) size = needed;
    chunk = static_cast<raw_text_chunk *>(
        parser->allocator->resize(nullptr, sizeof(raw_text_chunk) + static_cast<size_t>(size)));
    chunk->previous = parser->raw_text;
    chunk->used = 0;
    chunk->size = size;
    parser->raw_text = chunk;
  }
  unsigned char *copy = reinterpret_cast<unsigned char *>(chunk + 1) + chunk->used;
  if (length > 0) memcpy(copy, bytes, static_cast<size_t>(length));
  copy[length] = 0;
  chunk->used += needed;
  return copy;
}

// Releases chunk and every chunk filled before it.
static void release_chunks_from(orvel_parser *parser, raw_text_chunk *chunk) {
  while (chunk != nullptr) {
    raw_text_chunk *previous = chunk->previous;
    parser->allocator->release(chunk);
    chunk = previous;
  }
}

void release_raw_text(orvel_parser *parser) {
  release_chunks_from(parser, parser->raw_text);
  parser->raw_text = nullptr;
}

void release_raw_text_before(orvel_parser *parser, raw_text_chunk *kept) {
  if (kept == nullptr) return;
  release_chunks_from(parser, kept->previous);
  kept->previous = nullptr;
}

void drop_raw_text(orvel_node *block) {
  if (!(block->state_flags & NODE_FLAG_EMBEDDED_LITERAL)) node_allocator(block)->release(block->literal);
  block->state_flags &= static_cast<uint16_t>(~NODE_FLAG_EMBEDDED_LITERAL);
  block->literal = nullptr;
  block->literal_length = 0;
}

}  // namespace orvel
