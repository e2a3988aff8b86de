// SPDX-License-Identifier: MIT
// Node creation and the exported read and write accessors.
#include "tree/node.h"

#include <string.h>

#include "core/memory.h"
#include "core/slice.h"
#include "core/strbuf.h"
#include "tree/node_slab.h"

namespace orvel {

namespace {

// Indexed by orvel_node_type.
const char *const type_strings[] = {
    "none",      "document",       "block_quote", "list",      "item",        "code_block",
    "html_block", "custom_block",  "paragraph",   "heading",   "thematic_break", "text",
    "softbreak", "linebreak",      "code",        "html_inline", "custom_inline", "emph",
    "strong",    "link",           "image",       "table",     "table_row",   "table_cell",
    "footnote_definition", "strikethrough", "footnote_reference",
};
constexpr int type_count = sizeof(type_strings) / sizeof(type_strings[0]);
// Ties the table to the last enumerator, because type_count bounds both the types a caller may
// create and the index used by orvel_node_get_type_string.
static_assert(type_count == ORVEL_NODE_FOOTNOTE_REFERENCE + 1);

// The types whose literal the exported accessors expose. Paragraphs and headings are refused
// although they may hold raw text in that field during parsing, and short records are refused
// because they end before the field.
bool has_literal(const orvel_node *node) {
  switch (node->type) {
    case ORVEL_NODE_CODE_BLOCK:
    case ORVEL_NODE_HTML_BLOCK:
    case ORVEL_NODE_TEXT:
    case ORVEL_NODE_CODE:
    case ORVEL_NODE_HTML_INLINE:
      return true;
    default:
      return false;
  }
}

bool is_link_or_image(const orvel_node *node) { return node->type == ORVEL_NODE_LINK || node->type == ORVEL_NODE_IMAGE; }

bool is_footnote(const orvel_node *node) {
  return node->type == ORVEL_NODE_FOOTNOTE_DEFINITION || node->type == ORVEL_NODE_FOOTNOTE_REFERENCE;
}

bool is_custom(const orvel_node *node) {
  return node->type == ORVEL_NODE_CUSTOM_BLOCK || node->type == ORVEL_NODE_CUSTOM_INLINE;
}

// Getters hand out "" rather than NULL for an unset string field.
const char *string_or_empty(const unsigned char *field) {
  return field ? reinterpret_cast<const char *>(field) : "";
}

}  // namespace

// Returns the length of the new value, 0 when it is unset, which lets orvel_node_set_literal keep
// literal_length in step. The old value is released through allocator, so *field must be NULL or a
// separate allocation from it, never an embedded string.
int32_t replace_owned_string(orvel_mem_allocator *allocator, unsigned char **field, const char *source) {
  unsigned char *old = *field;
  int32_t length = 0;
  if (source == nullptr || source[0] == '\0') {
    *field = nullptr;
  } else {
    size_t n = strlen(source);
    // Lengths are 32-bit throughout the library; same ceiling as a buffer.
    if (n > ORVEL_STRBUF_MAX_SIZE) orvel_fatal("[orvel] string longer than 1073741823 bytes, aborting\n");
    // One byte more than the length, so that the copy below takes the terminator along; the
    // ceiling above keeps the length within int32_t.
    unsigned char *copy = static_cast<unsigned char *>(allocator->resize(nullptr, n + 1));
    memcpy(copy, source, n + 1);
    *field = copy;
    length = (int32_t)n;
  }
  // Freed only after copying, so a field may be set from its own value.
  if (old != nullptr) allocator->release(old);
  return length;
}

orvel_node *node_new_embedded(slab_source *source, uint16_t type, const unsigned char *bytes, int32_t length) {
  // The room counts the terminator and never drops below the minimum: a literal of 3 bytes needs 4
  // and gets 8, one of 7 gets exactly 8, and one of 20 gets 21. A node without a literal also gets
  // 8, so its record can be reused for a short one.
  int32_t room = bytes != nullptr && length + 1 > NODE_EMBEDDED_MINIMUM ? length + 1 : NODE_EMBEDDED_MINIMUM;
  // Only the record is cleared; the literal bytes are written below.
  orvel_node *node = slab_new_node(source, type, static_cast<size_t>(room));
  if (bytes != nullptr) {
    // The literal starts after the full record, and the fields set below lie past the end of a
    // short one, so bytes may be given only for types with full records.
    unsigned char *literal = reinterpret_cast<unsigned char *>(node + 1);
    copy_short_or_long(literal, bytes, static_cast<size_t>(length));
    literal[length] = 0;
    node->literal = literal;
    node->literal_length = length;
    // Without this flag node_release_strings would release a pointer into the middle of the node's
    // own allocation.
    node->state_flags = NODE_FLAG_EMBEDDED_LITERAL;
  }
  return node;
}

orvel_node *node_new_link(slab_source *source, uint16_t type, const unsigned char *url, int32_t url_length,
                          const unsigned char *title, int32_t title_length) {
  // Each string takes its length plus a terminator: a url of 5 bytes and a title of 3 need 6 + 4 =
  // 10, while a url of 2 without a title needs 3 and is raised to the minimum of 8 below.
  int32_t room = url_length + 1 + (title != nullptr ? title_length + 1 : 0);
  // At least what any inline record has, so that it can be reused as one.
  if (room < NODE_EMBEDDED_MINIMUM) room = NODE_EMBEDDED_MINIMUM;
  orvel_node *node = slab_new_node(source, type, static_cast<size_t>(room));
  node->state_flags = NODE_FLAG_EMBEDDED_LINK;
  // Layout after the record: url, NUL, then title, NUL if there is one. A missing title leaves the
  // field as the cleared record has it, NULL.
  unsigned char *strings = reinterpret_cast<unsigned char *>(node + 1);
  copy_short_or_long(strings, url, static_cast<size_t>(url_length));
  strings[url_length] = 0;
  node->as.link.url = strings;
  if (title != nullptr) {
    unsigned char *copy = strings + url_length + 1;
    copy_short_or_long(copy, title, static_cast<size_t>(title_length));
    copy[title_length] = 0;
    node->as.link.title = copy;
  }
  return node;
}

// Measures text with strlen, so it must be NUL-terminated, as node_new_link leaves both of its
// strings.
static unsigned char *owned_copy(orvel_mem_allocator *mem, const unsigned char *text) {
  return orvel_slice_copy_out(mem, orvel_slice_make(text, static_cast<int32_t>(strlen(reinterpret_cast<const char *>(text)))));
}

void node_own_link_strings(orvel_node *node) {
  // Does nothing once the strings are owned, so the setters can call it every time.
  if (!(node->state_flags & NODE_FLAG_EMBEDDED_LINK)) return;
  // One flag covers both strings, so both must be copied even if only one is about to change. If
  // the title stayed embedded with the flag cleared, node_release_strings would release it as a
  // block of its own. The embedded bytes are left in place and go with the record.
  node->state_flags &= static_cast<uint16_t>(~NODE_FLAG_EMBEDDED_LINK);
  orvel_link_data *link = &node->as.link;
  link->url = owned_copy(node_allocator(node), link->url);
  if (link->title != nullptr) link->title = owned_copy(node_allocator(node), link->title);
}

// Unlike orvel_node_set_literal this copies nothing and does not check the type. The old literal
// is released before bytes is stored, so bytes must not be the literal the node already owns.
void node_adopt_literal(orvel_node *node, unsigned char *bytes, int32_t length) {
  if (node->state_flags & NODE_FLAG_EMBEDDED_LITERAL) {
    // Dropping the flag is enough for the old bytes, which belong to the record or to the parser,
    // and it marks the new ones as the node's to release.
    node->state_flags &= static_cast<uint16_t>(~NODE_FLAG_EMBEDDED_LITERAL);
  } else if (node->literal != nullptr) {
    node_allocator(node)->release(node->literal);
  }
  node->literal = bytes;
  node->literal_length = length;
  forget_text_source(node);
}

}  // namespace orvel

