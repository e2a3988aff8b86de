// SPDX-License-Identifier: MIT
// The inline parser's entry, its dispatch on trigger bytes, and the handlers
// for plain text, line endings, backslashes and character references.
#include <string.h>

#include "core/ascii.h"
#include "core/saturating.h"
#include "escape/entities.h"
#include "inlines/inline_scan.h"
#include "inlines/inlines.h"
#include "inlines/references.h"

namespace orvel {

namespace {

// Bytes that end a run of plain text, by option: [0] always, [1] with
// smart punctuation, [2] with strikethrough, [3] with both.
struct trigger_tables {
  // One row per option set, one entry per byte value; nonzero means that a text run must stop
  // there.
  unsigned char table[4][256];
};

// Bit 0 of the row number stands for smart punctuation and bit 1 for strikethrough. A zero byte
// ends the trigger strings and is thus never a trigger itself.
constexpr trigger_tables build_trigger_tables() {
  trigger_tables t = {};
  for (int k = 0; k < 4; k++) {
    for (const char *c = "\n\r!&*<[\\]_`"; *c != 0; c++) t.table[k][(unsigned char)*c] = 1;
    if (k & 1) {
      for (const char *c = "\"'-."; *c != 0; c++) t.table[k][(unsigned char)*c] = 1;
    }
    if (k & 2) t.table[k][(unsigned char)'~'] = 1;
  }
  return t;
}

constexpr trigger_tables triggers = build_trigger_tables();

// The shifts below depend on these exact bit positions; moving either option would silently choose
// the wrong row.
static_assert(ORVEL_OPT_SMART_PUNCT == 1 << 10 && ORVEL_OPT_STRIKETHROUGH == 1 << 21);
// Bit 10 moves down to 1 and bit 21 to 2, so both options together give row 3.
inline const unsigned char *trigger_table(int options) {
  return triggers.table[((options >> 10) & 1) | ((options >> 20) & 2)];
}

}  // namespace

// The buffers must be set up before begin_inline_block, which resets one of them. Zeroing leaves
// footnotes null, so a caller that wants footnote references has to set it afterwards.
void setup_inline_scan(inline_scan_state *state, orvel_mem_allocator *allocator, orvel_node *block,
                       orvel_reference_map *map) {
  memset(state, 0, sizeof(*state));
  state->allocator = allocator;
  slab_source_setup(&state->own_records, allocator);
  state->records = &state->own_records;
  state->reference_map = map;
  orvel_strbuf_setup(allocator, &state->plain_text, 0);
  orvel_strbuf_setup(allocator, &state->scratch, 0);
  orvel_strbuf_setup(allocator, &state->title_scratch, 0);
  begin_inline_block(state, block);
}

// Resets what belongs to one block and leaves spare entries, spare nodes and buffer memory for
// reuse. The delimiter and bracket stacks are not reset here: end_inline_block must have emptied
// them for the previous block. A block without a literal gets an empty text.
void begin_inline_block(inline_scan_state *state, orvel_node *block) {
  state->text = orvel_slice_make(block->literal, block->literal != nullptr ? block->literal_length : 0);
  // The final line ending and spaces or tabs are not content; other ASCII
  // whitespace is.
  while (state->text.length > 0 && (is_space_or_tab(state->text.bytes[state->text.length - 1]) ||
                                    is_line_end(state->text.bytes[state->text.length - 1]))) {
    state->text.length--;
  }
  state->html_skip_flags = 0;
  state->current_line = block->start_line;
  state->cursor_pos = 0;
  // With start column 3 and content offset 2 this is 4, and byte 0 of the text gets column 5.
  state->base_column = block->start_column - 1 + block->content_offset;
  state->line_offset = 0;
  state->active_link_openers = 0;
  state->image_openers = 0;
  state->last_close_bracket = -2;  // not looked for yet
  state->last_closer_end[0] = state->last_closer_end[1] = -2;
  state->resolved_pos = -1;
  for (int32_t &floor : state->opener_floors) floor = 0;
  state->last_class_closer_end[2] = -2;
  state->dead_opener_check_at = first_dead_opener_check;
  // Only the entries a scan wrote are cleared, not the whole array.
  memset(state->backtick_run_ends, 0, sizeof(int32_t) * (size_t)(state->longest_backtick_run + 1));
  state->longest_backtick_run = 0;
  state->backticks_exhausted = false;
  state->block = block;
  state->plain_view = orvel_slice_make(nullptr, 0);
  orvel_strbuf_reset(&state->plain_text);
  state->has_plain_text = false;
}

// The order matters. Text still gathered is appended first, then emphasis is resolved and the
// leftover entries are dropped. Merging comes last, because stack entries point at text nodes
// whose records the merge recycles.
void end_inline_block(inline_scan_state *state) {
  flush_plain_text(state);
  resolve_pending_emphasis(state);
  while (state->delimiters != nullptr) drop_delimiter(state, state->delimiters);
  while (state->brackets != nullptr) discard_link_bracket(state);
  merge_adjacent_text(state, nullptr);
}

// after_pos grows with the text, so the bottom entry with the smaller value is the earlier one.
// The result is null when both stacks and the block are empty.
orvel_node *first_unsettled_child(const inline_scan_state *state) {
  const emphasis_delimiter *delimiter = state->oldest_delimiter;
  const link_opener *bracket = state->oldest_bracket;
  if (delimiter != nullptr && (bracket == nullptr || delimiter->after_pos < bracket->after_pos)) {
    return delimiter->text_node;
  }
  return bracket != nullptr ? bracket->text_node : state->block->last_child;
}

// Only the spare chains are walked, so entries still on a stack would not be freed;
// end_inline_block has to run first.
void release_inline_scan(inline_scan_state *state) {
  orvel_strbuf_release(&state->plain_text);
  orvel_strbuf_release(&state->scratch);
  orvel_strbuf_release(&state->title_scratch);
  while (state->spare_delimiters != nullptr) {
    emphasis_delimiter *entry = state->spare_delimiters;
    state->spare_delimiters = entry->older;
    state->allocator->release(entry);
  }
  while (state->spare_brackets != nullptr) {
    link_opener *entry = state->spare_brackets;
    state->spare_brackets = entry->older;
    state->allocator->release(entry);
  }
  // Spare nodes go back to their slabs before the source of those slabs is released.
  release_spare_nodes(state);
  slab_source_release(&state->own_records);
}

void finish_inline_scan(inline_scan_state *state) {
  end_inline_block(state);
  release_inline_scan(state);
}

// Uses a state of its own for a single block. Its footnotes field stays null, so "[^" is read as
// an ordinary bracket here. The loop ends because every handler moves the cursor forward.
void parse_block_inlines(orvel_mem_allocator *allocator, orvel_node *block, orvel_reference_map *map, int options) {
  inline_scan_state state;
  setup_inline_scan(&state, allocator, block, map);
  while (state.cursor_pos < state.text.length) parse_next_inline(&state, block, options);
  finish_inline_scan(&state);
}

// The cursor must be inside the text, as the byte there is read without a check. A handler either
// gathers plain text and returns null, or returns a node to append.
void parse_next_inline(inline_scan_state *state, orvel_node *block, int options) {
  const unsigned char *text = state->text.bytes;
  int32_t pos = state->cursor_pos;
  orvel_node *node;
  state->work_steps++;
  switch (text[pos]) {
    case '\n':
    case '\r':
      node = on_line_ending(state);
      break;
    case '`':
      node = on_backtick_run(state, options);
      break;
    case '\\':
      node = on_backslash(state);
      break;
    case '&':
      node = on_ampersand(state);
      break;
    case '<':
      node = on_angle_bracket(state, options);
      break;
    case '*':
    case '_':
    case '\'':
    case '"':
      // Quotes, hyphens and periods can arrive here even without smart punctuation, when they
      // begin the text or follow another construct; hence their handlers receive the options.
      node = on_delimiter_run(state, options);
      break;
    case '-':
      node = on_hyphen(state, options);
      break;
    case '.':
      node = on_period(state, options);
      break;
    case '[':
      if ((options & ORVEL_OPT_FOOTNOTES) && state->footnotes != nullptr && pos + 1 < state->text.length &&
          text[pos + 1] == '^') {
        node = on_footnote_reference(state);
      } else {
        node = on_open_bracket(state, false);
      }
      break;
    case '~':
      // Without strikethrough "~" is no trigger, and a text run simply starts with it.
      node = (options & ORVEL_OPT_STRIKETHROUGH) ? on_delimiter_run(state, options) : on_text_run(state, options);
      break;
    case '!':
      if (pos + 1 < state->text.length && text[pos + 1] == '[') {
        node = on_open_bracket(state, true);
      } else {
        state->cursor_pos = pos + 1;
        node = append_plain_text(state, pos, pos, text + pos, 1);
      }
      break;
    case ']':
      node = on_close_bracket(state, block);
      break;
    default:
      node = on_text_run(state, options);
      break;
  }
  // Text gathered so far stands before this node in the source, so it has to be linked first.
  if (node != nullptr) {
    flush_plain_text(state);
    link_last_child(block, node);
  }
}

// The first byte is taken without a look at the table, so the cursor moves even when the run
// starts on a trigger byte.
orvel_node *on_text_run(inline_scan_state *state, int options) {
  const unsigned char *table = trigger_table(options);
  const unsigned char *text = state->text.bytes;
  int32_t length = state->text.length;
  int32_t start = state->cursor_pos;
  int32_t end = start + 1;
  // Eight bytes per test while no trigger is among them: most text is
  // long runs of plain bytes.
  while (end + 8 <= length && (table[text[end]] | table[text[end + 1]] | table[text[end + 2]] | table[text[end + 3]] |
                               table[text[end + 4]] | table[text[end + 5]] | table[text[end + 6]] |
                               table[text[end + 7]]) == 0) {
    end += 8;
  }
  while (end < length && table[text[end]] == 0) end++;
  state->work_steps += end - start;
  int32_t kept = end;
  // Spaces and tabs before a line ending belong to the break, not to the
  // text; a form feed or vertical tab is text.
  if (end < length && is_line_end(text[end])) {
    while (kept > start && is_space_or_tab(text[kept - 1])) kept--;
  }
  state->cursor_pos = end;
  // The columns still cover the dropped blanks: for "a  " before a line ending the text has length
  // 1 but its range ends at byte 2.
  return append_plain_text(state, start, end - 1, text + start, kept - start);
}

// After a line ending has been stepped over: count the line and drop the
// next line's leading blanks.
static void begin_next_line(inline_scan_state *state) {
  // The line number stays at its maximum instead of overflowing.
  state->current_line = saturating_add(state->current_line, 1);
  // Set before the blanks are skipped, so they count in the columns: in "ab\n  c" the offset is -3
  // and the "c" at 5 gets column 3 plus base_column.
  state->line_offset = -state->cursor_pos;
  skip_spaces_tabs(state);
}

orvel_node *on_line_ending(inline_scan_state *state) {
  const unsigned char *text = state->text.bytes;
  int32_t n = state->cursor_pos;
  // The two tests take "\r\n" as one ending, and also a lone "\r" or "\n".
  if (text[state->cursor_pos] == '\r') state->cursor_pos++;
  if (state->cursor_pos < state->text.length && text[state->cursor_pos] == '\n') state->cursor_pos++;
  begin_next_line(state);
  // The source is looked at rather than the gathered text, which has lost its trailing blanks. Two
  // spaces make a hard break, tabs do not; n > 1 keeps the look back inside the text.
  bool hard = n > 1 && text[n - 1] == ' ' && text[n - 2] == ' ';
  return new_inline_node(state, hard ? ORVEL_NODE_LINEBREAK : ORVEL_NODE_SOFTBREAK, nullptr, 0);
}

// Tries an escaped punctuation byte, then a hard break, and otherwise keeps the backslash as text,
// also at the end of the text. In that last case the byte after it is left for the next call.
orvel_node *on_backslash(inline_scan_state *state) {
  const unsigned char *text = state->text.bytes;
  int32_t a = state->cursor_pos;
  state->cursor_pos++;
  int32_t pos = state->cursor_pos;
  if (pos < state->text.length && ascii_is_punct((char)text[pos])) {
    state->cursor_pos++;
    // The range spans both source bytes, though only the second becomes text.
    return append_plain_text(state, a, pos, text + pos, 1);
  }
  if (pos < state->text.length && skip_line_ending(state)) {
    begin_next_line(state);
    orvel_node *node = new_inline_node(state, ORVEL_NODE_LINEBREAK, nullptr, 0);
    node->state_flags |= NODE_FLAG_BACKSLASH_BREAK;
    return node;
  }
  return append_plain_text(state, a, a, text + a, 1);
}

// Decodes straight into the plain text buffer, so a reference joins the text around it instead of
// making a node.
orvel_node *on_ampersand(inline_scan_state *state) {
  const unsigned char *text = state->text.bytes;
  int32_t a = state->cursor_pos;
  state->cursor_pos++;
  bool first = !state->has_plain_text;
  begin_plain_text(state, a);
  orvel_strbuf *buffer = plain_text_buffer(state);
  int32_t used = decode_character_reference(buffer, text + state->cursor_pos, state->text.length - state->cursor_pos);
  // Nothing was decoded: only the "&" is taken, and the bytes after it are read as usual.
  if (used == 0) {
    orvel_strbuf_append_byte(buffer, '&');
    return end_plain_text(state, a);
  }
  // Or-ed in, so that a later reference in the same text does not clear what the first one set.
  state->plain_first_reference |= first;
  state->plain_reference_end = buffer->length;
  state->cursor_pos += used;
  // For "x&amp;" the cursor goes from 2 to 6, and the range ends at 5, the semicolon.
  return end_plain_text(state, state->cursor_pos - 1);
}

}  // namespace orvel
