// SPDX-License-Identifier: MIT
// The XML writer: a faithful dump of the tree in the CommonMark XML
// vocabulary, one element per node. It walks the tree itself, without the
// text renderer.
#include <stdio.h>
#include <string.h>

#include "core/strbuf.h"
#include "render/text_renderer.h"
#include "render/xml.h"
#include "render/xml_escape.h"
#include "tree/iter.h"
#include "tree/node.h"

namespace orvel {

// Writes a node tree as indented XML into the writer's buffer. A whole tree goes through
// orvel_render_xml, which writes the prologue and then lets write_xml_subtree walk down from the
// root. Output in pieces calls append_element_start and append_element_end around a container,
// with write_xml_paragraph_child and write_xml_subtree for what lies between. Both ways share one
// xml_writer, whose indentation goes up by two at a start tag with child elements and down by two
// at its end tag, so starts and ends must pair up.
static const char xml_namespace[] = "http://commonmark.org/xml/1.0";
// Deeper elements are all indented as much as this.
static const int32_t max_indentation = 40;

// The count is read straight out of spaces, which therefore must hold at least max_indentation
// characters. Only the written indent is capped: a counter of 42 writes 40 spaces, yet stays 42 in
// the caller so that the end tags still line up.
static void append_indentation(orvel_strbuf *buffer, int32_t indentation) {
  static const char spaces[] = "                                        ";
  if (indentation > max_indentation) indentation = max_indentation;
  if (indentation > 0) orvel_strbuf_append_chars(buffer, spaces, indentation);
}

// snprintf returns the length the full text would have had, so n is cut to the 99 characters that
// fit in scratch before the terminator. Level 2 with the heading format gives 10 characters.
static void append_formatted_int(orvel_strbuf *buffer, const char *format, int value) {
  char scratch[100];
  int n = snprintf(scratch, sizeof scratch, format, value);
  if (n > 0) orvel_strbuf_append_chars(buffer, scratch, n < (int)sizeof scratch ? n : (int)sizeof scratch - 1);
}

static bool has_literal(uint16_t type) {
  return type == ORVEL_NODE_CODE_BLOCK || type == ORVEL_NODE_HTML_BLOCK || type == ORVEL_NODE_TEXT ||
         type == ORVEL_NODE_CODE || type == ORVEL_NODE_HTML_INLINE;
}

// Leaves are never walked into, so their elements never hold others.
static bool has_child_elements(const orvel_node *node) {
  // append_start_tag and append_end_tag both ask this, and the answer for a node must be the same
  // both times: otherwise an end tag goes missing or appears unopened, and the indentation stays
  // off for the rest of the output.
  return node->first_child != nullptr && !node_type_is_leaf(node->type);
}

static void append_list_attributes(orvel_strbuf *buffer, orvel_node *node) {
  orvel_list_type type = orvel_node_get_list_type(node);
  if (type == ORVEL_LIST_BULLET) {
    orvel_strbuf_append_cstr(buffer, " type=\"bullet\"");
  } else if (type == ORVEL_LIST_ORDERED) {
    orvel_strbuf_append_cstr(buffer, " type=\"ordered\"");
    append_formatted_int(buffer, " start=\"%d\"", orvel_node_get_list_start(node));
    orvel_delim_type delim = orvel_node_get_list_delim(node);
    // Any other delimiter leaves the attribute out, while tight is written for both list types.
    if (delim == ORVEL_DELIM_PAREN) {
      orvel_strbuf_append_cstr(buffer, " delim=\"paren\"");
    } else if (delim == ORVEL_DELIM_PERIOD) {
      orvel_strbuf_append_cstr(buffer, " delim=\"period\"");
    }
  }
  orvel_strbuf_append_cstr(buffer, orvel_node_get_list_tight(node) ? " tight=\"true\"" : " tight=\"false\"");
}

static void append_attributes(orvel_strbuf *buffer, orvel_node *node) {
  switch (node->type) {
    case ORVEL_NODE_DOCUMENT:
      orvel_strbuf_append_cstr(buffer, " xmlns=\"");
      orvel_strbuf_append_cstr(buffer, xml_namespace);
      orvel_strbuf_append_byte(buffer, '"');
      break;
    case ORVEL_NODE_LIST:
      append_list_attributes(buffer, node);
      break;
    case ORVEL_NODE_CODE_BLOCK:
      // An unset info string leaves the attribute out, as an unset link title does below;
      // on_enter, on_exit and destination are written even when unset, with an empty value.
      if (node->as.code_block.fence_info) append_xml_attribute(buffer, "info", node->as.code_block.fence_info);
      break;
    case ORVEL_NODE_CUSTOM_BLOCK:
    case ORVEL_NODE_CUSTOM_INLINE:
      append_xml_attribute(buffer, "on_enter", node->as.custom.on_enter);
      append_xml_attribute(buffer, "on_exit", node->as.custom.on_exit);
      break;
    case ORVEL_NODE_HEADING:
      append_formatted_int(buffer, " level=\"%d\"", node->as.heading.heading_level);
      break;
    case ORVEL_NODE_LINK:
    case ORVEL_NODE_IMAGE:
      append_xml_attribute(buffer, "destination", node->as.link.url);
      if (node->as.link.title) append_xml_attribute(buffer, "title", node->as.link.title);
      break;
    default:
      append_extension_attributes(buffer, node);
      break;
  }
}

// The indentation, "<name" and the source position, if asked for.
static void append_tag_head(orvel_strbuf *buffer, const char *name, int32_t indentation, int options,
                            const int32_t position[4]) {
  append_indentation(buffer, indentation);
  orvel_strbuf_append_byte(buffer, '<');
  orvel_strbuf_append_cstr(buffer, name);
  // A start line of 0 means that the node has no position, and nothing is written even with the
  // option on. The four numbers take at most 11 characters each, 60 with the fixed text, so n
  // always fits in scratch.
  if ((options & ORVEL_OPT_SOURCE_POS) && position[0] != 0) {
    char scratch[100];
    int n = snprintf(scratch, sizeof scratch, " sourcepos=\"%d:%d-%d:%d\"", position[0], position[1], position[2],
                     position[3]);
    orvel_strbuf_append_chars(buffer, scratch, n);
  }
}

// Literal-carrying nodes are leaves: the element closes right after the text.
static void append_literal_and_end(orvel_strbuf *buffer, const char *name, const unsigned char *literal,
                                   int32_t length) {
  // Whitespace counts inside this element, so the text follows the bracket directly and the line
  // feed comes only after the end tag. With length 0 the literal is not read and may be NULL.
  orvel_strbuf_append_cstr(buffer, " xml:space=\"preserve\">");
  escape_xml_text(buffer, literal, length);
  orvel_strbuf_append_chars(buffer, "</", 2);
  orvel_strbuf_append_cstr(buffer, name);
  orvel_strbuf_append_chars(buffer, ">\n", 2);
}

// The indentation is raised only for a node with child elements, after its own tag has used the
// old value. A document at 0 thus puts its blocks at 2 and their children at 4.
static void append_start_tag(orvel_strbuf *buffer, orvel_node *node, int32_t *indentation, int options) {
  const char *name = orvel_node_get_type_string(node);
  const int32_t position[4] = {node->start_line, node->start_column, node->end_line, node->end_column};
  append_tag_head(buffer, name, *indentation, options, position);
  append_attributes(buffer, node);

  if (has_literal(node->type)) {
    append_literal_and_end(buffer, name, node->literal, node->literal_length);
  } else if (has_child_elements(node)) {
    *indentation += 2;
    orvel_strbuf_append_chars(buffer, ">\n", 2);
  } else {
    orvel_strbuf_append_chars(buffer, " />\n", 4);
  }
}

void append_xml_prologue(orvel_strbuf *buffer) {
  orvel_strbuf_append_cstr(buffer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  orvel_strbuf_append_cstr(buffer, "<!DOCTYPE document SYSTEM \"CommonMark.dtd\">\n");
}

static void append_end_tag(orvel_strbuf *buffer, orvel_node *node, int32_t *indentation) {
  // Childless elements were written as empty elements on entry.
  if (!has_child_elements(node)) return;
  *indentation -= 2;
  append_indentation(buffer, *indentation);
  orvel_strbuf_append_chars(buffer, "</", 2);
  orvel_strbuf_append_cstr(buffer, orvel_node_get_type_string(node));
  orvel_strbuf_append_chars(buffer, ">\n", 2);
}

// text_run_position stays unset here; it is filled when a run opens and read only while
// text_run_open is set. The empty hook means that no output is handed on until the caller sets
// one.
void setup_xml_writer(xml_writer *w, orvel_mem_allocator *allocator, int options, int32_t reserve) {
  orvel_strbuf_setup(allocator, &w->out, reserve);
  w->indentation = 0;
  w->options = options;
  w->full = {};
  orvel_strbuf_setup(allocator, &w->text_run, 0);
  w->text_run_open = false;
}

void release_xml_writer(xml_writer *w) {
  orvel_strbuf_release(&w->out);
  orvel_strbuf_release(&w->text_run);
}

void append_element_start(xml_writer *w, orvel_node *node) {
  append_start_tag(&w->out, node, &w->indentation, w->options);
}

// Writes the gathered text as the one element its pieces make together.
static void close_text_run(xml_writer *w) {
  // With no run open this does nothing, so callers need not check before they write the next
  // element.
  if (!w->text_run_open) return;
  w->text_run_open = false;
  append_tag_head(&w->out, "text", w->indentation, w->options, w->text_run_position);
  append_literal_and_end(&w->out, "text", w->text_run.bytes, w->text_run.length);
  orvel_strbuf_reset(&w->text_run);
}

void append_element_end(xml_writer *w, orvel_node *node) {
  // Held text is a child of node, so it has to be written before the end tag and while the
  // indentation is still that of the children.
  close_text_run(w);
  append_end_tag(&w->out, node, &w->indentation);
  check_output_hook(&w->full, &w->out);
}

void write_xml_paragraph_child(xml_writer *w, orvel_node *child, orvel_node *stop) {
  // A text is held only if stop, the node right after it, is text too; once a run is open, further
  // texts join it whatever follows. For "a" followed by the stop "b", "a" opens the run, a later
  // call with "b" extends it, and the next other child or the paragraph's end writes one element
  // "ab".
  bool joins_next = stop != nullptr && child->next == stop && stop->type == ORVEL_NODE_TEXT;
  if (child->type != ORVEL_NODE_TEXT || !(w->text_run_open || joins_next)) {
    close_text_run(w);
    write_xml_subtree(w, child);
    return;
  }
  // Joined text starts where its first piece does and ends on that piece's
  // line, at the last piece's column, as merged text nodes do.
  if (!w->text_run_open) {
    w->text_run_open = true;
    w->text_run_position[0] = child->start_line;
    w->text_run_position[1] = child->start_column;
    w->text_run_position[2] = child->end_line;
  }
  // Each piece moves the end column, even one whose literal is NULL and adds no bytes.
  w->text_run_position[3] = child->end_column;
  if (child->literal != nullptr) orvel_strbuf_append(&w->text_run, child->literal, child->literal_length);
}

// Walks the tree depth-first with the walker's order of events (a leaf
// type is entered and never exited; the walk stays inside root).
void write_xml_subtree(xml_writer *w, orvel_node *root) {
  // The walk follows the tree's own links instead of recursing, so nesting depth costs no stack.
  // For a paragraph holding one text: the paragraph's start tag is written, the text is entered
  // and written whole, and as it has no next sibling the walk climbs back to the paragraph with an
  // exit event, writes its end tag and stops.
  orvel_node *node = root;
  orvel_event_type event = ORVEL_ITER_ENTER;
  for (;;) {
    if (event == ORVEL_ITER_ENTER) {
      append_start_tag(&w->out, node, &w->indentation, w->options);
      if (!node_type_is_leaf(node->type) && node->first_child != nullptr) {
        // Deep nesting writes start tags for a long way down: the output
        // may be handed on there too.
        check_output_hook(&w->full, &w->out);
        node = node->first_child;
        continue;
      }
      if (!node_type_is_leaf(node->type)) append_end_tag(&w->out, node, &w->indentation);
    } else {
      append_end_tag(&w->out, node, &w->indentation);
    }
    check_output_hook(&w->full, &w->out);
    // This test comes before the sibling and parent links are followed; without it the walk would
    // run on into root's siblings or above root.
    if (node == root) break;
    if (node->next != nullptr) {
      node = node->next;
      event = ORVEL_ITER_ENTER;
    } else {
      node = node->parent;
      event = ORVEL_ITER_EXIT;
    }
  }
}

}  // namespace orvel

using namespace orvel;

extern "C" char *orvel_render_xml(orvel_node *root, int options) {
  // A NULL root has no allocator to take, so it gives NULL instead of an empty document.
  if (root == nullptr) return nullptr;
  xml_writer w;
  setup_xml_writer(&w, node_allocator(root), options, 0);
  append_xml_prologue(&w.out);
  write_xml_subtree(&w, root);
  // The text is taken out of the writer before the release, so it outlives the writer and belongs
  // to the caller.
  char *xml = reinterpret_cast<char *>(orvel_strbuf_take(&w.out));
  release_xml_writer(&w);
  return xml;
}