using namespace orvel;

extern "C" {

orvel_node *orvel_node_new_with_mem(orvel_node_type type, orvel_mem_allocator *mem) {
  // Read as an int so that a value outside the enum can be refused. NONE is refused too, so a
  // created node has a type from DOCUMENT to FOOTNOTE_REFERENCE.
  int raw_type = raw_enum_value(type);
  if (raw_type <= ORVEL_NODE_NONE || raw_type >= type_count) return nullptr;
  if (mem == nullptr) mem = &default_mem_allocator;
  orvel_node *node = node_record_alone(mem, static_cast<uint16_t>(type));
  if (type == ORVEL_NODE_HEADING) {
    // Starts within the 1 to 6 that orvel_node_set_heading_level accepts; 0 is what the getter
    // returns for nodes that are not headings.
    node->as.heading.heading_level = 1;
  } else if (type == ORVEL_NODE_LIST) {
    node->as.list.list_type = ORVEL_LIST_BULLET;
    node->as.list.list_start = 0;
    node->as.list.list_tight = false;
  }
  return node;
}

orvel_node *orvel_node_new(orvel_node_type type) { return orvel_node_new_with_mem(type, &default_mem_allocator); }

orvel_node_type orvel_node_get_type(orvel_node *node) {
  return node ? (orvel_node_type)node->type : ORVEL_NODE_NONE;
}

const char *orvel_node_get_type_string(orvel_node *node) {
  // A null node gives an upper-case name, unlike the lower-case "none" in the table.
  if (node == nullptr) return "NONE";
  if (node->type >= type_count) return "<unknown>";
  return type_strings[node->type];
}

// These steps accept NULL and return NULL, so calls can be chained without a test after each one.
orvel_node *orvel_node_next(orvel_node *node) { return node ? node->next : nullptr; }
orvel_node *orvel_node_previous(orvel_node *node) { return node ? node->previous : nullptr; }
orvel_node *orvel_node_parent(orvel_node *node) { return node ? node->parent : nullptr; }
orvel_node *orvel_node_first_child(orvel_node *node) { return node ? node->first_child : nullptr; }
orvel_node *orvel_node_last_child(orvel_node *node) { return node ? node->last_child : nullptr; }

void *orvel_node_get_user_data(orvel_node *node) { return node ? node->user_data : nullptr; }

int orvel_node_set_user_data(orvel_node *node, void *user_data) {
  if (node == nullptr) return 0;
  // Only the pointer is stored, and node_release_strings does not touch it, so what it points to
  // remains the caller's concern.
  node->user_data = user_data;
  return 1;
}

int orvel_node_get_start_line(orvel_node *node) { return node ? node->start_line : 0; }
int orvel_node_get_start_column(orvel_node *node) { return node ? node->start_column : 0; }
int orvel_node_get_end_line(orvel_node *node) { return node ? node->end_line : 0; }
int orvel_node_get_end_column(orvel_node *node) { return node ? node->end_column : 0; }

const char *orvel_node_get_literal(orvel_node *node) {
  // NULL means that the type has no literal; an unset literal on a type that has one comes back as
  // "".
  if (node == nullptr || !has_literal(node)) return nullptr;
  return string_or_empty(node->literal);
}

int orvel_node_set_literal(orvel_node *node, const char *content) {
  if (node == nullptr || !has_literal(node)) return 0;
  if (node->state_flags & NODE_FLAG_EMBEDDED_LITERAL) {
    // Embedded bytes are never released on their own, so they stay valid
    // even as the source of the new value.
    node->state_flags &= static_cast<uint16_t>(~NODE_FLAG_EMBEDDED_LITERAL);
    // With the field NULL, replace_owned_string finds no old value and does not release the
    // embedded bytes.
    node->literal = nullptr;
  }
  node->literal_length = replace_owned_string(node_allocator(node), &node->literal, content);
  // The recorded delimiter runs and character references describe the old bytes and would mislead
  // the CommonMark writer about the new ones.
  forget_text_source(node);
  return 1;
}

int orvel_node_get_heading_level(orvel_node *node) {
  // The type data is a union, so the type is checked before a member is read; in another node the
  // same bytes would mean something else.
  return (node && node->type == ORVEL_NODE_HEADING) ? node->as.heading.heading_level : 0;
}

int orvel_node_set_heading_level(orvel_node *node, int level) {
  if (level < 1 || level > 6) return 0;
  if (node == nullptr || node->type != ORVEL_NODE_HEADING) return 0;
  node->as.heading.heading_level = level;
  return 1;
}

orvel_list_type orvel_node_get_list_type(orvel_node *node) {
  return (node && node->type == ORVEL_NODE_LIST) ? (orvel_list_type)node->as.list.list_type : ORVEL_LIST_NONE;
}

int orvel_node_set_list_type(orvel_node *node, orvel_list_type type) {
  int raw = raw_enum_value(type);
  // ORVEL_LIST_NONE is refused as well: it is only the getter's answer for nodes that are not
  // lists.
  if (raw != ORVEL_LIST_BULLET && raw != ORVEL_LIST_ORDERED) return 0;
  if (node == nullptr || node->type != ORVEL_NODE_LIST) return 0;
  node->as.list.list_type = (uint8_t)raw;
  return 1;
}

orvel_delim_type orvel_node_get_list_delim(orvel_node *node) {
  return (node && node->type == ORVEL_NODE_LIST) ? (orvel_delim_type)node->as.list.list_delim : ORVEL_DELIM_NONE;
}

int orvel_node_set_list_delim(orvel_node *node, orvel_delim_type delim) {
  int raw = raw_enum_value(delim);
  // Only the two real delimiters can be set. The list type is not consulted, so a bullet list
  // accepts one too.
  if (raw != ORVEL_DELIM_PERIOD && raw != ORVEL_DELIM_PAREN) return 0;
  if (node == nullptr || node->type != ORVEL_NODE_LIST) return 0;
  node->as.list.list_delim = (uint8_t)raw;
  return 1;
}

int orvel_node_get_list_start(orvel_node *node) {
  return (node && node->type == ORVEL_NODE_LIST) ? node->as.list.list_start : 0;
}

int orvel_node_set_list_start(orvel_node *node, int start) {
  // Zero is a valid start, so a result of 0 from the getter can mean either that or a node that is
  // not a list.
  if (start < 0) return 0;
  if (node == nullptr || node->type != ORVEL_NODE_LIST) return 0;
  node->as.list.list_start = start;
  return 1;
}

int orvel_node_get_list_tight(orvel_node *node) {
  return (node && node->type == ORVEL_NODE_LIST) ? (node->as.list.list_tight ? 1 : 0) : 0;
}

int orvel_node_set_list_tight(orvel_node *node, int tight) {
  if (node == nullptr || node->type != ORVEL_NODE_LIST) return 0;
  // Only 1 makes the list tight; other values, such as 2 or -1, make it loose, and the call still
  // succeeds.
  node->as.list.list_tight = (tight == 1);
  return 1;
}

const char *orvel_node_get_fence_info(orvel_node *node) {
  if (node == nullptr || node->type != ORVEL_NODE_CODE_BLOCK) return nullptr;
  return string_or_empty(node->as.code_block.fence_info);
}

int orvel_node_set_fence_info(orvel_node *node, const char *info) {
  if (node == nullptr || node->type != ORVEL_NODE_CODE_BLOCK) return 0;
  // The returned length is dropped because the info string is kept without one and read up to its
  // NUL. NULL or "" unsets it.
  replace_owned_string(node_allocator(node), &node->as.code_block.fence_info, info);
  return 1;
}

const char *orvel_node_get_url(orvel_node *node) {
  if (node == nullptr || !is_link_or_image(node)) return nullptr;
  return string_or_empty(node->as.link.url);
}

int orvel_node_set_url(orvel_node *node, const char *url) {
  if (node == nullptr || !is_link_or_image(node)) return 0;
  // Must come first: replace_owned_string releases the old url, which is only possible once it is
  // an allocation of its own. The embedded bytes outlive the call, so url may even be this node's
  // own embedded url or title.
  node_own_link_strings(node);
  replace_owned_string(node_allocator(node), &node->as.link.url, url);
  return 1;
}

const char *orvel_node_get_title(orvel_node *node) {
  if (node == nullptr || !is_link_or_image(node)) return nullptr;
  return string_or_empty(node->as.link.title);
}

int orvel_node_set_title(orvel_node *node, const char *title) {
  if (node == nullptr || !is_link_or_image(node)) return 0;
  // Gives the url its own copy as well, since the flag that node_own_link_strings clears covers
  // both strings.
  node_own_link_strings(node);
  replace_owned_string(node_allocator(node), &node->as.link.title, title);
  return 1;
}

const char *orvel_node_get_on_enter(orvel_node *node) {
  if (node == nullptr || !is_custom(node)) return nullptr;
  return string_or_empty(node->as.custom.on_enter);
}

int orvel_node_set_on_enter(orvel_node *node, const char *on_enter) {
  if (node == nullptr || !is_custom(node)) return 0;
  replace_owned_string(node_allocator(node), &node->as.custom.on_enter, on_enter);
  return 1;
}

const char *orvel_node_get_on_exit(orvel_node *node) {
  if (node == nullptr || !is_custom(node)) return nullptr;
  return string_or_empty(node->as.custom.on_exit);
}

int orvel_node_set_on_exit(orvel_node *node, const char *on_exit) {
  if (node == nullptr || !is_custom(node)) return 0;
  replace_owned_string(node_allocator(node), &node->as.custom.on_exit, on_exit);
  return 1;
}

orvel_table_align orvel_node_get_table_cell_alignment(orvel_node *node) {
  return (node && node->type == ORVEL_NODE_TABLE_CELL) ? (orvel_table_align)node->as.table.alignment : ORVEL_ALIGN_NONE;
}

int orvel_node_set_table_cell_alignment(orvel_node *node, orvel_table_align alignment) {
  if (alignment < ORVEL_ALIGN_NONE || alignment > ORVEL_ALIGN_RIGHT) return 0;
  if (node == nullptr || node->type != ORVEL_NODE_TABLE_CELL) return 0;
  node->as.table.alignment = (uint8_t)alignment;
  return 1;
}

int orvel_node_get_table_row_header(orvel_node *node) {
  return (node && node->type == ORVEL_NODE_TABLE_ROW && node->as.table.is_header) ? 1 : 0;
}

int orvel_node_set_table_row_header(orvel_node *node, int header) {
  if (node == nullptr || node->type != ORVEL_NODE_TABLE_ROW) return 0;
  // As with list tightness, only 1 counts as true.
  node->as.table.is_header = (header == 1);
  return 1;
}

orvel_task_state orvel_node_get_task_state(orvel_node *node) {
  // Short records hold task_state too, so the type test here is about meaning, not about staying
  // inside the record.
  return (node && node->type == ORVEL_NODE_ITEM) ? (orvel_task_state)node->task_state : ORVEL_TASK_NONE;
}

int orvel_node_set_task_state(orvel_node *node, orvel_task_state state) {
  if (state < ORVEL_TASK_NONE || state > ORVEL_TASK_CHECKED) return 0;
  if (node == nullptr || node->type != ORVEL_NODE_ITEM) return 0;
  node->task_state = (uint8_t)state;
  return 1;
}

const char *orvel_node_get_footnote_label(orvel_node *node) {
  if (node == nullptr || !is_footnote(node)) return nullptr;
  return string_or_empty(node->as.footnote.label);
}

int orvel_node_set_footnote_label(orvel_node *node, const char *label) {
  if (node == nullptr || !is_footnote(node)) return 0;
  // Changes this node alone: a definition and the references to it each own their label, so
  // renaming a footnote takes a call for each node.
  replace_owned_string(node_allocator(node), &node->as.footnote.label, label);
  return 1;
}

}  // extern "C"

