// SPDX-License-Identifier: MIT
// The emphasis plan. A walk over a block's inlines records, for each scope
// of pairing (the block, and the text of each link or image), the
// boundaries where delimiter runs stand and how the characters around
// them count for flanking. A search then picks, boundary by boundary, the
// bytes of the runs that open there and the neighbours written as
// references, replays the parser's pairing on the runs that result, and
// where a later boundary cannot be written backs up to the latest one
// whose choices that depends on. It remembers the states of the replay
// (the stack of openers, and how the inline before a boundary is written)
// from which nothing could be written, so that choices which lead back to
// one are dropped at once.
// The search has a budget linear in the number of runs, drawn from a
// reserve for the whole document that is also linear in its runs; past
// it, or where nothing works, the preferred bytes stand unchecked.
#include "render/commonmark_emphasis.h"

#include <algorithm>
#include <iterator>

#include "core/memory.h"
#include "core/utf8.h"
#include "render/conflict_set.h"
#include "tree/node.h"

namespace orvel {

namespace {

// How a character next to a run counts for flanking.
const uint8_t CLASS_SPACE = 0;
const uint8_t CLASS_PUNCT = 1;
const uint8_t CLASS_OTHER = 2;

template <typename T>
struct buffer {
  T *items;
  int32_t count;
  int32_t capacity;
};

template <typename T>
int32_t append(orvel_mem_allocator *allocator, buffer<T> *array, const T &value) {
  reserve_array(allocator, &array->items, &array->capacity, array->count + 1);
  array->items[array->count] = value;
  return array->count++;
}

template <typename T>
void release(orvel_mem_allocator *allocator, buffer<T> *array) {
  if (array->items) allocator->release(array->items);
}

struct delimited_info {
  const orvel_node *node;
  int32_t parent;  // the delimited node around it, -1 for none
  uint8_t after_close;  // class of what follows its closing run
  char byte;
  int32_t open_boundary;
  int32_t close_event;
  int32_t close_boundary;
};

// How an end character of a text is written next to a run: as it is, as a
// reference, or (a run of "*" or "_" of the run's byte) unescaped, joining
// the run as bytes that stay unmatched and read back as text. A text that
// is only such a run, between runs that close before it and runs that open
// after it, may join both (bridged, on its left edge): one run then closes,
// keeps its middle bytes as text, and opens. Part of a longer run may join
// (one to three bytes, EDGE_JOINED_PART + count - 1), the rest escaped:
// the run then stands next to punctuation; for a parsed text, also as
// many bytes as were part of a delimiter run in the source
// (EDGE_JOINED_AS_SOURCE, where that is more than three). A whole run may
// also join with the character inside it written as a reference, so that
// the run stands next to punctuation on that side (EDGE_JOINED_REFERENCED).
const uint8_t EDGE_PLAIN = 0;
const uint8_t EDGE_REFERENCE = 1;
const uint8_t EDGE_JOINED = 2;
const uint8_t EDGE_BRIDGED = 3;
const uint8_t EDGE_JOINED_REFERENCED = 4;
const uint8_t EDGE_JOINED_PART = 5;
const uint8_t EDGE_JOINED_AS_SOURCE = 8;
const uint8_t EDGE_KINDS = 9;

// An inline between runs, as the runs see it.
struct atom {
  uint8_t left;  // class of its first character as written
  uint8_t right;  // and of its last
  bool left_free;  // that character may be written as a reference instead
  bool right_free;
  bool single;  // one character: a reference on either side covers both
  bool after_boundary;  // runs stand before it (and decide left_edge)
  uint8_t left_edge;
  uint8_t right_edge;
  // The leading and trailing runs of "*" or "_" of a text, their byte,
  // and the class of the character inside each (for a trailing run that is
  // the whole text, the runs before it: punctuation).
  char head_byte;
  char tail_byte;
  int32_t head_count;
  int32_t tail_count;
  uint8_t after_head;
  uint8_t before_tail;
  bool tail_is_whole;  // the trailing run is the whole text
  bool tail_after_first;  // the character before the trailing run is the first
  bool head_before_last;  // the character after the leading run is the last
  bool head_meets_tail;  // and is the one before the trailing run
  int32_t previous;  // the inline right before it, -1 for runs or none
  int32_t next;  // the inline right after it, -1 for runs or none
  bool before_boundary;  // runs stand after it
  bool head_is_whole;  // the leading run is the whole text
  int32_t text;  // the text node's slot, -1 for other inlines
};

// A delimited node's opening or closing at a boundary.
struct event {
  int32_t delimited;
  bool close;
  uint8_t width;
};

// The events between two inlines.
struct boundary {
  int32_t before;  // atom, -1 for the start of the scope
  int32_t after;  // atom, -1 for the end of the scope
  int32_t first_event;
  int32_t event_count;
  int32_t open_count;
};

enum item_kind : uint8_t { ITEM_OPEN, ITEM_CLOSE, ITEM_ATOM };

// What the walk records, in document order.
struct item {
  int32_t scope;
  int32_t index;  // delimited node or atom
  uint8_t kind;
};

struct scope_record {
  uint8_t start_class;  // what stands before its first inline
  uint8_t end_class;  // and after its last
  int32_t first_item;  // its items, once sorted by scope
  int32_t item_count;
};

// An unmatched opening run on the replayed stack of openers.
struct opener {
  char byte;
  bool both;  // the run can close too
  int32_t length;  // of the whole run
  int32_t remaining;
  int32_t first_event;  // the nodes it still opens, outermost first
  int32_t event_count;
  int32_t extra;  // remaining less the widths of those nodes
  int32_t boundary;  // where it was pushed
};

struct undo_record {
  int32_t index;
  opener saved;
};

struct text_result {
  const orvel_node *node;
  uint32_t references;
};

// The candidates at a boundary: every byte pattern of its opening runs up
// to this many; past it, every pattern of the first and last half as many,
// with the ones in between of one byte or alternating.
const int32_t max_exhaustive_openers = 8;

// The search order that prefers the bytes of the source, for a parsed
// tree: its text parses back to the tree.
const int32_t source_round = 3;

}  // namespace

struct emphasis_plan {
  orvel_mem_allocator *allocator;
  emphasis_context context;
  buffer<delimited_info> delimited;
  buffer<text_result> texts;
  int32_t delimited_cursor;
  int32_t text_cursor;
  // Scratch of one planning.
  buffer<const orvel_node *> text_slots;  // the text node of each slot
  buffer<atom> atoms;
  buffer<item> items;
  buffer<item> sorted;
  buffer<scope_record> scopes;
  buffer<int32_t> scope_stack;
  buffer<int32_t> open_delimited;
  buffer<event> events;
  buffer<boundary> boundaries;
  buffer<opener> stack;
  buffer<undo_record> undo;
  buffer<int32_t> choices;
  // At each boundary on the path, how many candidates, and its edge
  // choices (max_edge_options per boundary).
  buffer<int32_t> candidates;
  buffer<uint8_t> path_edges;
  buffer<int32_t> undo_marks;
  buffer<int32_t> stack_marks;
  // A hash of the stack up to each opener, valid below the first one
  // changed since it was last brought up to date, and the kinds of the
  // openers without nodes above the last one with nodes (see state_before).
  buffer<uint64_t> stack_hashes;
  buffer<uint32_t> stack_kinds;
  int32_t first_changed;
  // The state before each boundary on the search's path.
  buffer<uint64_t> states;
  // For each boundary on the path, the boundaries before it whose choices
  // its failures so far depend on (see search_within_budget).
  buffer<conflict_set> conflicts;
  // For each boundary, the earlier ones what it writes depends on besides
  // its own choices (see add_inputs), found once per scope.
  buffer<conflict_set> inputs;
  // What the replay of the candidate being tried failed on: -1 for
  // anything before, else the boundary being replayed (its own choices),
  // or an earlier one that pushed an opener or chose a node's byte.
  int32_t replaying;
  int32_t blamed;
  int32_t blamed_also;
  bool blamed_literal;  // an opener that opens no nodes, unnamed by states
  // The states found dead: a hash table (open addressing, 0 for an empty
  // slot) of dead_slots slots, grown through a spare table up to
  // dead_limit, past which a new state takes the place of an old one.
  // With each, the end of the boundaries its death depends on.
  buffer<uint64_t> dead;
  buffer<int32_t> dead_floors;
  buffer<uint64_t> spare;
  buffer<int32_t> spare_floors;
  int32_t dead_slots;
  int32_t dead_count;
  int32_t dead_limit;
  // Which search order: the first two differ in the preferred byte inside
  // emphasis, the third tries single runs first, the fourth (source_round)
  // prefers the source's bytes.
  int32_t search_round;
  // Whether the search tries every edge choice at a boundary before it
  // changes a byte (else every byte pattern before it changes an edge).
  bool edges_first;
  int64_t budget;
  // Steps left to the searches of the whole document, so that a document
  // of many paragraphs that each run out of budget stays cheap.
  int64_t reserve;
};

namespace {

char other_byte(char byte) { return byte == '*' ? '_' : '*'; }

// The inline before node, past empty texts, which write nothing.
const orvel_node *written_before(const orvel_node *node) {
  const orvel_node *previous = node->previous;
  while (previous && previous->type == ORVEL_NODE_TEXT && previous->literal_length == 0) previous = previous->previous;
  return previous;
}

bool follows_closing_run(const orvel_node *node) {
  const orvel_node *previous = written_before(node);
  return previous && (previous->type == ORVEL_NODE_EMPH || previous->type == ORVEL_NODE_STRONG);
}

// The class of c as the writer writes it: line ends become references,
// which count as punctuation.
uint8_t class_of(int32_t c) {
  if (c == '\n' || c == '\r') return CLASS_PUNCT;
  if (is_unicode_whitespace(c)) return CLASS_SPACE;
  return is_unicode_punctuation(c) ? CLASS_PUNCT : CLASS_OTHER;
}

bool is_line_space(int32_t c) { return c == ' ' || c == '\t'; }

int32_t add_atom(emphasis_plan *plan, uint8_t left, uint8_t right) {
  atom a{};
  a.left = left;
  a.right = right;
  a.text = -1;
  a.previous = -1;
  a.next = -1;
  int32_t index = append(plan->allocator, &plan->atoms, a);
  append(plan->allocator, &plan->items, item{plan->scope_stack.items[plan->scope_stack.count - 1], index, ITEM_ATOM});
  return index;
}

// Whether the text's first character begins a line, where the writer
// escapes a leading space or tab.
bool text_starts_line(const emphasis_plan *plan, const orvel_node *text, const orvel_node *root) {
  const orvel_node *previous = text->previous;
  if (!previous) return text->parent == root && node_is_block(root) && plan->context.starts_line;
  if (plan->context.breaks_are_spaces) return false;
  if (previous->type == ORVEL_NODE_LINEBREAK) return true;
  return previous->type == ORVEL_NODE_SOFTBREAK && plan->context.soft_break_ends_line;
}

// Records the runs of "*" or "_" at the ends of a text, which may join the
// delimiter runs next to them.
void find_delimiter_runs(atom *a, const unsigned char *bytes, int32_t length) {
  if (bytes[0] == '*' || bytes[0] == '_') {
    while (a->head_count < length && bytes[a->head_count] == bytes[0]) a->head_count++;
    a->head_byte = static_cast<char>(bytes[0]);
    int32_t c;
    a->head_is_whole = a->head_count == length;
    if (a->head_is_whole) {
      a->after_head = CLASS_PUNCT;  // settled by what follows
    } else if (int32_t inside = utf8_read_code_point(bytes + a->head_count, length - a->head_count, &c); inside > 0) {
      a->after_head = class_of(c);
      a->head_before_last = a->head_count + inside == length;
    } else {
      a->head_count = 0;  // ill-formed after it
    }
  }
  unsigned char last = bytes[length - 1];
  if (last != '*' && last != '_') return;
  int32_t start = length;
  while (start > 0 && bytes[start - 1] == last) start--;
  a->tail_byte = static_cast<char>(last);
  a->tail_count = length - start;
  a->tail_is_whole = start == 0;
  a->before_tail = CLASS_PUNCT;
  if (start == 0) return;
  // The code point before the run starts at the last byte that is not a
  // continuation.
  int32_t before = start;
  while (before > 0 && start - before < 4) {
    before--;
    if ((bytes[before] & 0xC0) != 0x80) break;
  }
  int32_t c;
  if (utf8_read_code_point(bytes + before, start - before, &c) != start - before) {
    a->tail_count = 0;
    return;
  }
  a->before_tail = class_of(c);
  a->tail_after_first = before == 0;
  a->head_meets_tail = a->head_count > 0 && !a->head_is_whole && before == a->head_count;
}

void add_text_atom(emphasis_plan *plan, const orvel_node *text, const orvel_node *root) {
  const unsigned char *bytes = text->literal;
  int32_t length = bytes ? text->literal_length : 0;
  if (length == 0) return;  // writes nothing: the runs around it touch
  int32_t index = add_atom(plan, CLASS_OTHER, CLASS_OTHER);
  atom *a = &plan->atoms.items[index];
  a->text = append(plan->allocator, &plan->text_slots, text);
  // Spaces escaped at the start of a line or before its end.
  bool escaped_first = false;
  bool escaped_last = false;
  int32_t first;
  int32_t first_length = utf8_read_code_point(bytes, length, &first);
  if (first_length > 0) {
    a->left = class_of(first);
    a->left_free = a->left != CLASS_PUNCT;
    // A space or tab beginning a line, or a byte-order mark beginning the
    // document, is written as a reference.
    bool starts_document = !text->previous && plan->context.starts_document;
    if (text_starts_line(plan, text, root) && (is_line_space(first) || (first == 0xFEFF && starts_document))) {
      a->left = CLASS_PUNCT;
      a->left_free = false;
      escaped_first = true;
    }
  }
  a->single = first_length == length;
  // The last code point starts at the last byte that is not a continuation.
  int32_t last_start = length;
  while (last_start > 0 && length - last_start < 4) {
    last_start--;
    if ((bytes[last_start] & 0xC0) != 0x80) break;
  }
  int32_t last;
  if (utf8_read_code_point(bytes + last_start, length - last_start, &last) == length - last_start) {
    a->right = class_of(last);
    a->right_free = a->right != CLASS_PUNCT;
    if (is_space_before_line_end(text, last)) {
      a->right = CLASS_PUNCT;
      a->right_free = false;
      escaped_last = true;
    }
  }
  find_delimiter_runs(a, bytes, length);
  // Such a space may also be the character inside a run at the other end.
  if (escaped_first && a->tail_after_first) a->before_tail = CLASS_PUNCT;
  if (escaped_last && a->head_before_last) a->after_head = CLASS_PUNCT;
  if (a->single) {
    // One character: written as a reference when either end asks for it.
    bool fixed = (a->left == CLASS_PUNCT) || (a->right == CLASS_PUNCT);
    if (fixed) a->left = a->right = CLASS_PUNCT;
    a->left_free = a->right_free = !fixed && first_length > 0;
  }
}

void open_scope(emphasis_plan *plan, uint8_t start_class, uint8_t end_class) {
  int32_t scope = append(plan->allocator, &plan->scopes, scope_record{start_class, end_class, 0, 0});
  append(plan->allocator, &plan->scope_stack, scope);
}

void enter(emphasis_plan *plan, const orvel_node *node, const orvel_node *root) {
  const emphasis_context &context = plan->context;
  switch (node->type) {
    case ORVEL_NODE_EMPH:
    case ORVEL_NODE_STRONG: {
      int32_t parent = -1;
      if (plan->open_delimited.count > 0) {
        int32_t around = plan->open_delimited.items[plan->open_delimited.count - 1];
        if (plan->delimited.items[around].node == node->parent) parent = around;
      }
      int32_t index = append(plan->allocator, &plan->delimited, delimited_info{node, parent, CLASS_SPACE, '*', 0, 0, 0});
      append(plan->allocator, &plan->open_delimited, index);
      append(plan->allocator, &plan->items, item{plan->scope_stack.items[plan->scope_stack.count - 1], index, ITEM_OPEN});
      break;
    }
    case ORVEL_NODE_LINK:
    case ORVEL_NODE_IMAGE:
    case ORVEL_NODE_CUSTOM_INLINE:
      // Brackets around, and a pairing of their own inside.
      add_atom(plan, CLASS_PUNCT, CLASS_PUNCT);
      open_scope(plan, CLASS_PUNCT, CLASS_PUNCT);
      break;
    case ORVEL_NODE_TEXT:
      add_text_atom(plan, node, root);
      break;
    case ORVEL_NODE_SOFTBREAK:
    case ORVEL_NODE_LINEBREAK: {
      bool hard = (node->type == ORVEL_NODE_LINEBREAK || context.soft_break_is_hard) && !context.breaks_are_spaces;
      bool backslash = hard && !hard_break_as_spaces(node);
      int32_t index = add_atom(plan, backslash ? CLASS_PUNCT : CLASS_SPACE, CLASS_SPACE);
      if (hard && follows_closing_run(node)) {
        // Two spaces by preference; a backslash, punctuation to the run
        // before, where the pairing needs that run to open as well.
        atom *a = &plan->atoms.items[index];
        a->left_free = true;
        a->text = append(plan->allocator, &plan->text_slots, node);
      }
      break;
    }
    default:  // code, raw HTML, struck text's "~~", footnote references
      add_atom(plan, CLASS_PUNCT, CLASS_PUNCT);
      break;
  }
}

void leave(emphasis_plan *plan, const orvel_node *node) {
  switch (node->type) {
    case ORVEL_NODE_EMPH:
    case ORVEL_NODE_STRONG: {
      int32_t index = plan->open_delimited.items[--plan->open_delimited.count];
      append(plan->allocator, &plan->items, item{plan->scope_stack.items[plan->scope_stack.count - 1], index, ITEM_CLOSE});
      break;
    }
    case ORVEL_NODE_LINK:
    case ORVEL_NODE_IMAGE:
    case ORVEL_NODE_CUSTOM_INLINE:
      plan->scope_stack.count--;
      break;
    case ORVEL_NODE_STRIKETHROUGH:
      add_atom(plan, CLASS_PUNCT, CLASS_PUNCT);
      break;
    default:
      break;
  }
}

// Records the inlines under root in document order, without recursion.
void walk(emphasis_plan *plan, const orvel_node *root) {
  bool inline_root = !node_is_block(root);
  open_scope(plan, CLASS_SPACE, CLASS_SPACE);
  const orvel_node *node = inline_root ? root : root->first_child;
  while (node) {
    enter(plan, node, root);
    if (node->first_child) {
      node = node->first_child;
      continue;
    }
    for (;;) {
      leave(plan, node);
      if (node == root) {
        node = nullptr;
        break;
      }
      if (node->next) {
        node = node->next;
        break;
      }
      node = node->parent;
      if (node == root && !inline_root) {
        node = nullptr;
        break;
      }
    }
  }
}

// Orders the items by scope, keeping document order within each.
void sort_by_scope(emphasis_plan *plan) {
  scope_record *scopes = plan->scopes.items;
  for (int32_t i = 0; i < plan->items.count; i++) scopes[plan->items.items[i].scope].item_count++;
  int32_t start = 0;
  for (int32_t s = 0; s < plan->scopes.count; s++) {
    scopes[s].first_item = start;
    start += scopes[s].item_count;
    scopes[s].item_count = 0;
  }
  reserve_array(plan->allocator, &plan->sorted.items, &plan->sorted.capacity, plan->items.count);
  plan->sorted.count = plan->items.count;
  for (int32_t i = 0; i < plan->items.count; i++) {
    scope_record *scope = &scopes[plan->items.items[i].scope];
    plan->sorted.items[scope->first_item + scope->item_count++] = plan->items.items[i];
  }
}

const int32_t max_edge_options = EDGE_KINDS * EDGE_KINDS;
int32_t edge_options(const emphasis_plan *plan, int32_t b, int32_t *options);

// Builds the boundaries and events of one scope.
void collect_boundaries(emphasis_plan *plan, const scope_record &scope) {
  plan->events.count = 0;
  plan->boundaries.count = 0;
  int32_t previous_atom = -1;
  boundary *open = nullptr;
  for (int32_t i = scope.first_item; i < scope.first_item + scope.item_count; i++) {
    const item &it = plan->sorted.items[i];
    if (it.kind == ITEM_ATOM) {
      if (!open) plan->atoms.items[it.index].previous = previous_atom;
      if (!open && previous_atom >= 0) plan->atoms.items[previous_atom].next = it.index;
      if (open) {
        open->after = it.index;
        plan->atoms.items[it.index].after_boundary = true;
        open = nullptr;
      }
      previous_atom = it.index;
      continue;
    }
    if (!open) {
      if (previous_atom >= 0) plan->atoms.items[previous_atom].before_boundary = true;
      int32_t b = append(plan->allocator, &plan->boundaries, boundary{previous_atom, -1, plan->events.count, 0, 0});
      open = &plan->boundaries.items[b];
    }
    bool close = it.kind == ITEM_CLOSE;
    uint8_t width = plan->delimited.items[it.index].node->type == ORVEL_NODE_STRONG ? 2 : 1;
    if (!close) plan->delimited.items[it.index].open_boundary = plan->boundaries.count - 1;
    if (close) {
      plan->delimited.items[it.index].close_event = plan->events.count;
      plan->delimited.items[it.index].close_boundary = plan->boundaries.count - 1;
    }
    append(plan->allocator, &plan->events, event{it.index, close, width});
    // Appending may move the boundaries' storage: find the open one again.
    open = &plan->boundaries.items[plan->boundaries.count - 1];
    open->event_count++;
    if (!close) open->open_count++;
  }
  // What follows each node's closing run, for the preferred bytes.
  for (int32_t b = 0; b < plan->boundaries.count; b++) {
    const boundary &bd = plan->boundaries.items[b];
    uint8_t after = bd.after >= 0 ? plan->atoms.items[bd.after].left : scope.end_class;
    for (int32_t e = bd.first_event; e < bd.first_event + bd.event_count; e++) {
      const event &ev = plan->events.items[e];
      bool last = e == bd.first_event + bd.event_count - 1;
      if (ev.close) plan->delimited.items[ev.delimited].after_close = last ? after : CLASS_PUNCT;
    }
  }
}

bool is_reference(uint8_t edge) { return edge == EDGE_REFERENCE; }
bool is_joined_part(uint8_t edge) { return edge >= EDGE_JOINED_PART; }
bool is_joined_whole(uint8_t edge) { return edge == EDGE_JOINED || edge == EDGE_JOINED_REFERENCED; }
bool is_joined(uint8_t edge) { return is_joined_whole(edge) || is_joined_part(edge); }
// How the source wrote an inline's ends: for a text the parser made, how
// many bytes of its leading and trailing runs were part of delimiter runs
// and whether the character after (before) those was a reference; for a
// hard break, whether it was a backslash. Unknown for a text built
// otherwise; other inlines have plain ends only.
struct source_ends {
  bool known;
  bool reference_first;
  bool reference_last;
  int32_t head;
  int32_t tail;
};

source_ends source_of(const emphasis_plan *plan, const atom &a) {
  source_ends ends{true, false, false, 0, 0};
  if (a.text < 0) return ends;
  const orvel_node *node = plan->text_slots.items[a.text];
  if (node->type != ORVEL_NODE_TEXT) {
    ends.reference_first = node->state_flags & NODE_FLAG_BACKSLASH_BREAK;
    return ends;
  }
  ends.known = node->start_line > 0;
  ends.reference_first = node->state_flags & NODE_FLAG_REFERENCE_FIRST;
  ends.reference_last = node->state_flags & NODE_FLAG_REFERENCE_LAST;
  ends.head = std::min(node->as.text_source.run_head, a.head_count);
  ends.tail = std::min(node->as.text_source.run_tail, a.tail_count);
  return ends;
}

// How many bytes of the text's leading (head) or trailing run join
// through edge.
int32_t joined_count(const emphasis_plan *plan, const atom &a, uint8_t edge, bool head) {
  if (edge == EDGE_JOINED_AS_SOURCE) return head ? source_of(plan, a).head : source_of(plan, a).tail;
  if (is_joined_part(edge)) return edge - EDGE_JOINED_PART + 1;
  return is_joined_whole(edge) ? (head ? a.head_count : a.tail_count) : 0;
}
// The classes of a text's first and last characters as written: a
// reference for its own edge, for the other edge of a one-character text,
// or (for the last) for the character inside a run joined at the left.
uint8_t left_class(const atom &a) {
  return is_reference(a.left_edge) || (a.single && is_reference(a.right_edge)) ? CLASS_PUNCT : a.left;
}
uint8_t right_class(const atom &a) {
  bool reference = is_reference(a.right_edge) || (a.single && is_reference(a.left_edge)) ||
                   (a.left_edge == EDGE_JOINED_REFERENCED && a.head_before_last);
  return reference ? CLASS_PUNCT : a.right;
}
// The classes of the characters inside a text's joined runs, as written.
// The leading run's is settled by the boundary before the text: no later
// choice writes that character as a reference (see edge_options).
uint8_t class_after_head(const atom &a) {
  return a.left_edge == EDGE_JOINED_REFERENCED ? CLASS_PUNCT : a.after_head;
}
// Whether the character before the trailing run is written as a reference
// through the text's left edge.
bool referenced_before_tail(const atom &a) {
  return (a.tail_after_first && is_reference(a.left_edge)) ||
         (a.head_meets_tail && a.left_edge == EDGE_JOINED_REFERENCED);
}
uint8_t class_before_tail(const atom &a) {
  return a.right_edge == EDGE_JOINED_REFERENCED || referenced_before_tail(a) ? CLASS_PUNCT : a.before_tail;
}

// The byte the parser read a node from, where it was parsed ("*" for a
// node built otherwise).
char source_byte(const orvel_node *node) { return (node->state_flags & NODE_FLAG_UNDERSCORE_RUNS) ? '_' : '*'; }

// Whether the runs of boundary b begin with a node opening that the source
// wrote with byte.
bool opens_with_source_byte(const emphasis_plan *plan, int32_t b, char byte) {
  if (b >= plan->boundaries.count) return false;
  const event &first = plan->events.items[plan->boundaries.items[b].first_event];
  return !first.close && source_byte(plan->delimited.items[first.delimited].node) == byte;
}

// The edge at the start of an inline after runs as its source wrote it,
// or -1 where that is unknown or not an edge. byte: the source's byte of
// the run before it (delimiter bytes of another were a run of their own);
// bridges: the runs after it open, where a text that was all delimiter
// bytes was one run with them.
int32_t source_left_edge(const atom &a, const source_ends &source, char byte, bool bridges) {
  if (!source.known) return -1;
  int32_t joined = a.head_byte == byte ? source.head : 0;
  if (joined == 0) return source.reference_first && a.left_free ? EDGE_REFERENCE : EDGE_PLAIN;
  if (joined < a.head_count) return joined <= 3 ? EDGE_JOINED_PART + joined - 1 : EDGE_JOINED_AS_SOURCE;
  if (a.head_is_whole) return bridges ? EDGE_BRIDGED : EDGE_JOINED;
  return source.reference_first && a.after_head != CLASS_PUNCT ? EDGE_JOINED_REFERENCED : EDGE_JOINED;
}

// The same at the end of an inline before runs.
int32_t source_right_edge(const atom &a, const source_ends &source, char byte) {
  if (!source.known) return -1;
  int32_t joined = a.tail_byte == byte ? source.tail : 0;
  if (joined == 0) return source.reference_last && a.right_free ? EDGE_REFERENCE : EDGE_PLAIN;
  if (joined < a.tail_count) return joined <= 3 ? EDGE_JOINED_PART + joined - 1 : EDGE_JOINED_AS_SOURCE;
  bool referenced = source.reference_last && !a.tail_is_whole && a.before_tail != CLASS_PUNCT;
  return referenced ? EDGE_JOINED_REFERENCED : EDGE_JOINED;
}

// Edge choices at boundary b, as previous * EDGE_KINDS + next: plain ends
// first, then joined runs, then references, then bridged texts and runs
// joined in part; only those that the characters allow. The search from
// the source's bytes tries joined and bridged runs first: a run of "*" or
// "_" left as text next to a delimiter run was, in the source, most
// likely a part of it. A text that is only such a run, between runs that
// close and runs that open, was one run with both where the opening runs
// begin with its byte in the source (bridged), and with the closing runs
// only otherwise; the other choice, taken first, may be found wrong only
// millions of steps later.
int32_t edge_options(const emphasis_plan *plan, int32_t b, int32_t *options) {
  const boundary &bd = plan->boundaries.items[b];
  const atom *after = bd.after >= 0 ? &plan->atoms.items[bd.after] : nullptr;
  const atom *before = bd.before >= 0 ? &plan->atoms.items[bd.before] : nullptr;
  bool closes = bd.event_count > bd.open_count;
  bool next[EDGE_KINDS] = {true, after && after->left_free, after && after->head_count > 0 && closes,
                           after && after->head_is_whole && after->before_boundary && bd.open_count == 0};
  next[EDGE_JOINED_REFERENCED] = next[EDGE_JOINED] && !after->head_is_whole && after->after_head != CLASS_PUNCT;
  // A one-character inline after other runs was settled there, and so was
  // a bridged text.
  bool settled = before && before->single && before->after_boundary;
  bool bridged = before && before->left_edge == EDGE_BRIDGED;
  // Nor was the character inside a run joined at its left edge.
  bool joined_left = before && is_joined_whole(before->left_edge);
  bool previous[EDGE_KINDS] = {!bridged,
                               before && before->right_free && !settled && !bridged &&
                                   !(joined_left && before->head_before_last),
                               before && before->tail_count > 0 && bd.open_count > 0};
  // The character before a trailing run that is the text's first was
  // settled by the runs before the text, if any.
  previous[EDGE_JOINED_REFERENCED] = previous[EDGE_JOINED] && !bridged && !before->tail_is_whole &&
                                     !(before->tail_after_first && before->after_boundary) &&
                                     before->before_tail != CLASS_PUNCT && !referenced_before_tail(*before) &&
                                     !(joined_left && before->head_meets_tail);
  for (int32_t k = 1; k <= 3; k++) {
    next[EDGE_JOINED_PART + k - 1] = next[EDGE_JOINED] && k < after->head_count;
    previous[EDGE_JOINED_PART + k - 1] = previous[EDGE_JOINED] && !bridged && k < before->tail_count;
  }
  // Joined as in the source, in every order: the dead states that one
  // search finds hold for the next only where both have the same choices.
  bool source = plan->search_round == source_round;
  source_ends before_source = before && (source || previous[EDGE_JOINED]) ? source_of(plan, *before) : source_ends{};
  source_ends after_source = after && (source || next[EDGE_JOINED]) ? source_of(plan, *after) : source_ends{};
  int32_t tail = before_source.tail;
  int32_t head = after_source.head;
  previous[EDGE_JOINED_AS_SOURCE] =
      previous[EDGE_JOINED] && !bridged && tail > 3 && tail < before->tail_count && tail < max_joined_count;
  next[EDGE_JOINED_AS_SOURCE] = next[EDGE_JOINED] && head > 3 && head < after->head_count && head < max_joined_count;
  static const uint8_t order[][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {0, 1}, {1, 0}, {1, 1}, {2, 1}, {1, 2},
                                     {0, 3}, {2, 3}, {1, 3}, {4, 0}, {0, 4}, {4, 1}, {1, 4}, {4, 2}, {2, 4},
                                     {4, 4}, {4, 3}};
  static const uint8_t source_order[][2] = {{2, 2}, {2, 3}, {2, 0}, {0, 2}, {0, 3}, {0, 0}, {0, 1},
                                            {1, 0}, {1, 1}, {2, 1}, {1, 2}, {1, 3}, {4, 0}, {0, 4},
                                            {4, 1}, {1, 4}, {4, 2}, {2, 4}, {4, 4}, {4, 3}};
  static_assert(std::size(order) == std::size(source_order));
  // Bridged first: the source's first five pairs as {2, 3}, {2, 2}, {2, 0},
  // {0, 3}, {0, 2}.
  static const int32_t bridged_first[] = {1, 0, 2, 4, 3};
  bool bridge_first = source && next[EDGE_BRIDGED] && opens_with_source_byte(plan, b + 1, after->head_byte);
  const auto &pairs = source ? source_order : order;
  int32_t count = 0;
  // For a parsed tree, the source's own choice first: with the source's
  // bytes it writes runs that pair as they did.
  int32_t own = -1;
  if (source) {
    const event *events = plan->events.items + bd.first_event;
    char first_byte = source_byte(plan->delimited.items[events[0].delimited].node);
    char last_byte = source_byte(plan->delimited.items[events[bd.event_count - 1].delimited].node);
    int32_t p = before ? source_right_edge(*before, before_source, first_byte) : EDGE_PLAIN;
    int32_t n = after ? source_left_edge(*after, after_source, last_byte, bridge_first) : EDGE_PLAIN;
    if (p >= 0 && n >= 0 && previous[p] && next[n]) own = options[count++] = p * EDGE_KINDS + n;
  }
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(pairs)); i++) {
    const uint8_t *pair = pairs[bridge_first && i < 5 ? bridged_first[i] : i];
    int32_t option = pair[0] * EDGE_KINDS + pair[1];
    if (previous[pair[0]] && next[pair[1]] && option != own) options[count++] = option;
  }
  // Runs joined in part, with any other choice on the other side.
  for (int32_t p = 0; p < EDGE_KINDS; p++) {
    if (!previous[p]) continue;
    for (int32_t n = p >= EDGE_JOINED_PART ? 0 : EDGE_JOINED_PART; n < EDGE_KINDS; n++) {
      if (next[n] && p * EDGE_KINDS + n != own) options[count++] = p * EDGE_KINDS + n;
    }
  }
  return count;
}

