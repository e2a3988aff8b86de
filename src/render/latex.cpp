// SPDX-License-Identifier: MIT
// The LaTeX writer: standard environments and sectioning commands for
// blocks, font commands and hyperref links for inlines, on the wrapping
// text renderer.
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <initializer_list>

#include "core/memory.h"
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

static const int32_t max_itemize = 4;
static const int32_t max_enumerate = 4;
static const int32_t max_environments = 6;

// Opens a list or quote environment unless TeX's nesting limits are
// reached; returns whether it was opened.
static bool open_container(latex_writer_state *state, int32_t *open_of_kind, int32_t max_of_kind, int64_t start) {
  bool flattened = state->open_environments >= max_environments || (open_of_kind && *open_of_kind >= max_of_kind);
  reserve_array(state->allocator, &state->containers, &state->container_capacity, state->container_count + 1);
  state->containers[state->container_count++] = latex_container_frame{flattened, start};
  if (flattened) return false;
  state->open_environments++;
  if (open_of_kind) (*open_of_kind)++;
  return true;
}

// Closes the innermost container; returns whether it had an environment.
static bool close_container(latex_writer_state *state, int32_t *open_of_kind) {
  if (state->container_count == 0) return false;
  bool flattened = state->containers[--state->container_count].flattened;
  if (flattened) return false;
  state->open_environments--;
  if (open_of_kind) (*open_of_kind)--;
  return true;
}

static void enter_list(orvel_renderer *renderer, latex_writer_state *state, const orvel_node *list) {
  bool ordered = is_ordered_list(list);
  int32_t start = list->as.list.list_start;
  if (!open_container(state, ordered ? &state->open_enumerate : &state->open_itemize,
                      ordered ? max_enumerate : max_itemize, start)) {
    request_blank_line(renderer);
    return;
  }
  write_raw_text(renderer, ordered ? "\\begin{enumerate}" : "\\begin{itemize}");
  request_newline(renderer);
  const char *counter = ordered ? enumerate_counter(state->open_enumerate) : nullptr;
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
  // The second and fourth levels number with letters, which stop compilation
  // past "z": a list that goes further is numbered in digits.
  if (counter && (state->open_enumerate == 2 || state->open_enumerate == 4)) {
    int64_t last = start - 1;
    for (const orvel_node *item = list->first_child; item; item = item->next) last++;
    if (last > 26) {
      write_raw_text(renderer, "\\renewcommand{\\theenum");
      write_raw_text(renderer, counter);
      write_raw_text(renderer, "}{\\arabic{enum");
      write_raw_text(renderer, counter);
      write_raw_text(renderer, "}}");
      request_newline(renderer);
    }
  }
}

static void exit_list(orvel_renderer *renderer, latex_writer_state *state, const orvel_node *list) {
  bool ordered = is_ordered_list(list);
  if (close_container(state, ordered ? &state->open_enumerate : &state->open_itemize)) {
    write_raw_text(renderer, ordered ? "\\end{enumerate}" : "\\end{itemize}");
  }
  request_blank_line(renderer);
}

// An item of a flattened list is a paragraph starting with its marker.
static void enter_item(orvel_renderer *renderer, latex_writer_state *state, const orvel_node *item) {
  latex_container_frame *list = state->container_count > 0 ? &state->containers[state->container_count - 1] : nullptr;
  if (!list || !list->flattened) {
    write_raw_text(renderer, "\\item ");
    return;
  }
  request_blank_line(renderer);
  if (item->parent && is_ordered_list(item->parent)) {
    char number[24];
    snprintf(number, sizeof number, "%lld. ", static_cast<long long>(list->next_number++));
    write_raw_text(renderer, number);
  } else {
    write_raw_text(renderer, "\\textbullet{} ");
  }
  state->horizontal_mode = true;
}

// Links the safe default lets through: web, mail and relative targets. A
// link to anything else ("run:", "file:", ...) would make a PDF action.
static bool is_safe_link_target(const unsigned char *url) {
  int32_t scheme = match_uri_scheme(url);
  if (scheme == 0) return true;
  const char *target = reinterpret_cast<const char *>(url);
  for (const char *allowed : {"http:", "https:", "mailto:"}) {
    if (static_cast<size_t>(scheme) == strlen(allowed) && strncasecmp(target, allowed, static_cast<size_t>(scheme)) == 0) {
      return true;
    }
  }
  return false;
}

// Images the safe default embeds: relative paths that stay below the
// document's directory (no scheme, no leading "/" or "~", no ".." part).
static bool is_safe_image_path(const unsigned char *url) {
  if (!url || !url[0] || url[0] == '/' || url[0] == '\\' || url[0] == '~' || match_uri_scheme(url) != 0) {
    return false;
  }
  for (const unsigned char *part = url; *part;) {
    size_t length = strcspn(reinterpret_cast<const char *>(part), "/\\");
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    part += length;
    if (*part) part++;
  }
  return true;
}

