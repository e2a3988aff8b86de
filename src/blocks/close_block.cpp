// SPDX-License-Identifier: MIT
// Block finalization: fixes a block's end position and turns the text
// gathered for it into its final content.
#include "blocks/parser.h"

#include "core/ascii.h"
#include "escape/entities.h"
#include "inlines/references.h"

namespace orvel {

// Closing a block turns the raw text gathered in text_buf into its content. close_block clears the
// open flag, records the end position, then works by type: paragraphs lose leading reference
// definitions, fenced code gives up its first line as the info string, and a list settles its
// tightness. text_buf is shared between blocks, so it is emptied once its text is taken. Callers
// continue from the returned parent, because a paragraph of nothing but definitions is freed.
static void set_end_position(orvel_parser *parser, orvel_node *block, bool ends_on_this_line) {
  if (!parser->in_line) {
    block->end_line = parser->line_counter;
    block->end_column = parser->prev_line_length;
  } else if (ends_on_this_line) {
    block->end_line = parser->line_counter;
    block->end_column = parser->line_length;
  } else {
    block->end_line = parser->line_counter - 1;
    block->end_column = parser->prev_line_length;
  }
}

// The block gets an exact-size copy; text_buf keeps its storage for the
// next block instead of growing again from nothing. Paragraph and heading
// text only waits for inline parsing and goes to the parser's storage.
static void move_text_into(orvel_parser *parser, orvel_node *block) {
  orvel_strbuf *text = &parser->text_buf;
  block->literal_length = text->length;
  if (block->type == ORVEL_NODE_PARAGRAPH || block->type == ORVEL_NODE_HEADING) {
    block->literal = keep_raw_text(parser, text->bytes, text->length);
    block->state_flags |= NODE_FLAG_EMBEDDED_LITERAL;
  } else {
    block->literal = orvel_slice_copy_out(parser->allocator, orvel_slice_make(text->bytes, text->length));
  }
  orvel_strbuf_reset(text);
}

// Scans back to the last nonblank byte, then cuts at the first line ending after it, so spaces
// trailing the last text line survive: "a  \n\n" becomes "a  ". A buffer of only blanks is
// emptied.
void drop_trailing_blank_lines(orvel_strbuf *buffer) {
  const unsigned char *bytes = buffer->bytes;
  int32_t last = buffer->length - 1;
  while (last >= 0) {
    unsigned char c = bytes[last];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    last--;
  }
  if (last < 0) {
    orvel_strbuf_reset(buffer);
    return;
  }
  for (int32_t i = last + 1; i < buffer->length; i++) {
    if (is_line_end(bytes[i])) {
      orvel_strbuf_shorten(buffer, i);
      return;
    }
  }
}

// Returns whether text is left after the leading definitions; a blank first line counts as none.
// open_new_blocks also calls this on a paragraph still open, to see whether a setext underline has
// text above it.
bool strip_reference_definitions(orvel_parser *parser) {
  orvel_strbuf *text = &parser->text_buf;
  orvel_slice rest = orvel_slice_make(text->bytes, text->length);
  while (rest.length > 0 && rest.bytes[0] == '[') {
    int32_t consumed = parse_reference_definition(parser->allocator, &rest, parser->reference_map);
    // A bracket that starts no definition stays as text; going on with zero consumed would loop
    // forever.
    if (consumed <= 0) break;
    rest.bytes += consumed;
    rest.length -= consumed;
  }
  orvel_strbuf_drop_front(text, text->length - rest.length);

  if (text->length == 0) return false;
  const unsigned char *bytes = text->bytes;
  int32_t i = 0;
  while (is_space_or_tab(bytes[i])) i++;
  return !(i >= text->length || is_line_end(bytes[i]));
}

bool ends_in_blank_line(orvel_node *node) {
  for (;;) {
    // An item whose last block was definitions ends as they did.
    if (node->state_flags & NODE_FLAG_ENDS_WITH_DEFINITIONS) {
      return node->state_flags & (NODE_FLAG_TRAILING_BLANK | NODE_FLAG_BLANK_AFTER_DEFINITIONS);
    }
    if (node->state_flags & NODE_FLAG_TRAILING_BLANK_KNOWN) return node->state_flags & NODE_FLAG_TRAILING_BLANK;
    // Set before descending, so a later call on this node answers from its own flag instead of
    // walking the nested lists again.
    node->state_flags |= NODE_FLAG_TRAILING_BLANK_KNOWN;
    bool descends = (node->type == ORVEL_NODE_LIST || node->type == ORVEL_NODE_ITEM) && node->last_child != nullptr;
    if (!descends) return node->state_flags & NODE_FLAG_TRAILING_BLANK;
    node = node->last_child;
  }
}

// A trailing blank line loosens the list only when another block or item follows, so one after the
// last item's last block does not count.
static bool list_is_tight(orvel_node *list) {
  for (orvel_node *item = list->first_child; item != nullptr; item = item->next) {
    if ((item->state_flags & NODE_FLAG_TRAILING_BLANK) && item->next != nullptr) return false;
    if (item->state_flags & NODE_FLAG_SEPARATED_DEFINITIONS) return false;
    for (orvel_node *child = item->first_child; child != nullptr; child = child->next) {
      if ((child->next != nullptr || item->next != nullptr) && ends_in_blank_line(child)) return false;
    }
  }
  return true;
}

// The info string: trimmed, then backslash escapes removed and references
// decoded.
static unsigned char *build_fence_info(orvel_parser *parser, const unsigned char *bytes, int32_t length) {
  orvel_slice raw = orvel_slice_make(bytes, length);
  orvel_slice_trim(&raw);
  orvel_strbuf info;
  orvel_strbuf_setup(parser->allocator, &info, 0);
  append_escapes_decoded(&info, raw.bytes, raw.length);
  return orvel_strbuf_take(&info);
}

// The rest of the opening fence line was gathered as the first line of text. With "c\nint x;\n",
// info_end is 1 and drop becomes 2, leaving "int x;\n".
static void finish_fenced_code(orvel_parser *parser, orvel_node *block) {
  orvel_strbuf *text = &parser->text_buf;
  const unsigned char *bytes = text->bytes;
  int32_t info_end = 0;
  while (info_end < text->length && !is_line_end(bytes[info_end])) info_end++;
  // bytes points into text_buf, so this must come before the front is dropped.
  block->as.code_block.fence_info = info_end > 0 ? build_fence_info(parser, bytes, info_end) : nullptr;

  int32_t drop = info_end;
  if (drop < text->length && bytes[drop] == '\r') drop++;
  if (drop < text->length && bytes[drop] == '\n') drop++;
  orvel_strbuf_drop_front(text, drop);
}

orvel_node *close_block(orvel_parser *parser, orvel_node *block, bool ends_on_this_line) {
  orvel_node *parent = block->parent;
  block->state_flags &= static_cast<uint16_t>(~NODE_FLAG_OPEN);
  set_end_position(parser, block, ends_on_this_line);

  switch (block->type) {
    case ORVEL_NODE_PARAGRAPH:
      if (!strip_reference_definitions(parser)) {
        // Nothing but definitions: the paragraph disappears, but still
        // counts as a block of an item for the list's looseness.
        if (parent && parent->type == ORVEL_NODE_ITEM) {
          if (block->previous && ends_in_blank_line(block->previous)) {
            parent->state_flags |= NODE_FLAG_SEPARATED_DEFINITIONS;
          }
          // Holds until open_child_block adds another block to the item.
          parent->state_flags |= NODE_FLAG_ENDS_WITH_DEFINITIONS;
          // The blank flag moves to the item because the paragraph carrying it is about to be
          // freed; otherwise a flag left by earlier definitions is cleared.
          if (block->state_flags & NODE_FLAG_TRAILING_BLANK) {
            parent->state_flags |= NODE_FLAG_BLANK_AFTER_DEFINITIONS;
          } else {
            parent->state_flags &= static_cast<uint16_t>(~NODE_FLAG_BLANK_AFTER_DEFINITIONS);
          }
        }
        orvel_strbuf_reset(&parser->text_buf);
        orvel_node_free(block);
        return parent;
      }
      move_text_into(parser, block);
      break;
    case ORVEL_NODE_HEADING:
    case ORVEL_NODE_HTML_BLOCK:
      move_text_into(parser, block);
      break;
    case ORVEL_NODE_CODE_BLOCK:
      if (block->as.code_block.is_fenced) {
        finish_fenced_code(parser, block);
      } else {
        drop_trailing_blank_lines(&parser->text_buf);
        // The cut also took the last text line's ending, so one is put back: "x\n\n" becomes "x",
        // then "x\n".
        orvel_strbuf_append_byte(&parser->text_buf, '\n');
      }
      move_text_into(parser, block);
      break;
    case ORVEL_NODE_LIST:
      block->as.list.list_tight = list_is_tight(block);
      break;
    default:
      break;
  }
  return parent;
}

}  // namespace orvel