// Byte patterns for the runs opening at a boundary: the preferred bytes,
// then the other choices relative to them, as masks of the nodes whose
// preferred byte flips (in the third search one run of each byte comes
// first). Past max_exhaustive_openers nodes, see flips.
int32_t pattern_options(const emphasis_plan *plan, const boundary &bd) {
  int32_t bits = std::min(bd.open_count, max_exhaustive_openers + 1);
  return (plan->search_round == 2 ? 2 : 0) + (1 << bits);
}

// Whether mask flips the preferred byte of the k-th of count opening
// nodes. Past max_exhaustive_openers nodes, the first and last four have a
// bit each, and the ones in between share one, which by default keeps
// them in one run with the node before (where the preferred bytes
// alternate) or, for the source's bytes, keeps those.
bool flips(int32_t mask, int32_t k, int32_t count, bool source_bytes) {
  if (count <= max_exhaustive_openers) return (mask >> k) & 1;
  const int32_t ends = max_exhaustive_openers / 2;
  if (k < ends) return (mask >> k) & 1;
  if (k >= count - ends) return (mask >> (k - (count - ends) + ends)) & 1;
  bool middle = (mask >> max_exhaustive_openers) & 1;
  return source_bytes ? middle : !middle;
}

// Enters boundary b on the search's path: its candidates, which depend on
// how the boundary before wrote the inline in between, and its conflicts,
// what those candidates depend on (past max_exhaustive_openers opening
// nodes, which patterns there are depends on the bytes before).
void enter_boundary(emphasis_plan *plan, int32_t b) {
  const boundary &bd = plan->boundaries.items[b];
  int32_t options[max_edge_options];
  int32_t count = edge_options(plan, b, options);
  uint8_t *edges = plan->path_edges.items + static_cast<size_t>(b) * max_edge_options;
  for (int32_t i = 0; i < count; i++) edges[i] = static_cast<uint8_t>(options[i]);
  plan->choices.items[b] = 0;
  plan->candidates.items[b] = count * pattern_options(plan, bd);
  conflict_set *set = &plan->conflicts.items[b];
  *set = plan->inputs.items[b];
  if (bd.open_count > max_exhaustive_openers) conflict_add_below(set, b);
}

