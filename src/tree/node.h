// SPDX-License-Identifier: MIT
// The node record. The parsers fill its fields directly; callers outside the
// library only see it through the accessors of orvel.h.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "orvel.h"

namespace orvel {

enum : uint16_t {
  NODE_FLAG_OPEN = 1,
  NODE_FLAG_TRAILING_BLANK = 2,
  NODE_FLAG_TRAILING_BLANK_KNOWN = 4,
  // `literal` is not a block of its own: it lies in the node's allocation,
  // right after the record, or (raw paragraph and heading text during
  // parsing) in storage the parser owns. It is never released on its own.
  NODE_FLAG_EMBEDDED_LITERAL = 8,
  // A link's or image's url and title lie in the node's allocation, after
  // the record, and are not released on their own.
  NODE_FLAG_EMBEDDED_LINK = 16,
  // An item held a paragraph of nothing but link reference definitions,
  // which leaves no node but counts as a block for the list's looseness:
  // a blank line lay between it and another block of the item
  // (SEPARATED), or follows the last such paragraph, so the next block of
  // the item is one (BLANK_AFTER_DEFINITIONS). While that paragraph is the
  // item's last block (ENDS_WITH_DEFINITIONS), the item ends in a blank
  // line only if it does, whatever its last node.
  NODE_FLAG_SEPARATED_DEFINITIONS = 32,
  NODE_FLAG_BLANK_AFTER_DEFINITIONS = 64,
  NODE_FLAG_ENDS_WITH_DEFINITIONS = 128,
  // An emphasis or strong node the parser made from runs of "_" (else
  // "*"): how the source wrote it, which the CommonMark writer tries when
  // its own choices fail.
  NODE_FLAG_UNDERSCORE_RUNS = 256,
  // A text the parser made whose character after its leading source run
  // bytes (see text_source), or before its trailing ones, the source wrote
  // as a character reference.
  NODE_FLAG_REFERENCE_FIRST = 512,
  NODE_FLAG_REFERENCE_LAST = 1024,
  // A hard line break the source wrote as a backslash.
  NODE_FLAG_BACKSLASH_BREAK = 2048,
};

// How the source wrote the ends of a text the parser made: how many of its
// first and last bytes were "*" or "_" of a delimiter run left unmatched,
// which stood next to the runs of the emphasis beside the text. With the
// reference flags above, the CommonMark writer tries these choices first.
struct orvel_text_source {
  int32_t run_head;
  int32_t run_tail;
};

struct orvel_code_block_data {
  unsigned char *fence_info;  // owned, or NULL
  int32_t fence_run_length;   // opening fence length
  uint8_t fence_indent;       // columns of indentation before the opening fence
  uint8_t fence_byte;         // '`' or '~'
  int8_t is_fenced;
};

struct orvel_heading_data {
  int32_t heading_level;
  bool is_setext;
};

// Copied as a unit from the marker record that line processing builds.
struct orvel_list_data {
  int32_t marker_indent;
  int32_t content_indent;
  int32_t list_start;
  uint8_t list_type;   // orvel_list_type
  uint8_t list_delim;  // orvel_delim_type
  uint8_t bullet_byte;
  bool list_tight;
};

// Rows use is_header, cells alignment; a table keeps its column count.
struct orvel_table_data {
  int32_t column_count;  // tables: cells per row as parsed
  uint8_t alignment;     // cells: orvel_table_align
  bool is_header;        // rows
};

struct orvel_footnote_data {
  unsigned char *label;  // owned, or NULL
};

struct orvel_link_data {
  unsigned char *url;    // owned, or NULL
  unsigned char *title;  // owned, or NULL
};

struct orvel_custom_data {
  unsigned char *on_enter;  // owned, or NULL
  unsigned char *on_exit;   // owned, or NULL
};

}  // namespace orvel

// Records of the types that hold neither a literal nor type data (block
// quotes, thematic breaks, line breaks, emphasis) end after task_state:
// deep nesting and dense markup make them by the hundred thousand. The
// owner's allocator is kept once per slab, not in every record.
struct orvel_node {
  orvel_node *next;
  orvel_node *previous;
  orvel_node *parent;
  orvel_node *first_child;
  orvel_node *last_child;
  void *user_data;
  int32_t start_line;
  int32_t start_column;
  int32_t end_line;
  int32_t end_column;
  uint16_t type;
  uint16_t state_flags;
  // Distance from the start of the slab the record was cut from (slabs are
  // at most 64 KB); a record allocated on its own has a slab of its own.
  uint16_t slab_offset;
  uint8_t task_state;  // items only: orvel_task_state
  // Short records end here.
  int32_t content_offset;
  int32_t literal_length;
  unsigned char *literal;  // owned, or NULL
  union {
    orvel::orvel_code_block_data code_block;
    orvel::orvel_heading_data heading;
    orvel::orvel_list_data list;
    int32_t html_block_kind;  // start condition 1..7
    orvel::orvel_link_data link;
    orvel::orvel_custom_data custom;
    orvel::orvel_table_data table;
    orvel::orvel_footnote_data footnote;
    orvel::orvel_text_source text_source;  // texts
  } as;
};

