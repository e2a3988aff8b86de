// SPDX-License-Identifier: MIT
// HTML for tables, task items and footnotes, and the tag filter.
#include "render/html_extensions.h"

#include <stdio.h>
#include <string.h>

#include "core/ascii.h"
#include "escape/escape.h"
#include "tree/node.h"

namespace orvel {

namespace {

void put_str(orvel_strbuf *out, const char *s) { orvel_strbuf_append_chars(out, s, static_cast<int32_t>(strlen(s))); }

// Ten digits, a sign and the closing zero need 12 bytes at most, so scratch holds any int32_t and
// snprintf's result is the true length to append.
void put_number(orvel_strbuf *out, int32_t n) {
  char scratch[16];
  int length = snprintf(scratch, sizeof scratch, "%d", n);
  orvel_strbuf_append_chars(out, scratch, length);
}

// Writes the attribute with its leading space, so callers place it straight after the tag name or
// another attribute. Four numbers of up to 11 characters plus 21 fixed ones make 65, which fits
// scratch.
void put_sourcepos(orvel_strbuf *out, const orvel_node *node, int options) {
  if (!(options & ORVEL_OPT_SOURCE_POS)) return;
  char scratch[100];
  int n = snprintf(scratch, sizeof scratch, " data-sourcepos=\"%d:%d-%d:%d\"", node->start_line, node->start_column,
                   node->end_line, node->end_column);
  orvel_strbuf_append_chars(out, scratch, n);
}

// Adds a newline only when the output has text that doesn't already end in one, so block tags
// start on their own line without blank lines, and empty output stays empty.
void fresh_line(orvel_strbuf *out) {
  if (out->length > 0 && out->bytes[out->length - 1] != '\n') orvel_strbuf_append_byte(out, '\n');
}

// The flag alone is not enough: a row counts as header only when it is also the table's first.
// Rows, cells and the table's end all ask this function, so their thead, th and tbody tags agree.
bool is_header_row(const orvel_node *row) {
  return row != nullptr && row->type == ORVEL_NODE_TABLE_ROW && row->as.table.is_header && row->previous == nullptr;
}

// Labels go into id and href attributes: every byte outside [A-Za-z0-9_-]
// is percent-encoded, so the value is safe in both and ids stay distinct.
void put_label_id(orvel_strbuf *out, const unsigned char *label) {
  static const char hex[] = "0123456789ABCDEF";
  for (const unsigned char *p = label; p != nullptr && *p != 0; p++) {
    unsigned char c = *p;
    if ((ascii_is_letter(c) || ascii_is_digit(c)) || c == '_' || c == '-') {
      orvel_strbuf_append_byte(out, c);
    } else {
      orvel_strbuf_append_byte(out, '%');
      orvel_strbuf_append_byte(out, hex[c >> 4]);
      orvel_strbuf_append_byte(out, hex[c & 15]);
    }
  }
}

const char *const filtered_tags[] = {"title",  "textarea", "style",   "xmp",      "iframe",
                                     "noembed", "noframes", "script", "plaintext"};

// Whether html[at] ("<") opens or closes one of the filtered tags.
bool is_filtered_tag(const unsigned char *html, int32_t length, int32_t at) {
  int32_t pos = at + 1;
  if (pos < length && html[pos] == '/') pos++;
  for (const char *tag : filtered_tags) {
    int32_t n = static_cast<int32_t>(strlen(tag));
    if (pos + n > length) continue;
    int32_t i = 0;
    while (i < n && (html[pos + i] | 0x20) == tag[i]) i++;
    if (i < n) continue;
    if (pos + n == length) return true;
    unsigned char after = html[pos + n];
    if (after == '>' || after == '/' || ascii_is_space(after)) return true;
  }
  return false;
}

}  // namespace

void write_table_html(orvel_strbuf *out, const orvel_node *table, bool entering, int options) {
  if (entering) {
    fresh_line(out);
    put_str(out, "<table");
    put_sourcepos(out, table, options);
    put_str(out, ">\n");
    return;
  }
  const orvel_node *first = table->first_child;
  // A table of nothing but its header row has no body.
  if (first != nullptr && !(is_header_row(first) && first->next == nullptr)) put_str(out, "</tbody>\n");
  put_str(out, "</table>\n");
}

void write_table_row_html(orvel_strbuf *out, const orvel_node *row, bool entering, int options) {
  bool header = is_header_row(row);
  if (entering) {
    if (header) {
      put_str(out, "<thead>\n");
    } else if (row->previous == nullptr || is_header_row(row->previous)) {
      put_str(out, "<tbody>\n");
    }
    put_str(out, "<tr");
    put_sourcepos(out, row, options);
    put_str(out, ">\n");
  } else {
    put_str(out, "</tr>\n");
    if (header) put_str(out, "</thead>\n");
  }
}

void write_table_cell_html(orvel_strbuf *out, const orvel_node *cell, bool entering, int options) {
  bool header = is_header_row(cell->parent);
  if (!entering) {
    put_str(out, header ? "</th>\n" : "</td>\n");
    return;
  }
  put_str(out, header ? "<th" : "<td");
  static const char *const aligns[] = {"", " align=\"left\"", " align=\"center\"", " align=\"right\""};
  // The value indexes aligns directly, so the strings must keep the order of the alignment
  // constants. A value above ORVEL_ALIGN_RIGHT writes no attribute.
  uint8_t align = cell->as.table.alignment;
  if (align <= ORVEL_ALIGN_RIGHT) put_str(out, aligns[align]);
  put_sourcepos(out, cell, options);
  orvel_strbuf_append_byte(out, '>');
}

void write_task_checkbox_html(orvel_strbuf *out, const orvel_node *node) {
  // A node that isn't an item must have a parent, which starts_task_item checks. An item with
  // neither task state writes nothing.
  const orvel_node *item = node->type == ORVEL_NODE_ITEM ? node : node->parent;
  if (item->task_state == ORVEL_TASK_CHECKED) {
    put_str(out, "<input type=\"checkbox\" checked=\"\" disabled=\"\" /> ");
  } else if (item->task_state == ORVEL_TASK_UNCHECKED) {
    put_str(out, "<input type=\"checkbox\" disabled=\"\" /> ");
  }
}

void write_footnote_reference_html(orvel_strbuf *out, footnote_index *index, orvel_node *root, const orvel_node *ref) {
  footnote_entry *entry = footnote_index_find(index, root, ref->as.footnote.label);
  if (entry == nullptr) {
    // No note to point at: the reference stays the text it was written as.
    put_str(out, "[^");
    const unsigned char *label = ref->as.footnote.label;
    if (label) escape_html_text(out, label, static_cast<int32_t>(strlen(reinterpret_cast<const char *>(label))), 0);
    orvel_strbuf_append_byte(out, ']');
    return;
  }
  // The count lives in the index and rises with each call, so every reference must be written
  // exactly once per index. The third reference to "a" gets the id "fnref-a-3", the first plain
  // "fnref-a".
  int32_t nth = ++entry->references_seen;
  // Both attributes use the definition's label, not the reference's own, so they match the ids and
  // links written from the definition.
  const unsigned char *label = entry->definition->as.footnote.label;
  put_str(out, "<sup class=\"footnote-ref\"><a href=\"#fn-");
  put_label_id(out, label);
  put_str(out, "\" id=\"fnref-");
  put_label_id(out, label);
  if (nth > 1) {
    orvel_strbuf_append_byte(out, '-');
    put_number(out, nth);
  }
  put_str(out, "\" data-footnote-ref>");
  put_number(out, entry->number);
  put_str(out, "</a></sup>");
}

void write_footnote_backrefs_html(orvel_strbuf *out, footnote_index *index, orvel_node *root,
                                  const orvel_node *definition) {
  footnote_entry *entry = footnote_index_find(index, root, definition->as.footnote.label);
  // When several definitions share a label, only the one the index holds gets back links.
  if (entry == nullptr || entry->definition != definition) return;
  const unsigned char *label = definition->as.footnote.label;
  // Suffixes must follow the same rule as in write_footnote_reference_html, or the links miss
  // their targets. For note 2, the third link is labelled "Back to reference 2-3".
  for (int32_t nth = 1; nth <= entry->reference_count; nth++) {
    put_str(out, nth == 1 ? " <a href=\"#fnref-" : " <a href=\"#fnref-");
    put_label_id(out, label);
    if (nth > 1) {
      orvel_strbuf_append_byte(out, '-');
      put_number(out, nth);
    }
    put_str(out, "\" class=\"footnote-backref\" data-footnote-backref aria-label=\"Back to reference ");
    put_number(out, entry->number);
    if (nth > 1) {
      orvel_strbuf_append_byte(out, '-');
      put_number(out, nth);
      put_str(out, "\">\xE2\x86\xA9<sup class=\"footnote-ref\">");
      put_number(out, nth);
      put_str(out, "</sup></a>");
    } else {
      put_str(out, "\">\xE2\x86\xA9</a>");
    }
  }
}

void write_footnote_definition_html(orvel_strbuf *out, footnote_index *index, orvel_node *root,
                                    const orvel_node *definition, bool entering, int options) {
  const orvel_node *previous = definition->previous;
  const orvel_node *next = definition->next;
  if (entering) {
    fresh_line(out);
    // Neighbouring definitions share one section and list: the first of a run opens them, and the
    // last closes them on leaving.
    if (previous == nullptr || previous->type != ORVEL_NODE_FOOTNOTE_DEFINITION) {
      put_str(out, "<section class=\"footnotes\" data-footnotes>\n<ol>\n");
    }
    put_str(out, "<li id=\"fn-");
    put_label_id(out, definition->as.footnote.label);
    orvel_strbuf_append_byte(out, '"');
    put_sourcepos(out, definition, options);
    put_str(out, ">\n");
    return;
  }
  const orvel_node *last = definition->last_child;
  // When a paragraph comes last, the back links belong inside it and are left to the paragraph's
  // end, which ends_footnote_definition recognises. Writing them here too would duplicate them.
  if (last == nullptr || last->type != ORVEL_NODE_PARAGRAPH) {
    // No paragraph to end with: the back links stand on a line of their own.
    int32_t before = out->length;
    write_footnote_backrefs_html(out, index, root, definition);
    // Each back link starts with a space, unwanted at the start of a line, so the text moves one
    // byte left. The count includes the byte just past the text, so a terminator there moves too.
    // Nothing is written for a definition the index doesn't hold, hence the length test.
    if (out->length > before) {
      memmove(out->bytes + before, out->bytes + before + 1, static_cast<size_t>(out->length - before));
      out->length--;
      orvel_strbuf_append_byte(out, '\n');
    }
  }
  fresh_line(out);
  put_str(out, "</li>\n");
  if (next == nullptr || next->type != ORVEL_NODE_FOOTNOTE_DEFINITION) put_str(out, "</ol>\n</section>\n");
}

void copy_tag_filtered(orvel_strbuf *out, const unsigned char *html, int32_t length) {
  // Everything before copied is already written. For "a<script>", the match at 1 appends "a" and
  // "&lt;" and sets copied to 2, and the final append adds "script>".
  int32_t copied = 0;
  for (int32_t i = 0; i < length; i++) {
    if (html[i] != '<' || !is_filtered_tag(html, length, i)) continue;
    orvel_strbuf_append(out, html + copied, i - copied);
    put_str(out, "&lt;");
    copied = i + 1;
  }
  orvel_strbuf_append(out, html + copied, length - copied);
}

}  // namespace orvel