// The byte a node would be written with on its own: the other byte than
// the run just before it; the byte of the node around it (its runs stand
// apart, and closing runs that touch then join, as the pairing expects),
// or in the second search the other one; and "_" only where it stands
// between spaces or punctuation. The source's search order prefers the
// bytes the parser read the node from, if it did.
char preferred_byte(const emphasis_plan *plan, const boundary &bd, int32_t e, uint8_t before_class) {
  const event *events = plan->events.items;
  if (plan->search_round == source_round) return source_byte(plan->delimited.items[events[e].delimited].node);
  if (e > bd.first_event) return other_byte(plan->delimited.items[events[e - 1].delimited].byte);
  const delimited_info &info = plan->delimited.items[events[e].delimited];
  if (info.parent >= 0) {
    char around = plan->delimited.items[info.parent].byte;
    return plan->search_round == 1 ? other_byte(around) : around;
  }
  bool fits = before_class != CLASS_OTHER && info.after_close != CLASS_OTHER;
  return fits ? '_' : '*';
}

// Sets the references (edges, as previous * EDGE_KINDS + next) and the bytes (the
// pattern) of a candidate at boundary b.
void choose(emphasis_plan *plan, const scope_record &scope, int32_t b, int32_t edges, int32_t pattern) {
  const boundary &bd = plan->boundaries.items[b];
  if (bd.after >= 0) {
    atom &after = plan->atoms.items[bd.after];
    after.left_edge = static_cast<uint8_t>(edges % EDGE_KINDS);
    after.right_edge = EDGE_PLAIN;
  }
  uint8_t before_class = scope.start_class;
  if (bd.before >= 0) {
    atom &before = plan->atoms.items[bd.before];
    before.right_edge = static_cast<uint8_t>(edges / EDGE_KINDS);
    before_class = before.right;
  }
  int32_t k = 0;
  for (int32_t e = bd.first_event; e < bd.first_event + bd.event_count; e++) {
    const event &ev = plan->events.items[e];
    if (ev.close) continue;
    char byte = preferred_byte(plan, bd, e, before_class);
    bool singles_first = plan->search_round == 2;
    int32_t single = singles_first && pattern <= 2 ? pattern : 0;
    int32_t mask = singles_first ? (pattern > 2 ? pattern - 2 : 0) : pattern;
    if (single > 0) {
      byte = single == 1 ? '*' : '_';
    } else if (flips(mask, k, bd.open_count, plan->search_round == source_round)) {
      byte = other_byte(byte);
    }
    plan->delimited.items[ev.delimited].byte = byte;
    k++;
  }
}

