// SPDX-License-Identifier: MIT
// Brackets: the bracket stack, and links and images settled at each "]".
#include <string.h>

#include "inlines/inline_scan.h"
#include "inlines/references.h"
#include "recognizers/recognizers.h"

namespace orvel {

static const unsigned char open_bracket_text[] = "![";

// Where the block's last "]" is, or -1.
static int32_t find_last_close_bracket(inline_scan_state *state) {
  const unsigned char *text = state->text.bytes;
  state->work_steps++;
  const void *last = memrchr(text, ']', static_cast<size_t>(state->text.length));
  return last != nullptr ? static_cast<int32_t>(static_cast<const unsigned char *>(last) - text) : -1;
}

orvel_node *on_open_bracket(inline_scan_state *state, bool is_image) {
  int32_t start = state->cursor_pos;
  int32_t width = is_image ? 2 : 1;
  state->cursor_pos += width;
  if (state->last_close_bracket == -2) state->last_close_bracket = find_last_close_bracket(state);
  // With no "]" after it, the bracket never closes: it is text like any other.
  if (state->last_close_bracket < start) {
    return append_plain_text(state, start, state->cursor_pos - 1, open_bracket_text + (is_image ? 0 : 1), width);
  }
  orvel_node *node = new_text_inline(state, start, state->cursor_pos - 1, open_bracket_text + (is_image ? 0 : 1), width);

  link_opener *entry = state->spare_brackets;
  if (entry != nullptr) {
    state->spare_brackets = entry->older;
  } else {
    entry = static_cast<link_opener *>(state->allocator->zeroed_alloc(1, sizeof(link_opener)));
  }
  entry->has_later_opener = false;
  entry->text_node = node;
  entry->after_pos = state->cursor_pos;
  entry->is_image = is_image;
  entry->is_active = true;
  entry->older = state->brackets;
  if (state->brackets == nullptr) state->oldest_bracket = entry;
  if (state->brackets != nullptr) state->brackets->has_later_opener = true;
  state->brackets = entry;
  if (is_image) {
    state->image_openers++;
  } else {
    state->active_link_openers++;
  }
  return node;
}

void discard_link_bracket(inline_scan_state *state) {
  link_opener *top = state->brackets;
  if (top->is_image) {
    state->image_openers--;
  } else if (top->is_active) {
    state->active_link_openers--;
  }
  state->brackets = top->older;
  if (top->older == nullptr) state->oldest_bracket = nullptr;
  top->older = state->spare_brackets;
  state->spare_brackets = top;
}

// Where a link's destination and title are, until the link node gets its
// copies. title is NULL when there is none.
struct link_target {
  const unsigned char *url;
  int32_t url_length;
  const unsigned char *title;
  int32_t title_length;
};

// Reads an inline link tail "(destination title)" starting at the "(" at r.
// On success moves cursor_pos past the ")" and returns true with the target
// set (pointing into the state's scratch buffers).
static bool scan_inline_link_tail(inline_scan_state *state, int32_t r, link_target *target) {
  const orvel_slice *text = &state->text;
  int32_t s = match_at(match_whitespace_run, text, r + 1);
  orvel_slice destination;
  int32_t used = scan_link_destination(*text, r + 1 + s, &destination);
  if (used < 0) return false;
  int32_t e = r + 1 + s + used;
  int32_t t = e + match_at(match_whitespace_run, text, e);
  int32_t title_end = t;
  if (t > e) title_end = t + match_at(match_link_title, text, t);
  int32_t q = title_end + match_at(match_whitespace_run, text, title_end);
  if (q >= text->length || text->bytes[q] != ')') return false;
  state->cursor_pos = q + 1;
  tidy_link_destination_into(&state->scratch, destination);
  target->url = state->scratch.bytes;
  target->url_length = state->scratch.length;
  bool has_title = tidy_link_title_into(&state->title_scratch, orvel_slice_sub(*text, t, title_end - t));
  target->title = has_title ? state->title_scratch.bytes : nullptr;
  target->title_length = state->title_scratch.length;
  return true;
}

// Looks the opener's reference up: "[text][label]", "[text][]" or "[text]".
// On success cursor_pos is past what was consumed.
static bool find_link_reference(inline_scan_state *state, const link_opener *opener, int32_t r, link_target *target) {
  // The link text itself serves as the label, unless a bracket inside it
  // makes that impossible.
  orvel_slice link_text = orvel_slice_sub(state->text, opener->after_pos, r - 1 - opener->after_pos);
  orvel_slice label;
  if (scan_link_label(state, &label)) {
    if (label.length == 0) {
      if (opener->has_later_opener) return false;
      label = link_text;
    }
  } else {
    state->cursor_pos = r;
    if (opener->has_later_opener) return false;
    label = link_text;
  }
  orvel_reference *reference = reference_map_find(state->reference_map, label);
  if (reference == nullptr) return false;
  target->url = reference->destination;
  target->url_length = reference->destination_length;
  target->title = reference->link_title;
  target->title_length = reference->title_length;
  return true;
}

orvel_node *on_close_bracket(inline_scan_state *state, orvel_node *block) {
  (void)block;  // the gathered text goes to state->block, which is this block
  const unsigned char *text = state->text.bytes;
  int32_t bracket = state->cursor_pos;
  state->cursor_pos++;
  int32_t r = state->cursor_pos;
  link_opener *opener = state->brackets;
  if (opener == nullptr) return append_plain_text(state, bracket, bracket, text + bracket, 1);
  if (!opener->is_active) {
    discard_link_bracket(state);
    return append_plain_text(state, bracket, bracket, text + bracket, 1);
  }

  link_target target;
  bool matched = r < state->text.length && text[r] == '(' && scan_inline_link_tail(state, r, &target);
  if (!matched) {
    state->cursor_pos = r;
    matched = find_link_reference(state, opener, r, &target);
  }
  if (!matched) {
    discard_link_bracket(state);
    state->cursor_pos = r;
    return append_plain_text(state, bracket, bracket, text + bracket, 1);
  }

  bool is_image = opener->is_image;
  orvel_node *link = node_new_link(state->records, is_image ? ORVEL_NODE_IMAGE : ORVEL_NODE_LINK, target.url,
                                    target.url_length, target.title, target.title_length);
  link->start_line = opener->text_node->start_line;
  link->end_line = state->current_line;
  link->start_column = opener->text_node->start_column;
  link->end_column = state->cursor_pos + state->base_column + state->line_offset;
  flush_plain_text(state);
  link_before(opener->text_node, link);
  move_siblings_into(state, opener->text_node->next, nullptr, link);
  node_detach(opener->text_node);
  recycle_inline_node(state, opener->text_node);
  resolve_emphasis(state, opener->after_pos);
  discard_link_bracket(state);

  // Links cannot contain links: no link opener below may form one any more.
  // Everything under the first inactive one was deactivated before, and
  // once the active ones are counted down to none, the rest holds only
  // images and inactive openers.
  if (!is_image) {
    for (link_opener *below = state->brackets; below != nullptr && state->active_link_openers > 0;
         below = below->older) {
      state->work_steps++;
      if (below->is_image) continue;
      if (!below->is_active) break;
      below->is_active = false;
      state->active_link_openers--;
    }
    // Left with inactive link openers only, the stack is inert: a "]" that
    // met one would be text, as it is with no opener at all.
    if (state->active_link_openers == 0 && state->image_openers == 0) {
      while (state->brackets != nullptr) discard_link_bracket(state);
    }
  }
  return nullptr;
}

}  // namespace orvel
