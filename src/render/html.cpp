// SPDX-License-Identifier: MIT
// The HTML writer: walks a tree and appends HTML to one buffer, following
// the HTML conventions of CommonMark. Driven by the walker, so nesting depth
// costs heap (nothing here), never stack.
#include <stdio.h>
#include <string.h>

#include "core/ascii.h"
#include "core/strbuf.h"
#include "escape/escape.h"
#include "orvel.h"
#include "recognizers/recognizers.h"
#include "tree/iter.h"
#include "tree/node.h"
#include "render/html.h"
#include "render/html_extensions.h"

namespace orvel {

namespace {

// Appends a string literal. Inline, with the length known at compile time,
// since most of the markup the writer emits is these short fixed strings.
template <size_t N>
inline void put(orvel_strbuf *out, const char (&literal)[N]) {
  // N includes the literal's terminating zero: for "<p" N is 3 and two bytes are copied.
  constexpr int32_t n = static_cast<int32_t>(N - 1);
  if (!strbuf_has_room(out, n)) orvel_strbuf_grow(out, out->length + n);
  memcpy(out->bytes + out->length, literal, n);
  out->length += n;
  // The copy leaves out the literal's own zero, so the buffer's terminator is written separately.
  out->bytes[out->length] = 0;
}

inline void put_cstr(orvel_strbuf *out, const unsigned char *s) {
  if (s) orvel_strbuf_put(out, s, static_cast<int32_t>(strlen(reinterpret_cast<const char *>(s))));
}

// Goes by the stored length, unlike escape_cstr, which measures up to the first zero byte.
inline void escape_literal(orvel_strbuf *out, const orvel_node *node) {
  if (node->literal) escape_html_text(out, node->literal, node->literal_length, 0);
}

inline void escape_cstr(orvel_strbuf *out, const unsigned char *s) {
  if (s) escape_html_text(out, s, static_cast<int32_t>(strlen(reinterpret_cast<const char *>(s))), 0);
}

inline void copy_literal(orvel_strbuf *out, const orvel_node *node) {
  if (node->literal) orvel_strbuf_put(out, node->literal, node->literal_length);
}

// Appends a line feed unless the output is empty or already ends a line.
void start_fresh_line(orvel_strbuf *out) {
  if (out->length > 0 && out->bytes[out->length - 1] != '\n') orvel_strbuf_append_byte(out, '\n');
}

void write_sourcepos_attribute(orvel_strbuf *out, const orvel_node *node, int options) {
  if (!(options & ORVEL_OPT_SOURCE_POS)) return;
  // Large enough for the extremes: 21 fixed characters and four 32-bit numbers of at most 11
  // characters make 65, plus the terminating zero.
  char scratch[100];
  int n = snprintf(scratch, sizeof scratch, " data-sourcepos=\"%d:%d-%d:%d\"", node->start_line, node->start_column,
                   node->end_line, node->end_column);
  orvel_strbuf_append_chars(out, scratch, n);
}

// Writes only the attribute's value; the caller writes the quotes. A missing URL, or one matched
// as unsafe while raw HTML is off, leaves the attribute present but empty.
void write_url(html_writer *w, const orvel_node *node) {
  const unsigned char *url = node->as.link.url;
  if (!url) return;
  if (!(w->options & ORVEL_OPT_RAW_HTML) && match_unsafe_url(url)) return;
  escape_url_attribute(&w->out, url, static_cast<int32_t>(strlen(reinterpret_cast<const char *>(url))));
}

void write_code_block(html_writer *w, const orvel_node *node) {
  orvel_strbuf *out = &w->out;
  start_fresh_line(out);
  put(out, "<pre");
  write_sourcepos_attribute(out, node, w->options);
  const unsigned char *info = node->as.code_block.fence_info;
  if (info && info[0]) {
    // Only the first word of the info string names the language: "c++ numbered" stops at word 3
    // and gives class "language-c++".
    int32_t word = 0;
    while (info[word] && !ascii_is_space(static_cast<char>(info[word]))) word++;
    put(out, "><code class=\"language-");
    escape_html_text(out, info, word, 0);
    put(out, "\">");
  } else {
    put(out, "><code>");
  }
  escape_literal(out, node);
  put(out, "</code></pre>\n");
}

// The raw HTML option is tested first, so without it the tag filter option has no effect and the
// placeholder is written. A null literal falls through to the plain copy, which writes nothing for
// it.
void write_raw_html(orvel_strbuf *out, const orvel_node *node, int options) {
  if (!(options & ORVEL_OPT_RAW_HTML)) {
    put(out, "<!-- raw HTML omitted -->");
  } else if ((options & ORVEL_OPT_TAGFILTER) && node->literal != nullptr) {
    copy_tag_filtered(out, node->literal, node->literal_length);
  } else {
    copy_literal(out, node);
  }
}

// Tightness is stored on the list, two levels up: paragraph, item, list. A paragraph in a block
// quote inside a tight item has the item as its grandparent, so it is not tight and keeps its
// tags.
bool paragraph_is_tight(const orvel_node *node) {
  const orvel_node *parent = node->parent;
  const orvel_node *list = parent ? parent->parent : nullptr;
  return list && list->type == ORVEL_NODE_LIST && list->as.list.list_tight;
}

// Inside an image's alt attribute only text survives, escaped; breaks
// become spaces and markup disappears.
void write_alt_text(html_writer *w, const orvel_node *node, orvel_event_type event) {
  if (event != ORVEL_ITER_ENTER) return;
  switch (node->type) {
    case ORVEL_NODE_TEXT:
    case ORVEL_NODE_CODE:
    case ORVEL_NODE_HTML_INLINE:
      escape_literal(&w->out, node);
      break;
    case ORVEL_NODE_SOFTBREAK:
    case ORVEL_NODE_LINEBREAK:
      orvel_strbuf_append_byte(&w->out, ' ');
      break;
    // Containers such as emphasis and links write nothing themselves, but the walk still visits
    // their children, so an image described as "a *b*" gets the alt text "a b".
    default:
      break;
  }
}

// Kept inline in the subtree walk, its hot caller, though the paragraph
// events of streamed output call it too.
[[gnu::always_inline]] inline void write_node(html_writer *w, orvel_node *node, orvel_event_type event) {
  orvel_strbuf *out = &w->out;
  const bool entering = event == ORVEL_ITER_ENTER;
  const int options = w->options;

  switch (node->type) {
    case ORVEL_NODE_TEXT:
      escape_literal(out, node);
      break;

    case ORVEL_NODE_SOFTBREAK:
      // Hard breaks win when both options are set.
      if (options & ORVEL_OPT_HARD_BREAKS)
        put(out, "<br />\n");
      else if (options & ORVEL_OPT_NO_BREAKS)
        orvel_strbuf_append_byte(out, ' ');
      else
        orvel_strbuf_append_byte(out, '\n');
      break;

    case ORVEL_NODE_LINEBREAK:
      put(out, "<br />\n");
      break;

    case ORVEL_NODE_CODE:
      put(out, "<code>");
      escape_literal(out, node);
      put(out, "</code>");
      break;

    case ORVEL_NODE_HTML_INLINE:
      write_raw_html(out, node, options);
      break;

    case ORVEL_NODE_EMPH:
      if (entering)
        put(out, "<em>");
      else
        put(out, "</em>");
      break;

    case ORVEL_NODE_STRONG:
      if (entering)
        put(out, "<strong>");
      else
        put(out, "</strong>");
      break;

    case ORVEL_NODE_LINK:
      if (entering) {
        put(out, "<a href=\"");
        write_url(w, node);
        // The title's opening text also closes the href quote, and the closing text after it ends
        // whichever attribute is still open. URL "/u" with title "t" gives <a href="/u"
        // title="t">.
        if (node->as.link.title) {
          put(out, "\" title=\"");
          escape_cstr(out, node->as.link.title);
        }
        put(out, "\">");
      } else {
        put(out, "</a>");
      }
      break;

    case ORVEL_NODE_IMAGE:
      if (entering) {
        put(out, "<img src=\"");
        write_url(w, node);
        put(out, "\" alt=\"");
        // From here until the image's exit, write_html_subtree sends the nodes below it to
        // write_alt_text. The alt quote stays open meanwhile, so markup written in between would
        // end up inside the attribute.
        w->alt_text_image = node;
      } else {
        // The title has to wait for the exit event, because the alt text comes from the children
        // and is written first.
        if (node->as.link.title) {
          put(out, "\" title=\"");
          escape_cstr(out, node->as.link.title);
        }
        put(out, "\" />");
      }
      break;

    case ORVEL_NODE_CUSTOM_INLINE:
      // Custom strings go out as they are, without escaping.
      put_cstr(out, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      break;

    case ORVEL_NODE_PARAGRAPH:
      // A tight paragraph has no tags, so its text stands directly in the list item; only a task
      // item's checkbox is still written. The exit event writes nothing.
      if (paragraph_is_tight(node)) {
        if (entering && starts_task_item(node)) write_task_checkbox_html(out, node);
        break;
      }
      if (entering) {
        start_fresh_line(out);
        put(out, "<p");
        write_sourcepos_attribute(out, node, options);
        orvel_strbuf_append_byte(out, '>');
        if (starts_task_item(node)) write_task_checkbox_html(out, node);
      } else {
        // The links back to the references go inside the definition's closing paragraph, so they
        // must precede the end tag.
        if (ends_footnote_definition(node)) write_footnote_backrefs_html(out, &w->footnotes, w->root, node->parent);
        put(out, "</p>\n");
      }
      break;

    case ORVEL_NODE_HEADING: {
      int32_t level = node->as.heading.heading_level;
      if (entering) {
        start_fresh_line(out);
        put(out, "<h");
        // Makes a single digit, '0' + 2 being '2', so it relies on the level staying below 10.
        orvel_strbuf_append_byte(out, '0' + level);
        write_sourcepos_attribute(out, node, options);
        orvel_strbuf_append_byte(out, '>');
      } else {
        put(out, "</h");
        orvel_strbuf_append_byte(out, '0' + level);
        put(out, ">\n");
      }
      break;
    }

    case ORVEL_NODE_ITEM:
      if (entering) {
        start_fresh_line(out);
        put(out, "<li");
        write_sourcepos_attribute(out, node, options);
        orvel_strbuf_append_byte(out, '>');
        // An item that begins with a paragraph leaves the checkbox to the paragraph case, which
        // places it inside the <p> if there is one. Items that are empty or begin with another
        // block get it here.
        if (node->task_state != ORVEL_TASK_NONE &&
            (node->first_child == nullptr || node->first_child->type != ORVEL_NODE_PARAGRAPH))
          write_task_checkbox_html(out, node);
      } else {
        put(out, "</li>\n");
      }
      break;

    case ORVEL_NODE_LIST: {
      const bool bullet = node->as.list.list_type == ORVEL_LIST_BULLET;
      if (entering) {
        start_fresh_line(out);
        if (bullet) {
          put(out, "<ul");
        } else if (node->as.list.list_start == 1) {
          put(out, "<ol");
        } else {
          char scratch[32];
          int n = snprintf(scratch, sizeof scratch, "<ol start=\"%d\"", node->as.list.list_start);
          orvel_strbuf_append_chars(out, scratch, n);
        }
        write_sourcepos_attribute(out, node, options);
        put(out, ">\n");
      } else if (bullet) {
        put(out, "</ul>\n");
      } else {
        put(out, "</ol>\n");
      }
      break;
    }

    case ORVEL_NODE_BLOCK_QUOTE:
      // Runs for both events, so the end tag also begins a line when the last child did not end
      // one.
      start_fresh_line(out);
      if (entering) {
        put(out, "<blockquote");
        write_sourcepos_attribute(out, node, options);
        put(out, ">\n");
      } else {
        put(out, "</blockquote>\n");
      }
      break;

    case ORVEL_NODE_CODE_BLOCK:
      write_code_block(w, node);
      break;

    case ORVEL_NODE_HTML_BLOCK:
      start_fresh_line(out);
      write_raw_html(out, node, options);
      // The literal may or may not end with a line feed; one is added only if it is missing, so
      // there is no blank line.
      start_fresh_line(out);
      break;

    case ORVEL_NODE_THEMATIC_BREAK:
      start_fresh_line(out);
      put(out, "<hr");
      write_sourcepos_attribute(out, node, options);
      put(out, " />\n");
      break;

    case ORVEL_NODE_CUSTOM_BLOCK:
      // Both strings get lines of their own. If a string is null, the second call finds the line
      // already fresh and adds nothing.
      start_fresh_line(out);
      put_cstr(out, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      start_fresh_line(out);
      break;

    case ORVEL_NODE_TABLE:
      write_table_html(out, node, entering, options);
      break;

    case ORVEL_NODE_TABLE_ROW:
      write_table_row_html(out, node, entering, options);
      break;

    case ORVEL_NODE_TABLE_CELL:
      write_table_cell_html(out, node, entering, options);
      break;

    case ORVEL_NODE_STRIKETHROUGH:
      if (entering)
        put(out, "<del>");
      else
        put(out, "</del>");
      break;

    case ORVEL_NODE_FOOTNOTE_REFERENCE:
      write_footnote_reference_html(out, &w->footnotes, w->root, node);
      break;

    case ORVEL_NODE_FOOTNOTE_DEFINITION:
      write_footnote_definition_html(out, &w->footnotes, w->root, node, entering, options);
      break;

    default:  // document, and types this writer does not know
      break;
  }
}

}  // namespace

// root is only remembered here, for footnote lookups. It has to be the whole document even when
// single blocks are written later, because numbers and reference counts come from the entire tree.
void setup_html_writer(html_writer *w, orvel_mem_allocator *allocator, orvel_node *root, int options,
                       int32_t reserve) {
  orvel_strbuf_setup(allocator, &w->out, reserve);
  w->full = {};
  w->options = options;
  w->alt_text_image = nullptr;
  w->root = root;
  footnote_index_setup(&w->footnotes, allocator);
}

void release_html_writer(html_writer *w) {
  footnote_index_release(&w->footnotes);
  orvel_strbuf_release(&w->out);
}

// Writes one event without its children and does not consult the alt text state, so it suits nodes
// outside images, such as the paragraph edges of streamed output.
void write_html_event(html_writer *w, orvel_node *node, orvel_event_type event) {
  write_node(w, node, event);
  check_output_hook(&w->full, &w->out);
}

// Walks the tree depth-first with the walker's order of events (a leaf
// type is entered and never exited; the walk stays inside root), following
// the links directly: the writer does not change the tree.
void write_html_subtree(html_writer *w, orvel_node *root) {
  orvel_node *node = root;
  orvel_event_type event = ORVEL_ITER_ENTER;
  for (;;) {
    // The image itself goes to the else branch both times: on entry the mark is cleared and then
    // set again by write_node, on exit it is cleared for good. Clearing must therefore come before
    // write_node. A nested image takes the first branch, writes no tag, and its text joins the
    // outer alt text.
    if (w->alt_text_image && w->alt_text_image != node) {
      write_alt_text(w, node, event);
    } else {
      w->alt_text_image = nullptr;
      write_node(w, node, event);
    }
    // The hook may remove bytes from the front of the output, so no position in the buffer may be
    // kept across this call. A document writer holds back the last byte, which start_fresh_line
    // needs.
    check_output_hook(&w->full, &w->out);
    if (event == ORVEL_ITER_ENTER && !node_type_is_leaf(node->type)) {
      if (node->first_child != nullptr) {
        node = node->first_child;
      } else {
        // An empty container is exited on the next round at the same node, so it still gets its
        // end tag.
        event = ORVEL_ITER_EXIT;
      }
      continue;
    }
    // Must precede the sibling step, or writing one block would run on into the blocks after it.
    // It also ends the walk at once for a root that is a leaf.
    if (node == root) break;
    if (node->next != nullptr) {
      node = node->next;
      event = ORVEL_ITER_ENTER;
    } else if (node->parent != nullptr) {
      // Climbing through the parent link takes the place of a stack; the parent's exit event comes
      // after its last child.
      node = node->parent;
      event = ORVEL_ITER_EXIT;
    } else {
      break;
    }
  }
}

}  // namespace orvel

using namespace orvel;

extern "C" char *orvel_render_html(orvel_node *root, int options) {
  if (root == nullptr) return nullptr;
  html_writer w;
  // No output hook is installed, so the whole document collects in one buffer.
  setup_html_writer(&w, node_allocator(root), root, options, 0);
  write_html_subtree(&w, root);
  // Taken before the writer is released, so that the string outlives it. The caller owns the
  // string and frees it with the tree's allocator, as write_whole_document does.
  char *html = reinterpret_cast<char *>(orvel_strbuf_take(&w.out));
  release_html_writer(&w);
  return html;
}