// The opener on the stack that a run of length bytes of byte, processed
// as a closer, would take: the nearest of its byte that the rule of three
// allows; -1 for none.
int32_t nearest_opener(emphasis_plan *plan, char byte, int32_t length, bool closer_can_open) {
  for (int32_t i = plan->stack.count - 1; i >= 0; i--) {
    plan->budget--;
    const opener &o = plan->stack.items[i];
    if (o.byte != byte) continue;
    bool third = (o.both || closer_can_open) && (o.length + length) % 3 == 0 && !(o.length % 3 == 0 && length % 3 == 0);
    if (!third) return i;
  }
  return -1;
}

// Failures of the replay, for the search's jumps back: on the boundary's
// own choices (its bytes and references, and the bytes of the nodes it
// closes), or on an opener pushed earlier.
void blame_own(emphasis_plan *plan) { plan->blamed = plan->replaying; }

void blame_opener(emphasis_plan *plan, const opener &o) {
  plan->blamed = o.boundary;
  plan->blamed_literal = o.event_count == 0;
}

// The opener that the next closer must take: the last that opens nodes.
const opener *innermost_opener(const emphasis_plan *plan) {
  for (int32_t i = plan->stack.count - 1; i >= 0; i--) {
    if (plan->stack.items[i].event_count > 0) return &plan->stack.items[i];
  }
  return nullptr;
}