namespace orvel {

// The extension types follow the core ones, blocks first, then inlines.
constexpr uint32_t node_block_mask = ((1u << (ORVEL_NODE_THEMATIC_BREAK + 1)) - (1u << ORVEL_NODE_DOCUMENT)) |
                                     ((1u << (ORVEL_NODE_FOOTNOTE_DEFINITION + 1)) - (1u << ORVEL_NODE_TABLE));
constexpr uint32_t node_inline_mask = ((1u << (ORVEL_NODE_IMAGE + 1)) - (1u << ORVEL_NODE_TEXT)) |
                                      ((1u << (ORVEL_NODE_FOOTNOTE_REFERENCE + 1)) - (1u << ORVEL_NODE_STRIKETHROUGH));
inline bool node_is_block(const orvel_node *node) { return node->type < 32 && ((node_block_mask >> node->type) & 1u); }
inline bool node_is_inline(const orvel_node *node) { return node->type < 32 && ((node_inline_mask >> node->type) & 1u); }

constexpr size_t short_node_record = offsetof(orvel_node, content_offset);
static_assert(short_node_record == 72 && sizeof(orvel_node) == 104);

// Whether records of this type end before content_offset.
constexpr bool node_type_is_short(uint16_t type) {
  constexpr uint32_t short_types = (1u << ORVEL_NODE_BLOCK_QUOTE) | (1u << ORVEL_NODE_THEMATIC_BREAK) |
                                   (1u << ORVEL_NODE_SOFTBREAK) | (1u << ORVEL_NODE_LINEBREAK) |
                                   (1u << ORVEL_NODE_EMPH) | (1u << ORVEL_NODE_STRONG) |
                                   (1u << ORVEL_NODE_STRIKETHROUGH);
  return type < 32 && ((short_types >> type) & 1u);
}
constexpr size_t node_record_size(uint16_t type) { return node_type_is_short(type) ? short_node_record : sizeof(orvel_node); }

// The allocator that owns the node: every record lies in a slab, whose
// header begins with it.
inline orvel_mem_allocator *node_allocator(const orvel_node *node) {
  orvel_mem_allocator *const *owner;
  owner = reinterpret_cast<orvel_mem_allocator *const *>(reinterpret_cast<const char *>(node) - node->slab_offset);
  return *owner;
}

// Zeroes a node record of the given size. Copied from a zero record, the
// clearing compiles to a few plain vector stores; a memset of this size may
// instead become a string instruction whose start-up costs more.
inline constexpr orvel_node zero_node_record{};
inline void clear_node_record(orvel_node *node, uint16_t type) {
  if (node_type_is_short(type)) {
    memcpy(node, &zero_node_record, short_node_record);
  } else {
    memcpy(node, &zero_node_record, sizeof(orvel_node));
  }
}

// Drops what a text knows of its source, once its literal changes.
inline void forget_text_source(orvel_node *node) {
  node->state_flags &= static_cast<uint16_t>(~(NODE_FLAG_REFERENCE_FIRST | NODE_FLAG_REFERENCE_LAST));
  if (node->type == ORVEL_NODE_TEXT) node->as.text_source = orvel_text_source{};
}

// Bytes after the record that every node made by node_new_embedded has room
// for, whatever its literal: enough for a delimiter run or a curly quote,
// and within the allocation granule that holds the record anyway. Records
// of that size can be reused for any node whose literal fits.
enum : int32_t { NODE_EMBEDDED_MINIMUM = 8 };

struct slab_source;

// A zeroed node of the given type, cut from source, whose literal, when
// bytes is not NULL, is a copy of length bytes kept right after the record.
// One record instead of two, and the text sits next to its node.
orvel_node *node_new_embedded(slab_source *source, uint16_t type, const unsigned char *bytes, int32_t length);
// A link or image node, cut from source, holding copies of url and title
// (title NULL for none) in its own allocation.
orvel_node *node_new_link(slab_source *source, uint16_t type, const unsigned char *url, int32_t url_length,
                          const unsigned char *title, int32_t title_length);
// Gives a link or image separately allocated copies of its url and title,
// so that either can be replaced or released on its own.
void node_own_link_strings(orvel_node *node);
// Releases, through mem, what the node owns apart from its record and its
// children: the literal (unless embedded) and the strings of its type.
// Fields are left dangling; the caller frees or reuses the record next.
void node_release_strings(orvel_node *node, orvel_mem_allocator *mem);
// Replaces the literal by bytes the node takes over (allocated from its
// allocator, NUL-terminated), releasing the old one unless it was embedded.
void node_adopt_literal(orvel_node *node, unsigned char *bytes, int32_t length);

// The int a caller passed for an enum parameter. C callers may pass any
// int; reading the bytes instead of the enum value keeps an out-of-range
// one well-defined so that it can be refused.
template <typename Enum>
int raw_enum_value(Enum value) {
  static_assert(sizeof(Enum) == sizeof(int));
  int raw;
  memcpy(&raw, &value, sizeof raw);
  return raw;
}

// Containment rule shared by the editing functions.
bool node_can_contain(const orvel_node *parent, const orvel_node *child);
// Unlinks node from its parent and siblings without clearing its own links.
void node_detach(orvel_node *node);
// Unlinks the siblings first..last (in order, same parent) and frees them
// with everything below them, as one batch.
void free_sibling_run(orvel_node *first, orvel_node *last);
// Copies source into *field (NULL/"" store NULL), then frees the old value.
int32_t replace_owned_string(orvel_mem_allocator *allocator, unsigned char **field, const char *source);

}  // namespace orvel
