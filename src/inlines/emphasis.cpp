// SPDX-License-Identifier: MIT
// Runs of "*", "_" and "~" (and quotes with smart punctuation): classifying them,
// the delimiter stack, and resolving emphasis and curly quotes.
#include <string.h>

#include "core/ascii.h"
#include "core/utf8.h"
#include "inlines/inline_scan.h"

namespace orvel {

namespace {

const char left_single_quote[] = "\xE2\x80\x98";
const char right_single_quote[] = "\xE2\x80\x99";
const char left_double_quote[] = "\xE2\x80\x9C";
const char right_double_quote[] = "\xE2\x80\x9D";

const unsigned char *bytes_of(const char *s) { return reinterpret_cast<const unsigned char *>(s); }

struct delimiter_run {
  int32_t length;
  bool left_flanking;
  bool right_flanking;
  bool may_open;
  bool may_close;
};

// Unicode whitespace and punctuation, with the ASCII characters around most
// runs answered inline.
static inline bool is_flanking_space(int32_t c) {
  if (c < 0x80) return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  return is_unicode_whitespace(c);
}

static inline bool is_flanking_punctuation(int32_t c) {
  if (c < 0x80) return ascii_is_punct(static_cast<char>(c));
  return is_unicode_punctuation(c);
}

// Decides from the characters around the run text[start..end) whether it
// may open or close.
delimiter_run classify_run(inline_scan_state *state, int32_t start, int32_t end) {
  const unsigned char *text = state->text.bytes;
  int32_t length = state->text.length;
  unsigned char c = text[start];

  // The start and end of the text count as line ends. Ill-formed bytes
  // count as the U+FFFD they are repaired to: neither space nor punctuation.
  int32_t before = 0x0A;
  if (start > 0 && text[start - 1] < 0x80) {
    before = text[start - 1];  // an ASCII byte is its own character
    state->work_steps += 1;
  } else if (start > 0) {
    int32_t lead = start - 1;
    while (lead > 0 && lead > start - 4 && text[lead] >= 0x80 && text[lead] <= 0xBF) lead--;
    state->work_steps += start - lead;
    if (utf8_read_code_point(text + lead, start - lead, &before) != start - lead) before = 0xFFFD;
  }

  int32_t after = 0x0A;
  if (end < length && text[end] < 0x80) {
    after = text[end];
  } else if (end < length && utf8_read_code_point(text + end, length - end, &after) < 0) {
    after = 0xFFFD;
  }

  bool before_space = is_flanking_space(before);
  bool before_punct = is_flanking_punctuation(before);
  bool after_space = is_flanking_space(after);
  bool after_punct = is_flanking_punctuation(after);

  delimiter_run run;
  run.length = end - start;
  run.left_flanking = !after_space && (!after_punct || before_space || before_punct);
  run.right_flanking = !before_space && (!before_punct || after_space || after_punct);
  if (c == '*' || c == '~') {
    run.may_open = run.left_flanking;
    run.may_close = run.right_flanking;
  } else if (c == '_') {
    run.may_open = run.left_flanking && (!run.right_flanking || before_punct);
    run.may_close = run.right_flanking && (!run.left_flanking || after_punct);
  } else {
    run.may_open = run.left_flanking && before != ']' && before != ')' &&
                   (!run.right_flanking || before == '(' || before == '[');
    run.may_close = run.right_flanking;
  }
  return run;
}

// Reads the run at cursor_pos, advancing past it.
delimiter_run classify_delimiter_run(inline_scan_state *state) {
  const unsigned char *text = state->text.bytes;
  int32_t length = state->text.length;
  int32_t start = state->cursor_pos;
  unsigned char c = text[start];
  int32_t end = start + 1;
  if (c == '*' || c == '_' || c == '~') {
    while (end < length && text[end] == c) end++;
  }
  state->cursor_pos = end;
  state->work_steps += end - start;
  return classify_run(state, start, end);
}

// The end of the block's last run of c that might close, or -1. Runs are
// read from the raw text, so bytes inside code spans or destinations count
// too, and a run after a backslash counts whatever it is (the escape takes
// its first byte): the answer may be later than the real one, never earlier.
int32_t find_last_closer_end(inline_scan_state *state, unsigned char c) {
  const unsigned char *text = state->text.bytes;
  int32_t limit = state->text.length;
  while (limit > 0) {
    const void *hit = memrchr(text, c, static_cast<size_t>(limit));
    if (hit == nullptr) break;
    int32_t end = static_cast<int32_t>(static_cast<const unsigned char *>(hit) - text) + 1;
    int32_t pos = end - 1;
    while (pos > 0 && text[pos - 1] == c) pos--;
    state->work_steps += end - pos + 1;
    if ((pos > 0 && text[pos - 1] == '\\') || classify_run(state, pos, end).may_close) return end;
    limit = pos;
  }
  return -1;
}

// Whether an opener run of c starting at start can never be closed: no run
// after it might close.
bool never_closed(inline_scan_state *state, unsigned char c, int32_t start) {
  int32_t &last = state->last_closer_end[c == '_' ? 1 : 0];
  if (last == -2) last = find_last_closer_end(state, c);
  return last <= start;
}

int kind_slot(unsigned char c) {
  switch (c) {
    case '*':
      return 0;
    case '_':
      return 1;
    case '\'':
      return 2;
    case '~':
      return 4;
    default:
      return 3;
  }
}

void drop_dead_openers(inline_scan_state *state);

void stack_delimiter(inline_scan_state *state, orvel_node *node, unsigned char c, const delimiter_run &run) {
  emphasis_delimiter *entry = state->spare_delimiters;
  if (entry != nullptr) {
    state->spare_delimiters = entry->older;
  } else {
    entry = static_cast<emphasis_delimiter *>(state->allocator->zeroed_alloc(1, sizeof(emphasis_delimiter)));
  }
  entry->newer = nullptr;
  entry->kind_newer = nullptr;
  entry->text_node = node;
  entry->after_pos = state->cursor_pos;
  entry->run_length = node->literal_length;
  entry->delim_byte = c;
  entry->may_open = run.may_open;
  entry->may_close = run.may_close;
  entry->older = state->delimiters;
  if (state->delimiters != nullptr) state->delimiters->newer = entry;
  if (state->delimiters == nullptr) state->oldest_delimiter = entry;
  state->delimiters = entry;
  state->delimiter_count++;
  emphasis_delimiter **kind_top = &state->delimiter_kind_tops[kind_slot(c)];
  entry->kind_older = *kind_top;
  if (*kind_top != nullptr) (*kind_top)->kind_newer = entry;
  *kind_top = entry;
}

// Index into the opener floors: closers of one index find the same openers.
// For "*" and "_" that is per character, per closer length modulo 3 and per
// whether the closer may also open, since the rule of three depends on both.
int closer_class(unsigned char c, bool may_open, int32_t run_length) {
  return (c == '_' ? 2 : 8) + (may_open ? 3 : 0) + run_length % 3;
}

int floor_index(const emphasis_delimiter *closer) {
  switch (closer->delim_byte) {
    case '"':
      return 0;
    case '\'':
      return 1;
    case '~':
      return 14 + closer->run_length;  // "~" and "~~" close only their own length
    default:
      return closer_class(closer->delim_byte, closer->may_open, closer->run_length);
  }
}

// A run that can both open and close pairs only when the lengths do not
// add up to a multiple of 3, unless the closer's own length is one.
bool passes_rule_of_three(const emphasis_delimiter *opener, const emphasis_delimiter *closer) {
  if (closer->delim_byte == '~') return opener->run_length == closer->run_length;
  if (!closer->may_open && !opener->may_close) return true;
  return closer->run_length % 3 == 0 || (opener->run_length + closer->run_length) % 3 != 0;
}

// Quote nodes hold a three-byte curly quote in their embedded literal, so
// turning one into another is done in place.
void set_quote(orvel_node *node, const char *quote) {
  memcpy(node->literal, quote, 3);
  node->literal[3] = 0;
  node->literal_length = 3;
}

void cut_text_end(orvel_node *node, int32_t n) {
  node->literal_length -= n;
  node->literal[node->literal_length] = 0;
  node->as.text_source = {node->literal_length, node->literal_length};
}

// Wraps everything between opener and closer in emphasis made from their
// last one or two characters; returns the closer to try next.
emphasis_delimiter *wrap_emphasis(inline_scan_state *state, emphasis_delimiter *opener,
                                  emphasis_delimiter *closer) {
  orvel_node *open_node = opener->text_node;
  orvel_node *close_node = closer->text_node;
  int32_t used = open_node->literal_length >= 2 && close_node->literal_length >= 2 ? 2 : 1;
  cut_text_end(open_node, used);
  cut_text_end(close_node, used);

  while (closer->older != opener) {
    drop_delimiter(state, closer->older);
    state->work_steps++;
  }

  uint16_t type = used == 2 ? ORVEL_NODE_STRONG : ORVEL_NODE_EMPH;
  if (closer->delim_byte == '~') type = ORVEL_NODE_STRIKETHROUGH;
  orvel_node *emph = new_inline_node(state, type, nullptr, 0);
  if (closer->delim_byte == '_') emph->state_flags |= NODE_FLAG_UNDERSCORE_RUNS;
  emph->start_line = open_node->start_line;
  emph->start_column = open_node->start_column;
  emph->end_line = close_node->end_line;
  emph->end_column = close_node->end_column;
  move_siblings_into(state, open_node->next, close_node, emph);
  link_after(open_node, emph);

  if (open_node->literal_length == 0) {
    node_detach(open_node);
    recycle_inline_node(state, open_node);
    drop_delimiter(state, opener);
  }
  if (close_node->literal_length == 0) {
    emphasis_delimiter *above = closer->newer;
    node_detach(close_node);
    recycle_inline_node(state, close_node);
    drop_delimiter(state, closer);
    return above;
  }
  return closer;
}

}  // namespace

orvel_node *on_delimiter_run(inline_scan_state *state, int options) {
  const unsigned char *text = state->text.bytes;
  int32_t start = state->cursor_pos;
  unsigned char c = text[start];
  delimiter_run run = classify_delimiter_run(state);
  bool smart = (options & ORVEL_OPT_SMART_PUNCT) != 0;
  bool is_quote = c == '\'' || c == '"';

  const unsigned char *bytes = text + start;
  int32_t length = run.length;
  if (smart && c == '\'') {
    bytes = bytes_of(right_single_quote);
    length = 3;
  } else if (smart && c == '"') {
    bytes = bytes_of(run.right_flanking ? right_double_quote : left_double_quote);
    length = 3;
  }
  int32_t last = state->cursor_pos - 1;
  // A run that can neither open nor close stays text for good, as do
  // tilde runs longer than two.
  if (!(run.may_open || run.may_close) || (is_quote && !smart) || (c == '~' && length > 2) ||
      (!run.may_close && (c == '*' || c == '_') && never_closed(state, c, start))) {
    return append_plain_text(state, start, last, bytes, length);
  }
  orvel_node *node = new_text_inline(state, start, last, bytes, length);
  // Its bytes as the source wrote them, for the CommonMark writer to
  // join the runs of emphasis beside it again (curly quotes and tildes
  // are not such runs: the writer looks for "*" and "_" alone).
  node->as.text_source = {length, length};
  flush_plain_text(state);
  link_last_child(state->block, node);
  stack_delimiter(state, node, c, run);
  // Outside brackets a closer needs nothing that follows it: resolving it
  // now keeps the stack down to the openers still waiting.
  if (run.may_close && state->brackets == nullptr) resolve_pending_emphasis(state);
  if (state->delimiter_count >= state->dead_opener_check_at && state->brackets == nullptr) drop_dead_openers(state);
  return nullptr;
}

void drop_delimiter(inline_scan_state *state, emphasis_delimiter *entry) {
  state->delimiter_count--;
  if (entry->older == nullptr) state->oldest_delimiter = entry->newer;
  if (entry->older != nullptr) entry->older->newer = entry->newer;
  if (entry->newer != nullptr) {
    entry->newer->older = entry->older;
  } else {
    state->delimiters = entry->older;
  }
  if (entry->kind_older != nullptr) entry->kind_older->kind_newer = entry->kind_newer;
  if (entry->kind_newer != nullptr) {
    entry->kind_newer->kind_older = entry->kind_older;
  } else {
    state->delimiter_kind_tops[kind_slot(entry->delim_byte)] = entry->kind_older;
  }
  entry->older = state->spare_delimiters;
  state->spare_delimiters = entry;
}

namespace {

// Resolves closer and every closer pushed after it, searching openers of
// each class down to its floor.
void resolve_closers(inline_scan_state *state, emphasis_delimiter *closer, int32_t *opener_floor) {
  while (closer != nullptr) {
    if (!closer->may_close) {
      closer = closer->newer;
      continue;
    }
    int index = floor_index(closer);
    emphasis_delimiter *opener = nullptr;
    for (emphasis_delimiter *d = closer->kind_older; d != nullptr && d->after_pos >= opener_floor[index];
         d = d->kind_older) {
      state->work_steps++;
      if (d->may_open && passes_rule_of_three(d, closer)) {
        opener = d;
        break;
      }
    }

    emphasis_delimiter *next;
    if (closer->delim_byte == '*' || closer->delim_byte == '_' || closer->delim_byte == '~') {
      next = opener != nullptr ? wrap_emphasis(state, opener, closer) : closer->newer;
    } else {
      bool single = closer->delim_byte == '\'';
      set_quote(closer->text_node, single ? right_single_quote : right_double_quote);
      next = closer->newer;
      if (opener != nullptr) {
        set_quote(opener->text_node, single ? left_single_quote : left_double_quote);
        drop_delimiter(state, opener);
        drop_delimiter(state, closer);
      }
    }
    if (opener == nullptr) {
      opener_floor[index] = closer->after_pos;
      if (!closer->may_open) drop_delimiter(state, closer);
    }
    closer = next;
  }
}

// The oldest entry pushed after position bottom, or NULL.
emphasis_delimiter *oldest_after(inline_scan_state *state, int32_t bottom) {
  emphasis_delimiter *oldest = nullptr;
  for (emphasis_delimiter *d = state->delimiters; d != nullptr && d->after_pos > bottom; d = d->older) {
    oldest = d;
    state->work_steps++;
  }
  return oldest;
}

// Finds, per closer class, the end of the block's last "*" or "_" run of
// that class. Runs are read from the raw text, as find_last_closer_end
// does, and a run after a backslash counts as every class of its byte: the
// ends may be later than the real ones, never earlier.
void find_last_class_closers(inline_scan_state *state) {
  for (int32_t &end : state->last_class_closer_end) end = -1;
  const unsigned char *text = state->text.bytes;
  int32_t length = state->text.length;
  int32_t pos = 0;
  while (pos < length) {
    unsigned char c = text[pos];
    if (c != '*' && c != '_') {
      pos++;
      continue;
    }
    int32_t start = pos;
    while (pos < length && text[pos] == c) pos++;
    if (start > 0 && text[start - 1] == '\\') {
      for (int k = 0; k < 6; k++) state->last_class_closer_end[closer_class(c, k >= 3, k % 3)] = pos;
    } else {
      delimiter_run run = classify_run(state, start, pos);
      if (run.may_close) state->last_class_closer_end[closer_class(c, run.may_open, run.length)] = pos;
    }
  }
  state->work_steps += length;
}

// Whether no closer can ever pair with the "*" or "_" opener: for each
// class of closer that would pass the rule of three with it, the opener is
// below the class's floor, or no run of the class is left in the text.
bool is_dead_opener(const inline_scan_state *state, const emphasis_delimiter *opener) {
  for (int k = 0; k < 6; k++) {
    emphasis_delimiter closer = {};
    closer.delim_byte = opener->delim_byte;
    closer.may_open = k >= 3;
    closer.may_close = true;
    closer.run_length = k % 3 == 0 ? 3 : k % 3;
    int index = closer_class(closer.delim_byte, closer.may_open, closer.run_length);
    if (!passes_rule_of_three(opener, &closer) || opener->after_pos < state->opener_floors[index] ||
        state->last_class_closer_end[index] <= state->cursor_pos) {
      continue;
    }
    return false;
  }
  return true;
}

// Openers that nothing can close any more would stay on the stack to the
// block's end, and with them every node after the first of them. Once the
// stack has grown, such "*" and "_" openers are dropped (their runs stay
// text). Only valid while no bracket is open. The next check waits until
// the stack has doubled, so checking stays linear in the text.
void drop_dead_openers(inline_scan_state *state) {
  resolve_pending_emphasis(state);
  if (state->last_class_closer_end[2] == -2) find_last_class_closers(state);
  emphasis_delimiter *entry = state->delimiters;
  while (entry != nullptr) {
    emphasis_delimiter *older = entry->older;
    state->work_steps++;
    if ((entry->delim_byte == '*' || entry->delim_byte == '_') && is_dead_opener(state, entry)) {
      drop_delimiter(state, entry);
    }
    entry = older;
  }
  int32_t doubled = 2 * state->delimiter_count;
  state->dead_opener_check_at = doubled > first_dead_opener_check ? doubled : first_dead_opener_check;
}

}  // namespace

void resolve_emphasis(inline_scan_state *state, int32_t bottom) {
  int32_t opener_floor[17];
  for (int32_t &floor : opener_floor) floor = bottom;
  resolve_closers(state, oldest_after(state, bottom - 1), opener_floor);
  while (state->delimiters != nullptr && state->delimiters->after_pos >= bottom) {
    drop_delimiter(state, state->delimiters);
  }
}

void resolve_pending_emphasis(inline_scan_state *state) {
  resolve_closers(state, oldest_after(state, state->resolved_pos), state->opener_floors);
  state->resolved_pos = state->cursor_pos;
}

}  // namespace orvel