void save(emphasis_plan *plan, int32_t index) {
  append(plan->allocator, &plan->undo, undo_record{index, plan->stack.items[index]});
  plan->first_changed = std::min(plan->first_changed, index);
}

void push(emphasis_plan *plan, const opener &o) {
  plan->first_changed = std::min(plan->first_changed, plan->stack.count);
  append(plan->allocator, &plan->stack, o);
}

// Whether a run of byte opening the nodes of events first to end, with
// extra bytes past them, fails where one of them closes; checked now, as
// the choices in between cannot change it. A node of one byte is closed
// with two where two are left in its opener and two or more in the closing
// run: when the next close in the same boundary, of the node around it
// (whose byte is chosen already), is of the same byte, one run holds both.
bool closes_too_wide(emphasis_plan *plan, int32_t first, int32_t end, char byte, int32_t extra) {
  const event *events = plan->events.items;
  int32_t left = extra;
  for (int32_t e = first; e < end; e++) {
    left += events[e].width;  // in the opener when this node closes
    if (events[e].width != 1 || left < 2) continue;
    const delimited_info &node = plan->delimited.items[events[e].delimited];
    const boundary &closing = plan->boundaries.items[node.close_boundary];
    int32_t after = node.close_event + 1;
    if (after >= closing.first_event + closing.event_count || !events[after].close) continue;
    const delimited_info &around = plan->delimited.items[events[after].delimited];
    if (around.byte == byte) {
      blame_own(plan);
      plan->blamed_also = around.open_boundary;
      return true;
    }
  }
  return false;
}

// Replays one run as the parser reads it, with literal bytes of text
// joined before or after its events; false where it would not close and
// open exactly the nodes of its events, leaving the literal bytes unmatched.
bool replay_run(emphasis_plan *plan, int32_t first, int32_t end, uint8_t before, uint8_t after,
                int32_t literal_before, int32_t literal_after) {
  plan->blamed = -1;  // unless a failure below says what it depends on
  const event *events = plan->events.items;
  char byte = plan->delimited.items[events[first].delimited].byte;
  int32_t length = literal_before + literal_after;
  for (int32_t e = first; e < end; e++) length += events[e].width;
  bool left_flanking = after != CLASS_SPACE && (after != CLASS_PUNCT || before != CLASS_OTHER);
  bool right_flanking = before != CLASS_SPACE && (before != CLASS_PUNCT || after != CLASS_OTHER);
  bool can_open = left_flanking && (byte == '*' || !right_flanking || before == CLASS_PUNCT);
  bool can_close = right_flanking && (byte == '*' || !left_flanking || after == CLASS_PUNCT);
  int32_t remaining = length;
  int32_t k = first;
  while (can_close && remaining > 0) {
    int32_t found = nearest_opener(plan, byte, length, can_open);
    if (found < 0) break;
    if (k == end || !events[k].close || plan->stack.items[found].event_count == 0) {
      blame_opener(plan, plan->stack.items[found]);
      return false;
    }
    // Openers in between are removed; only unmatched literal bytes may be.
    for (int32_t i = found + 1; i < plan->stack.count; i++) {
      if (plan->stack.items[i].event_count > 0) {
        // The rule of three kept the closer from the opener it must take.
        blame_opener(plan, *innermost_opener(plan));
        return false;
      }
    }
    for (int32_t i = plan->stack.count - 1; i > found; i--) save(plan, i);
    plan->stack.count = found + 1;
    opener &top = plan->stack.items[found];
    int32_t use = remaining >= 2 && top.remaining >= 2 ? 2 : 1;
    const event &inner = events[top.first_event + top.event_count - 1];
    if (inner.delimited != events[k].delimited || events[k].width != use) return false;
    save(plan, found);
    top.remaining -= use;
    top.event_count--;
    if (top.remaining == 0) plan->stack.count--;
    remaining -= use;
    k++;
  }
  if (k < end && events[k].close) {
    const opener *innermost = innermost_opener(plan);
    if (!can_close) {
      blame_own(plan);
    } else if (remaining > 0 && innermost) {
      blame_opener(plan, *innermost);
    }
    return false;
  }
  if (remaining == 0) return true;
  // Literal bytes left over from closing stay text.
  if (!can_open) {
    blame_own(plan);
    return k == end;
  }
  for (int32_t e = k; e < end; e++) {
    if (events[e].close) return false;
  }
  int32_t needed = 0;
  for (int32_t e = k; e < end; e++) needed += events[e].width;
  if (closes_too_wide(plan, k, end, byte, remaining - needed)) return false;
  push(plan, opener{byte, can_close, length, remaining, k, end - k, remaining - needed, plan->replaying});
  return true;
}

// Where the last run of a boundary starts.
int32_t last_run(const emphasis_plan *plan, const boundary &bd) {
  const event *events = plan->events.items;
  int32_t start = bd.first_event + bd.event_count - 1;
  char byte = plan->delimited.items[events[start].delimited].byte;
  while (start > bd.first_event && plan->delimited.items[events[start - 1].delimited].byte == byte) start--;
  return start;
}

// The class of what stands before the first run of a boundary.
uint8_t class_before(const emphasis_plan *plan, const scope_record &scope, const boundary &bd) {
  return bd.before >= 0 ? right_class(plan->atoms.items[bd.before]) : scope.start_class;
}