// Writes the opening of a link; returns 0 when the link was written whole
// as \url and its children are to be skipped.
static int enter_link(orvel_renderer *renderer, latex_writer_state *state, orvel_node *link, int options) {
  unsigned char *url = link->as.link.url;
  // hyperref redefines "\%" and its kin inside its commands; a paragraph
  // started there would write a pending run-in heading ("\paragraph{50\%}")
  // to the .aux file with a bare "%". The paragraph starts before.
  if (!state->horizontal_mode) write_raw_text(renderer, "\\leavevmode");
  int32_t url_length = url ? static_cast<int32_t>(strlen(reinterpret_cast<const char *>(url))) : 0;
  if (url_length > 0 && url[0] == '#') {
    write_raw_text(renderer, "\\protect\\hyperlink{");
    write_text(renderer, url + 1, false, ESCAPE_URL);
    write_raw_text(renderer, "}{");
    return 1;
  }
  if (url_length == 0 || match_uri_scheme(url) == 0 ||
      (!(options & ORVEL_OPT_RAW_HTML) && !is_safe_link_target(url))) {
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
  int result;
  if (latex_render_extension(renderer, state, node, entering, &result)) return result;

  switch (node->type) {
    case ORVEL_NODE_BLOCK_QUOTE:
      if (entering) {
        if (open_container(state, nullptr, 0, 0)) write_raw_text(renderer, "\\begin{quote}");
        request_newline(renderer);
      } else {
        if (close_container(state, nullptr)) write_raw_text(renderer, "\\end{quote}");
        request_blank_line(renderer);
      }
      break;
    case ORVEL_NODE_LIST:
      if (entering) enter_list(renderer, state, node);
      else exit_list(renderer, state, node);
      break;
    case ORVEL_NODE_ITEM:
      if (entering) enter_item(renderer, state, node);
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
    case ORVEL_NODE_STRONG:
      // Past TeX's grouping limit the text is set without the font change.
      if (entering && latex_open_group(state)) {
        write_raw_text(renderer, node->type == ORVEL_NODE_EMPH ? "\\emph{" : "\\textbf{");
      } else if (!entering && latex_close_group(state)) {
        write_raw_text(renderer, "}");
      }
      state->horizontal_mode = true;
      break;
    case ORVEL_NODE_LINK:
      if (entering) {
        if (!latex_open_group(state)) return 1;
        int go_on = enter_link(renderer, state, node, options);
        if (!go_on) state->open_groups--;
        return go_on;
      }
      if (latex_close_group(state)) write_raw_text(renderer, "}");
      break;
    case ORVEL_NODE_IMAGE:
      // In the safe default only images below the document's directory are
      // embedded; others are set as their description.
      if (!(options & ORVEL_OPT_RAW_HTML) && !is_safe_image_path(node->as.link.url)) return 1;
      if (!entering) break;
      write_raw_text(renderer, "\\protect\\includegraphics{");
      write_text(renderer, text_or_empty(node->as.link.url), false, ESCAPE_URL);
      write_raw_text(renderer, "}");
      state->horizontal_mode = true;
      return 0;
    default:  // document, HTML block, raw HTML: nothing
      break;
  }
  latex_finish_node(renderer, state, node, entering);
  return 1;
}

namespace {

void release_latex_state(void *record) {
  latex_writer_state *state = static_cast<latex_writer_state *>(record);
  if (state->containers) state->allocator->release(state->containers);
  footnote_notes_release(&state->footnotes);
  state->allocator->release(state);
}

}  // namespace

void setup_latex_stream(text_stream *stream, orvel_mem_allocator *allocator, orvel_node *root, int options,
                        int32_t width) {
  latex_writer_state *state = static_cast<latex_writer_state *>(allocator->zeroed_alloc(1, sizeof(latex_writer_state)));
  state->allocator = allocator;
  state->root = root;
  // Environments and groups enclosing the rendered node count towards TeX's
  // limits.
  for (const orvel_node *ancestor = root->parent; ancestor; ancestor = ancestor->parent) {
    if (ancestor->type == ORVEL_NODE_LIST) {
      (is_ordered_list(ancestor) ? state->open_enumerate : state->open_itemize)++;
      state->open_environments++;
    } else if (ancestor->type == ORVEL_NODE_BLOCK_QUOTE) {
      state->open_environments++;
    } else if (ancestor->type == ORVEL_NODE_EMPH || ancestor->type == ORVEL_NODE_STRONG ||
               ancestor->type == ORVEL_NODE_LINK || ancestor->type == ORVEL_NODE_STRIKETHROUGH) {
      state->open_groups++;
    }
  }
  setup_text_stream(stream, allocator, options, width,
                    {latex_escape_char, latex_render_node, nullptr, release_latex_state}, state);
}

}  // namespace orvel

using namespace orvel;

extern "C" char *orvel_render_latex(orvel_node *root, int options, int width) {
  if (root == nullptr) return nullptr;
  text_stream stream;
  setup_latex_stream(&stream, node_allocator(root), root, options, width < 0 ? 0 : width);
  char *result = render_text_tree(&stream, root);
  release_text_stream(&stream);
  return result;
}
