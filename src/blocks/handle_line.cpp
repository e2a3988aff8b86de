// SPDX-License-Identifier: MIT
// Line processing: matches one line against the open blocks, opens new
// blocks, and hands the rest of the line to the block that takes its text.
#include "blocks/parser.h"

#include "core/ascii.h"
#include "core/saturating.h"
#include "core/utf8.h"
#include "recognizers/recognizers.h"
#include "tree/link.h"

namespace orvel {

// Offset of the line ending that closes the line (the slice always ends
// with one line feed, possibly preceded by a carriage return).
static int32_t line_end_offset(const orvel_slice *line) {
  int32_t end = line->length;
  if (end > 0 && line->bytes[end - 1] == '\n') end--;
  return end;
}

static void consume_to(orvel_parser *parser, const orvel_slice *line, int32_t target) {
  consume_columns(parser, line, target - parser->byte_pos, false);
}

orvel_node *open_child_block(orvel_parser *parser, orvel_node *parent, uint16_t type, int32_t start_column) {
  // Only containers take children; a list takes nothing but items.
  for (;;) {
    uint16_t t = parent->type;
    if (t == ORVEL_NODE_DOCUMENT || t == ORVEL_NODE_BLOCK_QUOTE || t == ORVEL_NODE_ITEM ||
        t == ORVEL_NODE_FOOTNOTE_DEFINITION)
      break;
    if (t == ORVEL_NODE_LIST && type == ORVEL_NODE_ITEM) break;
    parent = close_block(parser, parent, false);
  }
  if (parent->state_flags & NODE_FLAG_BLANK_AFTER_DEFINITIONS) parent->state_flags |= NODE_FLAG_SEPARATED_DEFINITIONS;
  parent->state_flags &= static_cast<uint16_t>(~NODE_FLAG_ENDS_WITH_DEFINITIONS);
  orvel_node *node = slab_new_node(&parser->node_records, type, 0);
  node->state_flags = NODE_FLAG_OPEN;
  node->start_line = parser->line_counter;
  node->end_line = parser->line_counter;
  node->start_column = start_column;
  link_last_child(parent, node);
  return node;
}

void strip_closing_hashes(orvel_slice *line) {
  const unsigned char *bytes = line->bytes;
  int32_t n = line->length;
  // Only spaces and tabs around the closing sequence are blanks.
  while (n > 0 && (is_space_or_tab(bytes[n - 1]) || is_line_end(bytes[n - 1]))) n--;
  int32_t run_start = n;
  while (run_start > 0 && bytes[run_start - 1] == '#') run_start--;
  if (run_start < n && run_start > 0 && is_space_or_tab(bytes[run_start - 1])) {
    n = run_start - 1;
    while (n > 0 && is_space_or_tab(bytes[n - 1])) n--;
  }
  line->length = n;
}

// What may follow a list marker: a space, a tab or the line's end (a form
// feed or vertical tab is not blank).
static bool is_blank_or_line_end(unsigned char c) { return is_space_or_tab(c) || is_line_end(c); }

// Whether nothing but spaces and tabs lies between i and the line's end.
static bool only_blanks_from(const unsigned char *bytes, int32_t i) {
  while (is_space_or_tab(bytes[i])) i++;
  return is_line_end(bytes[i]) || bytes[i] == 0;
}

// Reads a list marker at nonblank_pos into *record and consumes it with the
// spaces that belong to it. Returns false (consuming nothing) when there is
// no marker.
static bool read_list_marker(orvel_parser *parser, const orvel_slice *line, const orvel_node *container,
                             orvel_list_data *record) {
  const unsigned char *bytes = line->bytes;
  int32_t pos = parser->nonblank_pos;
  unsigned char c = bytes[pos];
  bool interrupts_paragraph = container->type == ORVEL_NODE_PARAGRAPH;
  int32_t marker_length;

  *record = orvel_list_data{};
  if ((c == '*' || c == '+' || c == '-') && is_blank_or_line_end(bytes[pos + 1])) {
    if (interrupts_paragraph) {
      // An empty item cannot interrupt a paragraph.
      if (only_blanks_from(bytes, pos + 1)) return false;
    }
    record->list_type = ORVEL_LIST_BULLET;
    record->list_delim = ORVEL_DELIM_NONE;
    record->bullet_byte = c;
    record->list_start = 0;
    marker_length = 1;
  } else if (ascii_is_digit(c)) {
    int32_t start = 0;
    int32_t digits = 0;
    while (digits < 9 && ascii_is_digit(bytes[pos + digits])) {
      start = start * 10 + (bytes[pos + digits] - '0');
      digits++;
    }
    unsigned char delim = bytes[pos + digits];
    if ((delim != '.' && delim != ')') || !is_blank_or_line_end(bytes[pos + digits + 1])) return false;
    if (interrupts_paragraph) {
      if (start != 1 || only_blanks_from(bytes, pos + digits + 1)) return false;
    }
    record->list_type = ORVEL_LIST_ORDERED;
    record->list_delim = delim == '.' ? ORVEL_DELIM_PERIOD : ORVEL_DELIM_PAREN;
    record->bullet_byte = 0;
    record->list_start = start;
    marker_length = digits + 1;
  } else {
    return false;
  }

  int32_t marker_indent = parser->indent_cols;
  consume_to(parser, line, pos + marker_length);
  int32_t saved_pos = parser->byte_pos;
  int64_t saved_col = parser->visual_col;
  bool saved_split = parser->tab_split;
  while (parser->visual_col - saved_col <= 5 && is_space_or_tab(bytes[parser->byte_pos])) {
    consume_columns(parser, line, 1, true);
  }
  int32_t spaces = static_cast<int32_t>(parser->visual_col - saved_col);
  if (spaces >= 1 && spaces <= 4 && !is_line_end(bytes[parser->byte_pos])) {
    record->content_indent = marker_length + spaces;
  } else {
    // No space, only blanks, or so many that the content is indented code:
    // the content starts one column after the marker.
    parser->byte_pos = saved_pos;
    parser->visual_col = saved_col;
    parser->tab_split = saved_split;
    parser->located = false;
    record->content_indent = marker_length + 1;
    if (spaces > 0) consume_columns(parser, line, 1, true);
  }
  record->marker_indent = marker_indent;
  return true;
}

// Thematic break test at nonblank_pos, which holds "*", "-" or "_";
// remembers how far a failed scan got so that later passes over the same
// bytes are skipped.
static bool scan_thematic_break(orvel_parser *parser, const orvel_slice *line) {
  const unsigned char *bytes = line->bytes;
  int32_t pos = parser->nonblank_pos;
  unsigned char c = bytes[pos];
  int32_t count = 0;
  for (;;) {
    unsigned char b = bytes[pos];
    if (b == c) {
      count++;
    } else if (!is_space_or_tab(b)) {
      break;
    }
    pos++;
  }
  if (count >= 3 && is_line_end(bytes[pos])) return true;
  parser->break_scan_floor = pos;
  return false;
}

// Continuation of a block whose lines are indented four columns (indented
// code, footnote definitions): consumes the indentation, or the blanks of a
// blank line.
static bool continues_indented(orvel_parser *parser, const orvel_slice *line) {
  if (parser->indent_cols >= 4) {
    consume_columns(parser, line, 4, true);
  } else if (parser->line_is_blank) {
    consume_to(parser, line, parser->nonblank_pos);
  } else {
    return false;
  }
  return true;
}

// Whether the previous line's blank walk passed through `block`: it started
// at `block` or above and ended at `block` or below. The blocks above `block`
// each consumed part of the current line, so climbing them is paid for by
// the line's length.
static bool lies_on_blank_walk(const orvel_parser *parser, const orvel_node *block) {
  // Closing the previous line's paragraph may have emptied the item where
  // its walk ended (a paragraph of definitions disappears); such an item no
  // longer continues a blank line.
  const orvel_node *end = parser->blank_walk_to;
  if (end != block && end->type == ORVEL_NODE_ITEM && end->first_child == nullptr) return false;
  for (const orvel_node *node = block; node != nullptr; node = node->parent) {
    if (node == parser->blank_walk_to && node != block) return false;
    if (node == parser->blank_walk_from) return true;
  }
  return false;
}

// Walks the open blocks and lets each consume its continuation marker.
// Returns the deepest block the line continues, or NULL when the line was
// a closing code fence and has been dealt with completely.
//
// Once only the line ending is left, which blocks continue no longer depends
// on the line, and nothing more is consumed: *blank_from is set to the block
// where that point was reached. When the previous line's walk passed through
// the same point, its result is reused (*reused set), so that runs of blank
// lines inside deeply nested lists do not cost a walk over every level.
static orvel_node *continue_open_blocks(orvel_parser *parser, const orvel_slice *line, orvel_node **blank_from,
                                        bool *reused) {
  const unsigned char *bytes = line->bytes;
  orvel_node *last_matched = parser->document;
  for (;;) {
    orvel_node *block = last_matched->last_child;
    if (block == nullptr || !(block->state_flags & NODE_FLAG_OPEN)) break;
    locate_nonblank(parser, line);
    if (parser->line_is_blank && parser->nonblank_pos == parser->byte_pos) {
      bool first = *blank_from == nullptr;
      if (first) *blank_from = last_matched;
      if (parser->blank_walk_from != nullptr && (first || parser->blank_walk_from == last_matched) &&
          lies_on_blank_walk(parser, last_matched)) {
        *reused = true;
        return parser->blank_walk_to;
      }
    }
    bool continues = true;
    switch (block->type) {
      case ORVEL_NODE_BLOCK_QUOTE:
        continues = parser->indent_cols <= 3 && bytes[parser->nonblank_pos] == '>';
        if (continues) {
          consume_columns(parser, line, parser->indent_cols + 1, true);
          if (is_space_or_tab(bytes[parser->byte_pos])) consume_columns(parser, line, 1, true);
        }
        break;
      case ORVEL_NODE_ITEM: {
        int32_t width = block->as.list.marker_indent + block->as.list.content_indent;
        // An item begins with at most one blank line, however indented the
        // second one is.
        if (parser->line_is_blank && block->first_child == nullptr) {
          continues = false;
        } else if (parser->indent_cols >= width) {
          consume_columns(parser, line, width, true);
        } else if (parser->line_is_blank && block->first_child != nullptr) {
          consume_to(parser, line, parser->nonblank_pos);
        } else {
          continues = false;
        }
        break;
      }
      case ORVEL_NODE_CODE_BLOCK:
        if (block->as.code_block.is_fenced) {
          if (parser->indent_cols <= 3 && bytes[parser->nonblank_pos] == block->as.code_block.fence_byte) {
            int32_t run = match_fence_close(bytes + parser->nonblank_pos);
            if (run > 0 && run >= block->as.code_block.fence_run_length) {
              consume_to(parser, line, parser->nonblank_pos + run);
              parser->tip = close_block(parser, block, true);
              return nullptr;
            }
          }
          for (int32_t i = block->as.code_block.fence_indent; i > 0 && is_space_or_tab(bytes[parser->byte_pos]); i--) {
            consume_columns(parser, line, 1, true);
          }
        } else {
          continues = continues_indented(parser, line);
        }
        break;
      case ORVEL_NODE_HTML_BLOCK:
        continues = block->as.html_block_kind <= 5 || !parser->line_is_blank;
        break;
      case ORVEL_NODE_PARAGRAPH:
      case ORVEL_NODE_TABLE:
        continues = !parser->line_is_blank;
        break;
      case ORVEL_NODE_HEADING:
      case ORVEL_NODE_THEMATIC_BREAK:
        continues = false;
        break;
      case ORVEL_NODE_FOOTNOTE_DEFINITION:
        // Its content is indented four columns, like indented code.
        continues = continues_indented(parser, line);
        break;
      default:
        break;
    }
    if (!continues) break;
    last_matched = block;
  }
  return last_matched;
}

// A line holding only an HTML tag. The line-start recognizers stop at the
// line feed and run on the line in place; a tag may run past it, so this
// one reads a copy that ends there.
static int32_t match_tag_line(orvel_parser *parser, const orvel_slice *line, int32_t pos) {
  orvel_strbuf *buf = &parser->line_buf;
  if (line->bytes == buf->bytes) return match_html_block_tag_line(line->bytes + pos);
  orvel_strbuf_append(buf, line->bytes, line->length);
  int32_t kind = match_html_block_tag_line(buf->bytes + pos);
  orvel_strbuf_reset(buf);
  return kind;
}

// Whether an empty line continues no open block but the document: nothing
// but the document is open, or only a leaf at the top level that a blank
// line ends. A blank walk left by the previous line would make the general
// walk look further, so that case takes it.
static bool ends_at_top_level(const orvel_parser *parser) {
  const orvel_node *tip = parser->tip;
  if (tip == parser->document) return true;
  if (tip->parent != parser->document || parser->blank_walk_from != nullptr) return false;
  switch (tip->type) {
    case ORVEL_NODE_PARAGRAPH:
    case ORVEL_NODE_TABLE:
    case ORVEL_NODE_HEADING:
    case ORVEL_NODE_THEMATIC_BREAK:
      return true;
    case ORVEL_NODE_HTML_BLOCK:
      return tip->as.html_block_kind > 5;
    default:
      return false;
  }
}

// An empty line that continues no open block but the document: what the
// general walk would do, at a fraction of its cost, for the commonest blank
// lines. The document and its last child are marked as ending in a blank
// line, and the open leaf, if any, is closed; the walk would have met the
// blank line at the document, where the next line may take it up again.
static void take_top_level_blank_line(orvel_parser *parser) {
  orvel_node *document = parser->document;
  if (document->last_child != nullptr) document->last_child->state_flags |= NODE_FLAG_TRAILING_BLANK;
  document->state_flags |= NODE_FLAG_TRAILING_BLANK;
  if (parser->tip == document) return;
  parser->tip = close_block(parser, parser->tip, false);
  parser->blank_walk_from = document;
  parser->blank_walk_to = document;
}

// Bytes that can begin a block marker when the line is indented at most
// three columns: every first byte that a test in open_new_blocks accepts
// (keep the two in step).
struct block_start_table {
  bool may_start[256];
  constexpr block_start_table() : may_start{} {
    for (const char *p = ">#`~<=-*_+0123456789"; *p != 0; p++) may_start[static_cast<unsigned char>(*p)] = true;
  }
};
static constexpr block_start_table block_start_bytes{};

// Opens the blocks that start on this line below last_matched; returns the
// block that will receive the line's text.
static orvel_node *open_new_blocks(orvel_parser *parser, orvel_slice *line, orvel_node *last_matched) {
  const unsigned char *bytes = line->bytes;
  orvel_node *container = last_matched;
  bool maybe_lazy = parser->tip->type == ORVEL_NODE_PARAGRAPH;

  for (;;) {
    uint16_t type = container->type;
    if (type == ORVEL_NODE_CODE_BLOCK || type == ORVEL_NODE_HTML_BLOCK) break;
    locate_nonblank(parser, line);
    int32_t pos = parser->nonblank_pos;
    unsigned char c = bytes[pos];
    int32_t n;
    int32_t kind;
    bool has_text = false;
    orvel_list_data record;

    // Most lines start with a byte that opens nothing: one lookup instead
    // of the whole chain of tests below.
    if (parser->indent_cols <= 3 && !block_start_bytes.may_start[c]) {
      orvel_node *definition =
          c == '[' && (parser->options & ORVEL_OPT_FOOTNOTES) ? open_footnote_definition(parser, line, container) : nullptr;
      if (definition == nullptr) break;
      container = definition;
      maybe_lazy = false;
      continue;
    }
    if (parser->indent_cols > 3) {
      // Only an indented code block can start here.
      if (maybe_lazy || parser->line_is_blank) break;
      consume_columns(parser, line, 4, true);
      container = open_child_block(parser, container, ORVEL_NODE_CODE_BLOCK, parser->byte_pos + 1);
    } else if (c == '>') {
      consume_to(parser, line, pos + 1);
      if (is_space_or_tab(bytes[parser->byte_pos])) consume_columns(parser, line, 1, true);
      container = open_child_block(parser, container, ORVEL_NODE_BLOCK_QUOTE, pos + 1);
    } else if (c == '#' && (n = match_atx_marker(bytes + pos)) > 0) {
      // A marker that ends the line matches with the line feed; the feed
      // stays unread, as the line may end at the caller's last byte.
      if (is_line_end(bytes[pos + n - 1])) n--;
      consume_to(parser, line, pos + n);
      container = open_child_block(parser, container, ORVEL_NODE_HEADING, pos + 1);
      int32_t level = 0;
      while (bytes[pos + level] == '#') level++;
      container->as.heading.heading_level = level;
      container->as.heading.is_setext = false;
      container->content_offset = n;
    } else if ((c == '`' || c == '~') && (n = match_fence_open(bytes + pos)) > 0) {
      container = open_child_block(parser, container, ORVEL_NODE_CODE_BLOCK, pos + 1);
      container->as.code_block.is_fenced = 1;
      container->as.code_block.fence_run_length = n;
      container->as.code_block.fence_byte = c;
      container->as.code_block.fence_info = nullptr;
      // In columns: a tab there may stand for several, and content lines
      // lose as many columns of their indentation.
      container->as.code_block.fence_indent = static_cast<uint8_t>(parser->indent_cols);
      consume_to(parser, line, pos + n);
    } else if (c == '<' && ((kind = classify_html_block_start(bytes + pos)) > 0 ||
                            (type != ORVEL_NODE_PARAGRAPH && !maybe_lazy &&
                             (kind = match_tag_line(parser, line, pos)) > 0))) {
      container = open_child_block(parser, container, ORVEL_NODE_HTML_BLOCK, pos + 1);
      container->as.html_block_kind = kind;
    } else if (type == ORVEL_NODE_PARAGRAPH && (c == '=' || c == '-') &&
               (kind = classify_setext_underline(bytes + pos)) > 0 &&
               ((has_text = strip_reference_definitions(parser)) || c == '=' || !scan_thematic_break(parser, line))) {
      // A paragraph of nothing but definitions has no text to underline:
      // a run of "-" is then a thematic break (the next test), anything
      // else is paragraph text.
      if (has_text) {
        container->type = ORVEL_NODE_HEADING;
        container->as.heading.heading_level = kind;
        container->as.heading.is_setext = true;
        consume_to(parser, line, line_end_offset(line));
      }
      break;
    } else if ((c == '*' || c == '-' || c == '_') && parser->break_scan_floor <= pos && scan_thematic_break(parser, line)) {
      container = open_child_block(parser, container, ORVEL_NODE_THEMATIC_BREAK, pos + 1);
      consume_to(parser, line, line_end_offset(line));
    } else if ((c == '*' || c == '+' || c == '-' || ascii_is_digit(c)) && read_list_marker(parser, line, container, &record)) {
      bool joins = type == ORVEL_NODE_LIST && container->as.list.list_type == record.list_type &&
                   container->as.list.list_delim == record.list_delim &&
                   container->as.list.bullet_byte == record.bullet_byte;
      if (!joins) {
        container = open_child_block(parser, container, ORVEL_NODE_LIST, pos + 1);
        container->as.list = record;
      }
      container = open_child_block(parser, container, ORVEL_NODE_ITEM, pos + 1);
      container->as.list = record;
    } else {
      break;
    }

    type = container->type;
    if (type == ORVEL_NODE_CODE_BLOCK || type == ORVEL_NODE_PARAGRAPH || type == ORVEL_NODE_HEADING) break;
    maybe_lazy = false;
  }
  return container;
}

// Records whether the line was blank on the blocks it touched, for list
// tightness. The ancestors' flags are known to be clear already when the
// walk was reused from the previous line, which cleared them.
static void mark_blank_line(orvel_parser *parser, orvel_node *container, bool clear_ancestors) {
  bool blank = parser->line_is_blank;
  if (blank && container->last_child != nullptr) container->last_child->state_flags |= NODE_FLAG_TRAILING_BLANK;
  bool flag = blank;
  switch (container->type) {
    case ORVEL_NODE_BLOCK_QUOTE:
    case ORVEL_NODE_HEADING:
    case ORVEL_NODE_THEMATIC_BREAK:
      flag = false;
      break;
    case ORVEL_NODE_CODE_BLOCK:
      if (container->as.code_block.is_fenced) flag = false;
      break;
    case ORVEL_NODE_ITEM:
      if (container->first_child == nullptr && container->start_line == parser->line_counter) flag = false;
      break;
    default:
      break;
  }
  if (flag) {
    container->state_flags |= NODE_FLAG_TRAILING_BLANK;
  } else {
    container->state_flags &= static_cast<uint16_t>(~NODE_FLAG_TRAILING_BLANK);
  }
  if (!clear_ancestors) return;
  for (orvel_node *up = container->parent; up != nullptr; up = up->parent) {
    up->state_flags &= static_cast<uint16_t>(~NODE_FLAG_TRAILING_BLANK);
  }
}

// Gives the rest of the line to the block that takes it.
static void place_line_text(orvel_parser *parser, orvel_slice *line, orvel_node *last_matched, orvel_node *container) {
  if (container == last_matched && parser->tip != last_matched && !parser->line_is_blank &&
      parser->tip->type == ORVEL_NODE_PARAGRAPH) {
    // Lazy continuation of the open paragraph; its leading blanks are not
    // text, as on any other paragraph line.
    consume_to(parser, line, parser->nonblank_pos);
    append_line_text(line, parser);
    return;
  }
  while (parser->tip != last_matched) parser->tip = close_block(parser, parser->tip, false);

  switch (container->type) {
    case ORVEL_NODE_HTML_BLOCK: {
      append_line_text(line, parser);
      int32_t kind = container->as.html_block_kind;
      if (kind >= 1 && kind <= 5 && html_block_end_table[kind - 1](line->bytes + parser->nonblank_pos) > 0) {
        container = close_block(parser, container, true);
      }
      break;
    }
    case ORVEL_NODE_CODE_BLOCK:
      append_line_text(line, parser);
      break;
    default:
      if (parser->line_is_blank) break;
      if (container->type == ORVEL_NODE_PARAGRAPH || container->type == ORVEL_NODE_HEADING) {
        if (container->type == ORVEL_NODE_HEADING && !container->as.heading.is_setext) {
          strip_closing_hashes(line);
        } else if ((parser->options & ORVEL_OPT_TABLES) && container->type == ORVEL_NODE_PARAGRAPH &&
                   start_table(parser, line, container)) {
          return;
        }
      } else if (container->type == ORVEL_NODE_TABLE) {
        add_table_row(parser, line, container);
        break;
      } else {
        container = open_child_block(parser, container, ORVEL_NODE_PARAGRAPH, parser->nonblank_pos + 1);
      }
      consume_to(parser, line, parser->nonblank_pos);
      append_line_text(line, parser);
      break;
  }
  parser->tip = container;
}

void handle_line(orvel_parser *parser, const unsigned char *bytes, int32_t length, bool lf_follows) {
  // A byte-order mark is dropped from the start of the first line only. It is
  // looked for here, on the whole line, so that where the caller cut its
  // input into feeds cannot change whether it is dropped.
  if (parser->line_counter == 0 && length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes += 3;
    length -= 3;
  }
  // The slice ends with its line feed: the one that follows the line in the
  // input, or one added to a copy.
  orvel_slice line;
  orvel_strbuf *buf = &parser->line_buf;
  bool validate = parser->options & ORVEL_OPT_CHECK_UTF8;
  if (lf_follows && !validate) {
    line = orvel_slice_make(bytes, length + 1);
  } else {
    if (validate) {
      utf8_append_validated(buf, bytes, length);
    } else {
      orvel_strbuf_append(buf, bytes, length);
    }
    orvel_strbuf_append_byte(buf, '\n');
    line = orvel_slice_make(buf->bytes, buf->length);
  }

  parser->in_line = true;
  parser->line_length = line.length - 1;
  parser->byte_pos = 0;
  parser->visual_col = 0;
  parser->nonblank_pos = 0;
  parser->nonblank_col = 0;
  parser->break_scan_floor = 0;
  parser->indent_cols = 0;
  parser->located = false;
  parser->line_is_blank = false;
  parser->tab_split = false;
  parser->line_counter = saturating_add(parser->line_counter, 1);

  orvel_node *blank_from = nullptr;
  bool reused = false;
  orvel_node *last_matched = nullptr;
  if (line.bytes[0] == '\n' && ends_at_top_level(parser)) {
    parser->blank_walk_from = nullptr;
    parser->blank_walk_to = nullptr;
    take_top_level_blank_line(parser);
  } else {
    last_matched = continue_open_blocks(parser, &line, &blank_from, &reused);
    parser->blank_walk_from = nullptr;
    parser->blank_walk_to = nullptr;
  }
  if (last_matched != nullptr) {
    // Nothing starts on a blank line.
    locate_nonblank(parser, &line);
    orvel_node *container = parser->line_is_blank ? last_matched : open_new_blocks(parser, &line, last_matched);
    locate_nonblank(parser, &line);
    mark_blank_line(parser, container, !reused);
    place_line_text(parser, &line, last_matched, container);
    if (blank_from != nullptr) {
      parser->blank_walk_from = blank_from;
      parser->blank_walk_to = last_matched;
    }
  }

  // After an ATX heading the slice ends before its closing sequence (and
  // its line feed); any other line's slice still ends with the line feed.
  parser->prev_line_length = line.length < parser->line_length ? line.length : parser->line_length;
  parser->in_line = false;
  if (buf->length > 0) orvel_strbuf_reset(buf);
}

}  // namespace orvel