// Replays the runs of boundary b with the bytes and references chosen.
bool replay_boundary(emphasis_plan *plan, const scope_record &scope, int32_t b) {
  // Until its runs are replayed, the checks depend on the references and
  // bytes chosen here and the way the boundary before wrote the inline
  // in between.
  plan->replaying = b;
  blame_own(plan);
  const boundary &bd = plan->boundaries.items[b];
  uint8_t before = class_before(plan, scope, bd);
  uint8_t after = bd.after >= 0 ? left_class(plan->atoms.items[bd.after]) : scope.end_class;
  const event *events = plan->events.items;
  int32_t end = bd.first_event + bd.event_count;
  // Joined literal bytes: a trailing run of the text before stands at the
  // start of the first run, which must only open; a leading run of the text
  // after at the end of the last, which must only close.
  int32_t literal_before = 0;
  int32_t literal_after = 0;
  // A bridged text before: the first run starts with the last run of the
  // boundary before, which closes, and the text.
  int32_t run = bd.first_event;
  if (bd.before >= 0 && is_joined(plan->atoms.items[bd.before].right_edge)) {
    const atom &a = plan->atoms.items[bd.before];
    if (plan->delimited.items[events[bd.first_event].delimited].byte != a.tail_byte || events[bd.first_event].close) {
      return false;
    }
    literal_before = a.tail_count;
    before = class_before_tail(a);
    // A text that is only the run keeps an escaped byte between the parts
    // joined on either side.
    if (a.tail_is_whole && is_joined(a.left_edge) &&
        joined_count(plan, a, a.left_edge, true) + joined_count(plan, a, a.right_edge, false) >= a.tail_count) {
      return false;
    }
    if (is_joined_part(a.right_edge)) {
      // The rest of the run is escaped.
      literal_before = joined_count(plan, a, a.right_edge, false);
      before = CLASS_PUNCT;
    } else if (a.left_edge == EDGE_BRIDGED) {
      const boundary &previous = plan->boundaries.items[b - 1];
      run = last_run(plan, previous);
      before = run == previous.first_event ? class_before(plan, scope, previous) : CLASS_PUNCT;
    } else if (a.tail_is_whole && a.after_boundary) {
      // A text that is only the run stands after other runs, which must not
      // be of its byte, or after another inline, or at the start.
      const boundary &previous = plan->boundaries.items[b - 1];
      const event &last = events[previous.first_event + previous.event_count - 1];
      if (plan->delimited.items[last.delimited].byte == a.tail_byte) return false;
    } else if (a.tail_is_whole) {
      before = a.previous >= 0 ? right_class(plan->atoms.items[a.previous]) : scope.start_class;
    }
  }
  // A bridged text after: the last run, which must close only, is written
  // with the first run of the next boundary.
  int32_t end_replayed = end;
  if (bd.after >= 0 && plan->atoms.items[bd.after].left_edge == EDGE_BRIDGED) {
    end_replayed = last_run(plan, bd);
    char byte = plan->delimited.items[events[end_replayed].delimited].byte;
    bool literal_start = end_replayed == bd.first_event && literal_before > 0;
    if (byte != plan->atoms.items[bd.after].head_byte || literal_start) return false;
  }
  if (bd.after >= 0 && is_joined(plan->atoms.items[bd.after].left_edge)) {
    const atom &a = plan->atoms.items[bd.after];
    if (plan->delimited.items[events[end - 1].delimited].byte != a.head_byte || !events[end - 1].close) return false;
    literal_after = a.head_count;
    after = class_after_head(a);
    if (is_joined_part(a.left_edge)) {
      literal_after = joined_count(plan, a, a.left_edge, true);
      after = CLASS_PUNCT;
    } else if (a.head_is_whole && !a.before_boundary) {
      // A text that is only the run stands before other runs (checked
      // there) or before another inline, or at the end.
      after = a.next >= 0 ? left_class(plan->atoms.items[a.next]) : scope.end_class;
    }
  }
  // Runs after a text that is only a run joined to the runs before it must
  // not be of its byte, which would join them too.
  if (bd.before >= 0) {
    const atom &a = plan->atoms.items[bd.before];
    if (a.left_edge == EDGE_JOINED && a.head_is_whole &&
        plan->delimited.items[events[bd.first_event].delimited].byte == a.head_byte) {
      return false;
    }
  }
  const int32_t first_run = run;
  while (run < end_replayed) {
    char byte = plan->delimited.items[events[run].delimited].byte;
    int32_t run_end = std::max(run + 1, bd.first_event);
    while (run_end < end && plan->delimited.items[events[run_end].delimited].byte == byte) run_end++;
    // Runs side by side see each other as punctuation.
    bool first = run == first_run;
    bool last = run_end == end;
    if (!replay_run(plan, run, run_end, first ? before : CLASS_PUNCT, last ? after : CLASS_PUNCT,
                    first ? literal_before : 0, last ? literal_after : 0)) {
      return false;
    }
    run = run_end;
  }
  return true;
}

void undo_to(emphasis_plan *plan, int32_t b) {
  int32_t mark = plan->undo_marks.items[b];
  while (plan->undo.count > mark) {
    const undo_record &record = plan->undo.items[--plan->undo.count];
    plan->stack.items[record.index] = record.saved;
    plan->first_changed = std::min(plan->first_changed, record.index);
  }
  plan->stack.count = plan->stack_marks.items[b];
}

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// An opener that still opens nodes, as the runs after it see it: the rule
// of three looks at its length modulo 3 only, and the bytes it holds past
// its nodes only in whether there are any (a closer takes two bytes where
// two are left).
uint64_t opener_hash(uint64_t h, const opener &o) {
  h = mix(h ^ (static_cast<uint64_t>(static_cast<unsigned char>(o.byte)) << 1 | (o.both ? 1 : 0)));
  h = mix(h ^ static_cast<uint32_t>(o.length % 3));
  h = mix(h ^ static_cast<uint32_t>(std::min(o.extra, 1)));
  h = mix(h ^ static_cast<uint32_t>(o.first_event));
  return mix(h ^ static_cast<uint32_t>(o.event_count));
}

// An opener whose bytes all stay text fails any closer that would take
// it. Between two openers that open nodes, only which kinds of such
// openers there are matters, not how many nor in what order: a bit for
// each byte, "can close" and length modulo 3.
uint32_t literal_kind(const opener &o) {
  return 1u << ((o.byte == '*' ? 0 : 6) + (o.both ? 3 : 0) + o.length % 3);
}

// The state before boundary b, as the boundaries from b on see it: the
// stack of openers (which holds the bytes of every node still open), how
// the inline right after the boundary before is written, and the byte of
// that boundary's last run. States that differ only where no later run can
// tell them apart hash alike, so that one found dead stands for all. Hashes
// of the stack are brought up to date from the first opener changed, which
// the replay has already paid for.
uint64_t state_before(emphasis_plan *plan, int32_t b) {
  int32_t count = plan->stack.count;
  reserve_array(plan->allocator, &plan->stack_hashes.items, &plan->stack_hashes.capacity, count);
  reserve_array(plan->allocator, &plan->stack_kinds.items, &plan->stack_kinds.capacity, count);
  uint64_t *hashes = plan->stack_hashes.items;
  uint32_t *kinds = plan->stack_kinds.items;
  for (int32_t i = plan->first_changed; i < count; i++) {
    const opener &o = plan->stack.items[i];
    uint64_t below = i > 0 ? hashes[i - 1] : 0;
    uint32_t kinds_below = i > 0 ? kinds[i - 1] : 0;
    if (o.event_count == 0) {
      hashes[i] = below;
      kinds[i] = kinds_below | literal_kind(o);
    } else {
      hashes[i] = opener_hash(mix(below ^ kinds_below), o);
      kinds[i] = 0;
    }
  }
  plan->first_changed = count;
  uint64_t h = count > 0 ? mix(hashes[count - 1] ^ kinds[count - 1]) : 0;
  h = mix(h ^ static_cast<uint32_t>(b));
  if (b > 0) {
    const boundary &previous = plan->boundaries.items[b - 1];
    const event &last = plan->events.items[previous.first_event + previous.event_count - 1];
    uint8_t edge = previous.after >= 0 ? plan->atoms.items[previous.after].left_edge : 0;
    h = mix(h ^ (static_cast<uint64_t>(edge) << 8 | static_cast<unsigned char>(plan->delimited.items[last.delimited].byte)));
    // A bridged text joins that boundary's last run to the runs of b, which
    // replays it: where it is that boundary's only run, it sees the inline
    // before the boundary as written.
    if (edge == EDGE_BRIDGED && previous.before >= 0 && last_run(plan, previous) == previous.first_event) {
      h = mix(h ^ (uint64_t{1} << 16 | right_class(plan->atoms.items[previous.before])));
    }
  }
  return h | 1;  // 0 marks an empty slot
}

// The end of the boundaries whose choices made state dead, or -1 where it
// is not known dead.
int32_t dead_floor(const emphasis_plan *plan, uint64_t state) {
  uint64_t mask = static_cast<uint64_t>(plan->dead_slots - 1);
  for (uint64_t i = state & mask; plan->dead.items[i] != 0; i = (i + 1) & mask) {
    if (plan->dead.items[i] == state) return plan->dead_floors.items[i];
  }
  return -1;
}

void insert_dead(emphasis_plan *plan, uint64_t state, int32_t floor) {
  uint64_t mask = static_cast<uint64_t>(plan->dead_slots - 1);
  uint64_t i = state & mask;
  while (plan->dead.items[i] != 0 && plan->dead.items[i] != state) i = (i + 1) & mask;
  if (plan->dead.items[i] == 0) plan->dead_count++;
  plan->dead.items[i] = state;
  plan->dead_floors.items[i] = floor;
}

