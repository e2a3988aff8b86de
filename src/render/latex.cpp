// SPDX-License-Identifier: MIT
// The LaTeX writer: standard environments and sectioning commands for
// blocks, font commands and hyperref links for inlines, on the wrapping
// text renderer.
#include <stdio.h>
#include <string.h>

#include "recognizers/recognizers.h"
#include "render/latex_writer.h"
#include "render/text_renderer.h"
#include "tree/node.h"

namespace orvel {

static const char *sectioning_command(int32_t level) {
  switch (level) {
    case 1: return "\\section";
    case 2: return "\\subsection";
    case 3: return "\\subsubsection";
    case 4: return "\\paragraph";
    case 5: return "\\subparagraph";
    default: return nullptr;
  }
}

// enumerate has counters for four levels only.
static const char *enumerate_counter(int32_t depth) {
  switch (depth) {
    case 1: return "i";
    case 2: return "ii";
    case 3: return "iii";
    case 4: return "iv";
    default: return nullptr;
  }
}

static bool is_ordered_list(const orvel_node *node) {
  return node->type == ORVEL_NODE_LIST && node->as.list.list_type == ORVEL_LIST_ORDERED;
}

static bool has_visible_text(const unsigned char *text) {
  if (!text) return false;
  for (; *text; text++) {
    if (*text != ' ' && *text != '\t') return true;
  }
  return false;
}

static void write_line_break(orvel_renderer *renderer, latex_writer_state *state) {
  // "\\" with no line begun yet has no line to end.
  write_raw_text(renderer, state->horizontal_mode ? "\\\\" : "\\mbox{}\\\\");
  request_newline(renderer);
  state->horizontal_mode = true;
}

// The run-in headings \paragraph and \subparagraph misbehave inside an item
// or a quote when they come first (LaTeX then reports a missing \item) or
// last (the heading is never set). Starting a paragraph before or after
// them avoids both. HTML blocks write nothing and do not count.
static bool is_run_in_heading_in_list(const orvel_node *heading) {
  int32_t level = heading->as.heading.heading_level;
  const orvel_node *parent = heading->parent;
  return (level == 4 || level == 5) && parent &&
         (parent->type == ORVEL_NODE_ITEM || parent->type == ORVEL_NODE_BLOCK_QUOTE);
}

static bool only_html_blocks(const orvel_node *node, bool forward) {
  for (; node; node = forward ? node->next : node->previous) {
    if (node->type != ORVEL_NODE_HTML_BLOCK) return false;
  }
  return true;
}

static void enter_list(orvel_renderer *renderer, latex_writer_state *state, const orvel_node *list) {
  bool ordered = is_ordered_list(list);
  write_raw_text(renderer, ordered ? "\\begin{enumerate}" : "\\begin{itemize}");
  request_newline(renderer);
  if (ordered) state->open_ordered_lists++;
  int32_t depth = state->outer_ordered_lists + state->open_ordered_lists;
  const char *counter = enumerate_counter(depth);
  int32_t start = list->as.list.list_start;
  if (start >= 2 && counter) {
    char number[20];
    snprintf(number, sizeof number, "%d", start - 1);
    write_raw_text(renderer, "\\setcounter{enum");
    write_raw_text(renderer, counter);
    write_raw_text(renderer, "}{");
    write_text(renderer, number, false, ESCAPE_BODY);
    write_raw_text(renderer, "}");
    request_newline(renderer);
  }
}

static void exit_list(orvel_renderer *renderer, latex_writer_state *state, const orvel_node *list) {
  bool ordered = is_ordered_list(list);
  write_raw_text(renderer, ordered ? "\\end{enumerate}" : "\\end{itemize}");
  request_blank_line(renderer);
  if (ordered) state->open_ordered_lists--;
}

// Writes the opening of a link; returns 0 when the link was written whole
// as \url and its children are to be skipped.
static int enter_link(orvel_renderer *renderer, latex_writer_state *state, orvel_node *link) {
  unsigned char *url = link->as.link.url;
  int32_t url_length = url ? static_cast<int32_t>(strlen(reinterpret_cast<const char *>(url))) : 0;
  if (url_length > 0 && url[0] == '#') {
    write_raw_text(renderer, "\\protect\\hyperlink{");
    write_text(renderer, url + 1, false, ESCAPE_URL);
    write_raw_text(renderer, "}{");
    return 1;
  }
  if (url_length == 0 || match_uri_scheme(url) == 0) {
    write_raw_text(renderer, "{");
    return 1;
  }
  const unsigned char *title = link->as.link.title;
  bool has_title = title && title[0];
  if (!has_title && !link->first_child) {
    write_raw_text(renderer, "{");
    return 1;
  }
  bool is_mailto = url_length >= 7 && strncmp(reinterpret_cast<const char *>(url), "mailto:", 7) == 0;
  int32_t skip = is_mailto ? 7 : 0;
  if (has_title || !children_spell_text(link, url + skip, static_cast<size_t>(url_length - skip))) {
    write_raw_text(renderer, "\\href{");
    write_text(renderer, url, false, ESCAPE_URL);
    write_raw_text(renderer, "}{");
    return 1;
  }
  if (!is_mailto) {
    write_raw_text(renderer, "\\url{");
    write_text(renderer, url, false, ESCAPE_URL);
    write_raw_text(renderer, "}");
    state->horizontal_mode = true;
    return 0;
  }
  write_raw_text(renderer, "\\href{");
  write_text(renderer, url, false, ESCAPE_URL);
  write_raw_text(renderer, "}\\nolinkurl{");
  return 1;
}

static void render_heading(orvel_renderer *renderer, latex_writer_state *state, const orvel_node *heading,
                           bool entering) {
  bool run_in_fix = is_run_in_heading_in_list(heading);
  if (entering) {
    const char *command = sectioning_command(heading->as.heading.heading_level);
    if (run_in_fix && only_html_blocks(heading->previous, false)) write_raw_text(renderer, "\\leavevmode");
    if (command) write_raw_text(renderer, command);
    write_raw_text(renderer, "{");
    // A sectioning command sets its title as a paragraph of its own.
    state->horizontal_mode = command != nullptr;
  } else {
    write_raw_text(renderer, "}");
    if (run_in_fix && only_html_blocks(heading->next, true)) write_raw_text(renderer, "\\leavevmode");
    request_blank_line(renderer);
    state->horizontal_mode = false;
  }
}

int latex_render_node(orvel_renderer *renderer, orvel_node *node, orvel_event_type event, int options) {
  latex_writer_state *state = static_cast<latex_writer_state *>(renderer->writer_state);
  bool entering = event == ORVEL_ITER_ENTER;
  bool allow_wrap = renderer->wrap_width > 0 && !(options & ORVEL_OPT_NO_BREAKS);

  // Every block starts and ends in vertical mode.
  if (node_is_block(node)) state->horizontal_mode = false;

  switch (node->type) {
    case ORVEL_NODE_BLOCK_QUOTE:
      if (entering) {
        write_raw_text(renderer, "\\begin{quote}");
        request_newline(renderer);
      } else {
        write_raw_text(renderer, "\\end{quote}");
        request_blank_line(renderer);
      }
      break;
    case ORVEL_NODE_LIST:
      if (entering) enter_list(renderer, state, node);
      else exit_list(renderer, state, node);
      break;
    case ORVEL_NODE_ITEM:
      if (entering) write_raw_text(renderer, "\\item ");
      else request_newline(renderer);
      break;
    case ORVEL_NODE_CODE_BLOCK:
      latex_write_code_block(renderer, node->literal, node->literal_length);
      break;
    case ORVEL_NODE_CUSTOM_BLOCK:
      request_newline(renderer);
      write_custom_text(renderer, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      request_newline(renderer);
      break;
    case ORVEL_NODE_PARAGRAPH:
      if (!entering) request_blank_line(renderer);
      break;
    case ORVEL_NODE_HEADING:
      render_heading(renderer, state, node, entering);
      break;
    case ORVEL_NODE_THEMATIC_BREAK:
      request_blank_line(renderer);
      write_raw_text(renderer, "\\begin{center}\\rule{0.5\\linewidth}{0.4pt}\\end{center}");
      request_blank_line(renderer);
      break;
    case ORVEL_NODE_TEXT:
      write_text(renderer, text_or_empty(node->literal), allow_wrap, ESCAPE_BODY);
      if (has_visible_text(node->literal)) state->horizontal_mode = true;
      break;
    case ORVEL_NODE_SOFTBREAK:
      if (options & ORVEL_OPT_HARD_BREAKS) {
        write_line_break(renderer, state);
      } else if (renderer->wrap_width == 0 && !(options & ORVEL_OPT_NO_BREAKS)) {
        request_newline(renderer);
      } else {
        write_text(renderer, " ", allow_wrap, ESCAPE_BODY);
      }
      break;
    case ORVEL_NODE_LINEBREAK:
      write_line_break(renderer, state);
      break;
    case ORVEL_NODE_CODE:
      write_raw_text(renderer, "\\texttt{");
      write_text(renderer, text_or_empty(node->literal), false, ESCAPE_BODY);
      write_raw_text(renderer, "}");
      state->horizontal_mode = true;
      break;
    case ORVEL_NODE_CUSTOM_INLINE:
      write_custom_text(renderer, entering ? node->as.custom.on_enter : node->as.custom.on_exit);
      break;
    case ORVEL_NODE_EMPH:
      write_raw_text(renderer, entering ? "\\emph{" : "}");
      state->horizontal_mode = true;
      break;
    case ORVEL_NODE_STRONG:
      write_raw_text(renderer, entering ? "\\textbf{" : "}");
      state->horizontal_mode = true;
      break;
    case ORVEL_NODE_LINK:
      if (entering) return enter_link(renderer, state, node);
      write_raw_text(renderer, "}");
      break;
    case ORVEL_NODE_IMAGE:
      write_raw_text(renderer, "\\protect\\includegraphics{");
      write_text(renderer, text_or_empty(node->as.link.url), false, ESCAPE_URL);
      write_raw_text(renderer, "}");
      state->horizontal_mode = true;
      return 0;
    default:  // document, HTML block, raw HTML: nothing
      break;
  }
  return 1;
}

}  // namespace orvel

using namespace orvel;

namespace orvel {

void setup_latex_stream(text_stream *stream, orvel_mem_allocator *allocator, int options, int32_t width) {
  latex_writer_state *state = static_cast<latex_writer_state *>(allocator->zeroed_alloc(1, sizeof(latex_writer_state)));
  setup_text_renderer(&stream->renderer, allocator, &stream->output, &stream->line_prefix, options, width,
                      latex_escape_char, latex_render_node, state);
  stream->state = state;
  stream->settle = nullptr;
  stream->release_state = nullptr;
}

}  // namespace orvel

extern "C" char *orvel_render_latex(orvel_node *root, int options, int width) {
  latex_writer_state state = {};
  for (const orvel_node *ancestor = root->parent; ancestor; ancestor = ancestor->parent) {
    if (is_ordered_list(ancestor)) state.outer_ordered_lists++;
  }
  return run_text_renderer_with_state(root, options, width, latex_escape_char, latex_render_node, &state);
}

