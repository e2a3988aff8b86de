// SPDX-License-Identifier: MIT
// Footnote definitions: the "[^label]:" line that opens one, and putting
// the definitions in order once every reference has been read.
#include <string.h>

#include <algorithm>

#include "blocks/parser.h"
#include "core/ascii.h"
#include "inlines/references.h"
#include "render/footnote_index.h"
#include "tree/iter.h"
#include "tree/link.h"

namespace orvel {

orvel_node *open_footnote_definition(orvel_parser *parser, const orvel_slice *line, orvel_node *container) {
  const unsigned char *bytes = line->bytes;
  int32_t pos = parser->nonblank_pos;
  if (bytes[pos] != '[' || bytes[pos + 1] != '^') return nullptr;
  int32_t label_start = pos + 2;
  int32_t i = label_start;
  // Same limits as a link label: no unescaped bracket, at most 1000 bytes.
  while (i - label_start <= MAX_LINK_LABEL_LENGTH) {
    unsigned char c = bytes[i];
    if (c == ']' || c == '[' || is_line_end(c) || c == 0) break;
    i += (c == '\\' && ascii_is_punct(static_cast<char>(bytes[i + 1]))) ? 2 : 1;
  }
  if (bytes[i] != ']' || bytes[i + 1] != ':') return nullptr;
  int32_t label_end = i;
  while (label_start < label_end && ascii_is_space(static_cast<char>(bytes[label_start]))) label_start++;
  while (label_end > label_start && ascii_is_space(static_cast<char>(bytes[label_end - 1]))) label_end--;
  if (label_start == label_end) return nullptr;

  orvel_node *definition = open_child_block(parser, container, ORVEL_NODE_FOOTNOTE_DEFINITION, pos + 1);
  definition->as.footnote.label =
      orvel_slice_copy_out(parser->allocator, orvel_slice_make(bytes + label_start, label_end - label_start));
  consume_columns(parser, line, i + 2 - parser->byte_pos, false);
  while (is_space_or_tab(bytes[parser->byte_pos])) consume_columns(parser, line, 1, true);
  return definition;
}

namespace {

// Definitions in document order, gathered before any of them moves.
void gather_definitions(orvel_node *root, orvel_strbuf *found) {
  for (orvel_node *node = root; node != nullptr;) {
    if (node->type == ORVEL_NODE_FOOTNOTE_DEFINITION) {
      orvel_strbuf_append(found, reinterpret_cast<const unsigned char *>(&node), sizeof node);
    }
    node = !node_type_is_leaf(node->type) && node->first_child ? node->first_child : next_skipping_children(node, root);
  }
}

}  // namespace

void arrange_footnote_definitions(orvel_parser *parser, footnote_index *index) {
  orvel_node *document = parser->document;
  orvel_strbuf found;
  orvel_strbuf_setup(parser->allocator, &found, 0);
  gather_definitions(document, &found);
  int32_t count = found.length / static_cast<int32_t>(sizeof(orvel_node *));
  for (int32_t i = 0; i < count; i++) {
    orvel_node *definition;
    memcpy(&definition, found.bytes + i * sizeof definition, sizeof definition);
    orvel_node_unlink(definition);
  }
  // The referenced ones go to the end of the document in the order of
  // their first reference; the others are dropped.
  std::sort(index->entries, index->entries + index->count, [](const footnote_entry &a, const footnote_entry &b) {
    return a.first_reference < b.first_reference;
  });
  for (int32_t i = 0; i < index->count; i++) {
    if (index->entries[i].reference_count > 0) link_last_child(document, index->entries[i].definition);
  }
  for (int32_t i = 0; i < count; i++) {
    orvel_node *definition;
    memcpy(&definition, found.bytes + i * sizeof definition, sizeof definition);
    if (definition->parent == nullptr) orvel_node_free(definition);
  }
  orvel_strbuf_release(&found);
}

}  // namespace orvel