void clear_dead(emphasis_plan *plan, int32_t slots) {
  reserve_array(plan->allocator, &plan->dead.items, &plan->dead.capacity, slots);
  reserve_array(plan->allocator, &plan->dead_floors.items, &plan->dead_floors.capacity, slots);
  std::fill(plan->dead.items, plan->dead.items + slots, 0);
  plan->dead_slots = slots;
  plan->dead_count = 0;
}

// Records a dead state, keeping the table at most half full until it
// reaches its limit.
void add_dead(emphasis_plan *plan, uint64_t state, int32_t floor) {
  if (2 * (plan->dead_count + 1) > plan->dead_slots && plan->dead_slots < plan->dead_limit) {
    int32_t old_slots = plan->dead_slots;
    std::swap(plan->dead, plan->spare);
    std::swap(plan->dead_floors, plan->spare_floors);
    clear_dead(plan, 2 * old_slots);
    for (int32_t i = 0; i < old_slots; i++) {
      if (plan->spare.items[i] != 0) insert_dead(plan, plan->spare.items[i], plan->spare_floors.items[i]);
    }
    plan->budget -= old_slots;
  }
  if (2 * (plan->dead_count + 1) > plan->dead_slots) {
    uint64_t slot = state & static_cast<uint64_t>(plan->dead_slots - 1);
    plan->dead.items[slot] = state;
    plan->dead_floors.items[slot] = floor;
  } else {
    insert_dead(plan, state, floor);
  }
}

// Whether what boundary b sees of the inline before it depends on how the
// boundary before wrote that inline's left edge: a one-character text (a
// reference covers both its ends), a text that is only a run of "*" or
// "_" (joined or bridged on either side), or one whose leading run or
// first character stands next to its last character or its trailing run.
bool shares_inline_with_previous(const emphasis_plan *plan, int32_t b) {
  const boundary &bd = plan->boundaries.items[b];
  if (b == 0 || bd.before < 0) return false;
  const atom &a = plan->atoms.items[bd.before];
  return a.text >= 0 && (a.single || a.head_is_whole || a.tail_is_whole || a.head_before_last ||
                         a.head_meets_tail || a.tail_after_first);
}

// The boundaries where the nodes that close at boundary at were opened (an
// empty node opens and closes at one).
void add_closed_nodes(const emphasis_plan *plan, conflict_set *set, int32_t at) {
  const boundary &bd = plan->boundaries.items[at];
  for (int32_t e = bd.first_event; e < bd.first_event + bd.event_count; e++) {
    const event &ev = plan->events.items[e];
    int32_t opened = plan->delimited.items[ev.delimited].open_boundary;
    if (ev.close && opened < at) conflict_add(set, opened);
  }
}

// Adds the earlier choices that what boundary at writes depends on besides
// its own: the bytes of the nodes it closes and, where it shares an
// inline with the boundary before, that boundary's choices and the bytes
// of the nodes it closes (a bridged text joins their runs), and the choice
// of the one before that where the first of those runs starts.
void add_inputs(const emphasis_plan *plan, conflict_set *set, int32_t at) {
  add_closed_nodes(plan, set, at);
  if (!shares_inline_with_previous(plan, at)) return;
  conflict_add(set, at - 1);
  add_closed_nodes(plan, set, at - 1);
  if (shares_inline_with_previous(plan, at - 1)) conflict_add(set, at - 2);
}

// The inputs of every boundary of the scope.
void find_inputs(emphasis_plan *plan) {
  int32_t count = plan->boundaries.count;
  reserve_array(plan->allocator, &plan->inputs.items, &plan->inputs.capacity, count);
  for (int32_t b = 0; b < count; b++) {
    conflict_clear(&plan->inputs.items[b]);
    add_inputs(plan, &plan->inputs.items[b], b);
  }
}

// Adds boundary at, unless it is b itself (or later), with its inputs.
void add_boundary(const emphasis_plan *plan, conflict_set *set, int32_t b, int32_t at) {
  if (at < 0 || at >= b) return;
  conflict_add(set, at);
  conflict_union(set, &plan->inputs.items[at]);
}

// Adds to boundary b's conflicts what the failed replay of a candidate
// depended on.
void add_replay_conflicts(emphasis_plan *plan, int32_t b) {
  conflict_set *set = &plan->conflicts.items[b];
  if (set->floor >= b) return;  // holds every boundary before already
  if (plan->blamed < 0) {
    conflict_add_below(set, b);
    return;
  }
  add_boundary(plan, set, b, plan->blamed);
  add_boundary(plan, set, b, plan->blamed_also);
  if (plan->blamed_literal) set->derived = true;
}

// Depth-first search over the candidates of the scope's boundaries, with
// an explicit stack of choices. A candidate that leads to a dead state
// fails at once, so the search visits each state at most once: a choice
// made early that only a much later boundary rejects costs the states in
// between, not every combination of the choices in between. Where every
// candidate at a boundary fails, the state before it is dead, and the
// search backs up to the latest boundary whose choices those failures
// depend on (conflict-directed backjumping): trying the choices of the
// boundaries in between again would fail the same way, and their states
// are dead too. A dead state keeps the end of the boundaries its death
// depends on, for the boundary that meets it again from another path;
// where it depends on openers that states do not name (bytes left over
// as text), that is every boundary before it.
bool search_within_budget(emphasis_plan *plan, const scope_record &scope) {
  int32_t count = plan->boundaries.count;
  orvel_mem_allocator *allocator = plan->allocator;
  reserve_array(allocator, &plan->choices.items, &plan->choices.capacity, count);
  reserve_array(allocator, &plan->candidates.items, &plan->candidates.capacity, count);
  reserve_array(allocator, &plan->path_edges.items, &plan->path_edges.capacity, count * max_edge_options);
  reserve_array(allocator, &plan->undo_marks.items, &plan->undo_marks.capacity, count);
  reserve_array(allocator, &plan->stack_marks.items, &plan->stack_marks.capacity, count);
  reserve_array(allocator, &plan->states.items, &plan->states.capacity, count);
  reserve_array(allocator, &plan->conflicts.items, &plan->conflicts.capacity, count);
  plan->stack.count = 0;
  plan->undo.count = 0;
  plan->first_changed = 0;
  int32_t b = 0;
  enter_boundary(plan, 0);
  plan->states.items[0] = state_before(plan, 0);
  while (b < count) {
    if (plan->budget < 0) return false;
    conflict_set *conflicts = &plan->conflicts.items[b];
    if (plan->choices.items[b] >= plan->candidates.items[b]) {
      int32_t latest = conflict_latest(conflicts);
      for (int32_t j = latest + 1; j <= b; j++) add_dead(plan, plan->states.items[j], conflicts->derived ? j : latest + 1);
      if (latest < 0) return false;
      conflict_merge(&plan->conflicts.items[latest], conflicts);
      b = latest;
      undo_to(plan, b);
      plan->choices.items[b]++;
      continue;
    }
    plan->budget--;
    plan->undo_marks.items[b] = plan->undo.count;
    plan->stack_marks.items[b] = plan->stack.count;
    int32_t patterns = pattern_options(plan, plan->boundaries.items[b]);
    int32_t choice = plan->choices.items[b];
    int32_t edge = choice / patterns;
    int32_t pattern = choice % patterns;
    if (plan->edges_first) {
      int32_t edge_count = plan->candidates.items[b] / patterns;
      edge = choice % edge_count;
      pattern = choice / edge_count;
    }
    choose(plan, scope, b, plan->path_edges.items[static_cast<size_t>(b) * max_edge_options + edge], pattern);
    plan->blamed_also = -1;
    plan->blamed_literal = false;
    bool written = replay_boundary(plan, scope, b);
    if (!written) add_replay_conflicts(plan, b);
    if (written && b + 1 < count) {
      uint64_t state = state_before(plan, b + 1);
      int32_t floor = dead_floor(plan, state);
      written = floor < 0;
      if (!written) conflict_add_below(conflicts, std::min(floor, b));
      plan->states.items[b + 1] = state;
    }
    if (written) {
      if (++b < count) enter_boundary(plan, b);
    } else {
      undo_to(plan, b);
      plan->choices.items[b]++;
    }
  }
  return true;
}

