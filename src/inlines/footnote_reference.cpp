// SPDX-License-Identifier: MIT
// "[^label]" in text: a footnote reference when the label has a definition.
#include "core/ascii.h"
#include "inlines/inline_scan.h"
#include "inlines/references.h"
#include "render/footnote_index.h"

namespace orvel {

// Bytes are read from behind "[^" without moving the cursor, so that on_open_bracket still finds
// the "[" when no definition matches.
orvel_node *on_footnote_reference(inline_scan_state *state) {
  const unsigned char *text = state->text.bytes;
  int32_t length = state->text.length;
  int32_t a = state->cursor_pos;
  int32_t i = a + 2;
  while (i < length && i - a - 2 <= MAX_LINK_LABEL_LENGTH) {
    unsigned char c = text[i];
    if (c == ']' || c == '[' || is_line_end(c)) break;
    // An escaped bracket does not end the label: in "[^a\]b]" the scan jumps from 3 to 5 and stops
    // at 6.
    i += (c == '\\' && i + 1 < length && ascii_is_punct(static_cast<char>(text[i + 1]))) ? 2 : 1;
  }
  state->work_steps += i - a;
  footnote_entry *entry = nullptr;
  if (i < length && text[i] == ']') {
    orvel_slice label = orvel_slice_make(text + a + 2, i - a - 2);
    orvel_slice_trim(&label);
    entry = footnote_index_find_slice(state->footnotes, label);
  }
  if (entry == nullptr) return on_open_bracket(state, false);

  orvel_node *reference = new_inline_node(state, ORVEL_NODE_FOOTNOTE_REFERENCE, nullptr, 0);
  // The node gets the label as the definition spells it, not as this reference does.
  const unsigned char *written = entry->definition->as.footnote.label;
  reference->as.footnote.label = orvel_slice_copy_out(
      state->allocator, orvel_slice_make(written, static_cast<int32_t>(strlen(reinterpret_cast<const char *>(written)))));
  place_inline(state, reference, a, i);
  state->cursor_pos = i + 1;
  // Only the first reference to a definition takes a number; numbering starts at 1 in order of
  // first use.
  if (entry->reference_count++ == 0) entry->first_reference = ++state->footnotes->referenced;
  return reference;
}

}  // namespace orvel
