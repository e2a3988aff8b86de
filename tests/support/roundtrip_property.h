// SPDX-License-Identifier: MIT
// The CommonMark writer's round-trip property, shared by the tests and the
// fuzz target: for any input and width, the CommonMark written for the
// parsed tree parses back to a tree with the same HTML, and it never holds
// raw HTML, a link or an image that the tree did not have. The few trees
// that no CommonMark text expresses are named below with their reason.
// Crowded emphasis whose delimiters the writer's bounded search does not
// settle is not excepted: a break of the property there is a fault.
// Header-only, public API only.
#pragma once

#include <string.h>

#include <string>

#include "orvel.h"

namespace roundtrip {

inline std::string take(char *text) {
  if (text == nullptr) return "(null)";
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  return result;
}

inline bool is_line_break(orvel_node *node) {
  orvel_node_type type = orvel_node_get_type(node);
  return type == ORVEL_NODE_SOFTBREAK || type == ORVEL_NODE_LINEBREAK;
}

inline bool is_type(orvel_node *node, orvel_node_type type) {
  return node != nullptr && orvel_node_get_type(node) == type;
}

// An empty item cannot interrupt a paragraph, and a blank line before it
// would make a tight list loose: only a line that reads as nothing (an
// unused link reference definition) can stand in for its content. That
// line is paragraph text, though, so a paragraph or raw HTML right after
// the list would continue it.
inline bool empty_item_between_paragraphs(orvel_node *item) {
  orvel_node *list = orvel_node_parent(item);
  orvel_node *container = orvel_node_parent(list);
  if (orvel_node_first_child(item) || orvel_node_previous(item) || orvel_node_next(item) ||
      !is_type(orvel_node_previous(list), ORVEL_NODE_PARAGRAPH) || !is_type(container, ORVEL_NODE_ITEM) ||
      !orvel_node_get_list_tight(orvel_node_parent(container))) {
    return false;
  }
  // Top-level blocks are kept apart by blank lines.
  for (orvel_node *node = list; orvel_node_parent(node) && !is_type(orvel_node_parent(node), ORVEL_NODE_DOCUMENT);
       node = orvel_node_parent(node)) {
    orvel_node *after = orvel_node_next(node);
    if (after) return is_type(after, ORVEL_NODE_PARAGRAPH) || is_type(after, ORVEL_NODE_HTML_BLOCK);
  }
  return false;
}

// The named exception that this tree falls under, or nullptr: why no
// CommonMark text gives it back.
inline const char *named_exception(orvel_node *document) {
  const char *reason = nullptr;
  orvel_iter *iter = orvel_iter_new(document);
  orvel_event_type event;
  while (reason == nullptr && (event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    if (event != ORVEL_ITER_ENTER) continue;
    orvel_node *parent = orvel_node_parent(node);
    // An ATX heading is one line, a setext heading has level 1 or 2.
    const char *literal = orvel_node_get_literal(node);
    bool spans_lines = is_line_break(node) || (is_type(node, ORVEL_NODE_HTML_INLINE) && literal && strchr(literal, '\n'));
    while (spans_lines && parent && !is_type(parent, ORVEL_NODE_HEADING)) parent = orvel_node_parent(parent);
    if (spans_lines && parent && orvel_node_get_heading_level(parent) > 2) {
      reason = "a heading of level 3 to 6 spanning lines";
    } else if (orvel_node_get_type(node) == ORVEL_NODE_ITEM && empty_item_between_paragraphs(node)) {
      reason = "an empty item of a tight list between a paragraph and a paragraph or raw HTML";
    }
  }
  orvel_iter_free(iter);
  return reason;
}

// What parsing may not add: links, images, raw HTML nodes and their bytes.
struct markup_count {
  long links = 0;
  long images = 0;
  long raw_html = 0;
  long raw_html_bytes = 0;
};

inline markup_count count_markup(orvel_node *document) {
  markup_count count;
  orvel_iter *iter = orvel_iter_new(document);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    if (event != ORVEL_ITER_ENTER) continue;
    orvel_node *node = orvel_iter_get_node(iter);
    switch (orvel_node_get_type(node)) {
      case ORVEL_NODE_LINK:
        count.links++;
        break;
      case ORVEL_NODE_IMAGE:
        count.images++;
        break;
      case ORVEL_NODE_HTML_BLOCK:
      case ORVEL_NODE_HTML_INLINE: {
        const char *literal = orvel_node_get_literal(node);
        count.raw_html++;
        count.raw_html_bytes += literal ? static_cast<long>(strlen(literal)) : 0;
        break;
      }
      default:
        break;
    }
  }
  orvel_iter_free(iter);
  return count;
}

// The outcome of one check.
struct outcome {
  bool holds = true;
  // Set when the tree falls under a named exception (the HTML may then
  // differ, but nothing may be added).
  const char *exception = nullptr;
  std::string commonmark;
  std::string html;
  std::string html_again;
  std::string fault;
};

// Checks the property for markdown parsed with options and written at width
// (0: no wrapping). With a width, soft breaks are compared as the spaces
// that wrapping may turn them into.
inline outcome check(const std::string &markdown, int options, int width) {
  outcome result;
  int html_options = width > 0 ? options | ORVEL_OPT_NO_BREAKS : options;
  orvel_node *document = orvel_parse_document(markdown.data(), markdown.size(), options);
  result.exception = named_exception(document);
  result.html = take(orvel_render_html(document, html_options));
  result.commonmark = take(orvel_render_commonmark(document, options, width));
  markup_count before = count_markup(document);
  orvel_node_free(document);
  orvel_node *again = orvel_parse_document(result.commonmark.data(), result.commonmark.size(), options);
  result.html_again = take(orvel_render_html(again, html_options));
  markup_count after = count_markup(again);
  orvel_node_free(again);
  if (after.links > before.links || after.images > before.images || after.raw_html > before.raw_html ||
      after.raw_html_bytes > before.raw_html_bytes) {
    result.holds = false;
    result.fault = "the CommonMark output holds links, images or raw HTML that the tree did not have";
  } else if (result.html_again != result.html && result.exception == nullptr) {
    result.holds = false;
    result.fault = "the CommonMark output reads back as different HTML";
  }
  return result;
}

// A report of a failed check, for test messages and the fuzzer's log.
inline std::string describe(const std::string &markdown, int width, const outcome &result) {
  return result.fault + " (width " + std::to_string(width) + ")\n--- markdown\n" + markdown + "\n--- commonmark\n" +
         result.commonmark + "\n--- html\n" + result.html + "--- html again\n" + result.html_again;
}

}  // namespace roundtrip