// The searches of a scope, in order: the search order, the steps it may
// take per run event, and whether it changes edges before bytes. The first
// order's preferred bytes fit most trees, which it settles in a few steps.
// Crowded emphasis may take it millions, where another order may take
// hundreds: each gets a short look first, then the source's and the first
// look further. The source's order tries first, at each boundary, the
// literal runs and references the parser recorded beside it, which with
// the source's bytes pair as they did in the source: it settles a parsed
// paragraph in about as many steps as it has boundaries (of the crowded
// paragraphs kept from fuzzing, at most 136 steps more; one of 62 events
// that needed 10 million before, 51), so its first two looks change edges
// first. The figures that follow are from before it knew those choices,
// when the source's bytes alone were mostly right where their neighbours
// were not. (Of the crowded paragraphs kept from fuzzing, the first order
// needed up to 34 million steps, the source's, changing edges first, at
// most 472,635 (one of 86 events; the others at most 156); one of 62
// events that needed 2.55 million of the source's longest look settled in
// 49,217 once that order chose between bridged and joined literal runs by
// the source's bytes. One of 90 events, generated, needs 1.18 million of
// the first order and 4 million of the source's: the first order's second
// look comes before the source's longest. Without a source, where that
// order prefers "*", the searches together settled all but two within 5.5
// million. One of 244 events that the first order left, the third settled
// in 29,000.) Each search draws on the document's reserve, which grows
// with the runs of each scope, and takes at most three quarters of what is
// left, so that one paragraph leaves steps to the ones after. However the
// reserve is shared, a document takes no more steps.
struct search_stage {
  int32_t round;
  int64_t per_event;
  bool edges_first;
};
const search_stage search_stages[] = {
    {0, 1024, false},         {source_round, 1024, true},       {1, 1024, false},
    {2, 1024, false},         {source_round, 32768, true},      {source_round, 32768, false},
    {0, 32768, false},        {source_round, 1 << 20, false},   {0, 1 << 20, false},
};
const int64_t reserve_at_start = int64_t{8} << 20;
const int64_t reserve_per_event = 64;

bool search(emphasis_plan *plan, const scope_record &scope, const search_stage &stage) {
  plan->search_round = stage.round;
  plan->edges_first = stage.edges_first;
  int64_t budget = std::min(2048 + stage.per_event * static_cast<int64_t>(plan->events.count), plan->reserve / 4 * 3);
  plan->budget = budget;
  bool found = search_within_budget(plan, scope);
  plan->reserve -= budget - std::max<int64_t>(plan->budget, 0);
  return found;
}

// Where the search finds nothing: the preferred bytes, with the spaces
// inside runs written as references, as they must be.
void choose_unchecked(emphasis_plan *plan, const scope_record &scope) {
  for (int32_t b = 0; b < plan->boundaries.count; b++) {
    const boundary &bd = plan->boundaries.items[b];
    int32_t options[max_edge_options];
    int32_t count = edge_options(plan, b, options);
    bool opens = bd.open_count > 0;
    bool closes = bd.event_count > bd.open_count;
    bool next = opens && bd.after >= 0 && plan->atoms.items[bd.after].left == CLASS_SPACE;
    bool previous = closes && bd.before >= 0 && plan->atoms.items[bd.before].right == CLASS_SPACE;
    int32_t wanted = (previous ? EDGE_KINDS : 0) + (next ? 1 : 0);
    int32_t option = 0;
    for (int32_t i = 0; i < count; i++) {
      if (options[i] == wanted) option = i;
    }
    choose(plan, scope, b, options[option], 0);
  }
}

void reset(emphasis_plan *plan) {
  plan->delimited.count = 0;
  plan->texts.count = 0;
  rewind_emphasis_plan(plan);
  plan->text_slots.count = 0;
  plan->atoms.count = 0;
  plan->items.count = 0;
  plan->scopes.count = 0;
  plan->scope_stack.count = 0;
  plan->open_delimited.count = 0;
}

}  // namespace

bool hard_break_as_spaces(const orvel_node *node) {
  if (follows_closing_run(node)) return true;
  const orvel_node *previous = written_before(node);
  if (!previous || previous->type != ORVEL_NODE_TEXT) return false;
  // A text of only "*" or "_" may join the closing run before it.
  const unsigned char *bytes = previous->literal;
  if (bytes[0] != '*' && bytes[0] != '_') return false;
  for (int32_t i = 1; i < previous->literal_length; i++) {
    if (bytes[i] != bytes[0]) return false;
  }
  return true;
}

bool is_space_before_line_end(const orvel_node *text, int32_t last) {
  if (!is_line_space(last)) return false;
  const orvel_node *next = text->next;
  // A hard break after a space is written as a backslash, which keeps the
  // space; only a soft break ends the line right after it.
  if (next) return next->type == ORVEL_NODE_SOFTBREAK;
  return text->parent && node_is_block(text->parent);
}

emphasis_plan *new_emphasis_plan(orvel_mem_allocator *allocator) {
  emphasis_plan *plan = static_cast<emphasis_plan *>(allocator->zeroed_alloc(1, sizeof(emphasis_plan)));
  if (!plan) return nullptr;
  plan->allocator = allocator;
  plan->reserve = reserve_at_start;
  return plan;
}

void free_emphasis_plan(emphasis_plan *plan) {
  if (!plan) return;
  orvel_mem_allocator *allocator = plan->allocator;
  release(allocator, &plan->delimited);
  release(allocator, &plan->texts);
  release(allocator, &plan->text_slots);
  release(allocator, &plan->atoms);
  release(allocator, &plan->items);
  release(allocator, &plan->sorted);
  release(allocator, &plan->scopes);
  release(allocator, &plan->scope_stack);
  release(allocator, &plan->open_delimited);
  release(allocator, &plan->events);
  release(allocator, &plan->boundaries);
  release(allocator, &plan->stack);
  release(allocator, &plan->undo);
  release(allocator, &plan->choices);
  release(allocator, &plan->candidates);
  release(allocator, &plan->path_edges);
  release(allocator, &plan->undo_marks);
  release(allocator, &plan->stack_marks);
  release(allocator, &plan->stack_hashes);
  release(allocator, &plan->stack_kinds);
  release(allocator, &plan->states);
  release(allocator, &plan->conflicts);
  release(allocator, &plan->inputs);
  release(allocator, &plan->dead);
  release(allocator, &plan->dead_floors);
  release(allocator, &plan->spare);
  release(allocator, &plan->spare_floors);
  allocator->release(plan);
}

void plan_emphasis(emphasis_plan *plan, const orvel_node *root, const emphasis_context &context) {
  reset(plan);
  plan->context = context;
  walk(plan, root);
  if (plan->delimited.count == 0) return;
  sort_by_scope(plan);
  for (int32_t s = 0; s < plan->scopes.count; s++) {
    const scope_record scope = plan->scopes.items[s];
    collect_boundaries(plan, scope);
    if (plan->boundaries.count == 0) continue;
    plan->reserve += reserve_per_event * plan->events.count;
    // The search orders try the same candidates, so a state dead in one is
    // dead in the next; except past max_exhaustive_openers, where the
    // patterns tried depend on the preferred bytes. The table of dead
    // states starts small and may grow linearly in the runs.
    plan->dead_limit = 1 << 16;
    while (plan->dead_limit < 4 * plan->events.count && plan->dead_limit < (1 << 22)) plan->dead_limit *= 2;
    bool same_candidates = true;
    for (int32_t b = 0; b < plan->boundaries.count; b++) {
      if (plan->boundaries.items[b].open_count > max_exhaustive_openers) same_candidates = false;
    }
    find_inputs(plan);
    bool found = false;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(search_stages)) && !found; i++) {
      if (i == 0 || !same_candidates) clear_dead(plan, 64);
      found = search(plan, scope, search_stages[i]);
    }
    if (!found) {
      plan->search_round = 0;
      choose_unchecked(plan, scope);
    }
  }
  for (int32_t i = 0; i < plan->atoms.count; i++) {
    const atom &a = plan->atoms.items[i];
    if (a.text < 0 || (a.left_edge == EDGE_PLAIN && a.right_edge == EDGE_PLAIN)) continue;
    uint32_t references = 0;
    if (is_joined(a.left_edge) || a.left_edge == EDGE_BRIDGED) references |= JOINED_FIRST;
    if (is_joined(a.right_edge)) references |= JOINED_LAST;
    if (is_joined_part(a.left_edge)) references |= static_cast<uint32_t>(joined_count(plan, a, a.left_edge, true)) << 4;
    if (is_joined_part(a.right_edge)) {
      references |= static_cast<uint32_t>(joined_count(plan, a, a.right_edge, false)) << 18;
    }
    if (is_reference(a.left_edge) || (a.single && is_reference(a.right_edge)) ||
        a.left_edge == EDGE_JOINED_REFERENCED) {
      references |= REFERENCE_FIRST;
    }
    if ((!a.single && is_reference(a.right_edge)) || a.right_edge == EDGE_JOINED_REFERENCED) {
      references |= REFERENCE_LAST;
    }
    append(plan->allocator, &plan->texts, text_result{plan->text_slots.items[a.text], references});
  }
}

void rewind_emphasis_plan(emphasis_plan *plan) {
  plan->delimited_cursor = 0;
  plan->text_cursor = 0;
}

char planned_delimiter(emphasis_plan *plan, const orvel_node *node) {
  if (plan->delimited_cursor < plan->delimited.count && plan->delimited.items[plan->delimited_cursor].node == node) {
    return plan->delimited.items[plan->delimited_cursor++].byte;
  }
  return '*';
}

bool planned_break_as_spaces(emphasis_plan *plan, const orvel_node *node) {
  return hard_break_as_spaces(node) && !(follows_closing_run(node) && (planned_references(plan, node) & REFERENCE_FIRST));
}

uint32_t planned_references(emphasis_plan *plan, const orvel_node *text) {
  if (plan->text_cursor < plan->texts.count && plan->texts.items[plan->text_cursor].node == text) {
    return plan->texts.items[plan->text_cursor++].references;
  }
  return 0;
}

}  // namespace orvel
