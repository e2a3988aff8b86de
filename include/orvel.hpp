// SPDX-License-Identifier: MIT
/*
 * liborvel for C++20: a header-only interface over the C API of <orvel.h>.
 *
 * Every call here is an inline forward to one C function; the rules of
 * orvel.h (ownership, lifetimes, thread safety, aborts) apply unchanged.
 *   - document, parser, walker and text own their C object and free it in
 *     their destructor; they are move-only. release() hands the object back.
 *   - node is a non-owning view of an orvel_node (it may be empty); it stays
 *     valid as long as the node lives in its tree.
 *   - Strings come in as std::string_view (or const char * without a copy)
 *     and go out as std::string_view over node-owned text, or as text, which
 *     owns a writer's output and converts to std::string_view or
 *     std::string.
 *   - Errors are reported as the C API reports them: setters and edits return
 *     false when refused. Nothing here throws, except that building a
 *     std::string may throw std::bad_alloc; no exception crosses the C API.
 */
#ifndef ORVEL_HPP
#define ORVEL_HPP

#include <orvel.h>

#include <cstddef>
#include <cstring>
#include <exception>
#include <iterator>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>

namespace orvel {

// ---- Options ------------------------------------------------------------

// Option bits; combine with |. See the ORVEL_OPT_ constants for each one.
enum class option : int {
  none = ORVEL_OPT_NONE,
  source_pos = ORVEL_OPT_SOURCE_POS,
  hard_breaks = ORVEL_OPT_HARD_BREAKS,
  no_breaks = ORVEL_OPT_NO_BREAKS,
  check_utf8 = ORVEL_OPT_CHECK_UTF8,
  smart_punct = ORVEL_OPT_SMART_PUNCT,
  raw_html = ORVEL_OPT_RAW_HTML,
  tables = ORVEL_OPT_TABLES,
  strikethrough = ORVEL_OPT_STRIKETHROUGH,
  tasklists = ORVEL_OPT_TASKLISTS,
  autolinks = ORVEL_OPT_AUTOLINKS,
  footnotes = ORVEL_OPT_FOOTNOTES,
  tagfilter = ORVEL_OPT_TAGFILTER,
  gfm = ORVEL_OPT_GFM,
};

constexpr option operator|(option a, option b) noexcept { return option(int(a) | int(b)); }
constexpr option operator&(option a, option b) noexcept { return option(int(a) & int(b)); }
constexpr option operator~(option a) noexcept { return option(~int(a)); }
constexpr option &operator|=(option &a, option b) noexcept { return a = a | b; }
constexpr option &operator&=(option &a, option b) noexcept { return a = a & b; }
// True when any bit of b is set in a.
constexpr bool has(option a, option b) noexcept { return (int(a) & int(b)) != 0; }

// ---- Constants ----------------------------------------------------------

enum class node_type : int {
  none = ORVEL_NODE_NONE,
  document = ORVEL_NODE_DOCUMENT,
  block_quote = ORVEL_NODE_BLOCK_QUOTE,
  list = ORVEL_NODE_LIST,
  item = ORVEL_NODE_ITEM,
  code_block = ORVEL_NODE_CODE_BLOCK,
  html_block = ORVEL_NODE_HTML_BLOCK,
  custom_block = ORVEL_NODE_CUSTOM_BLOCK,
  paragraph = ORVEL_NODE_PARAGRAPH,
  heading = ORVEL_NODE_HEADING,
  thematic_break = ORVEL_NODE_THEMATIC_BREAK,
  text = ORVEL_NODE_TEXT,
  softbreak = ORVEL_NODE_SOFTBREAK,
  linebreak = ORVEL_NODE_LINEBREAK,
  code = ORVEL_NODE_CODE,
  html_inline = ORVEL_NODE_HTML_INLINE,
  custom_inline = ORVEL_NODE_CUSTOM_INLINE,
  emph = ORVEL_NODE_EMPH,
  strong = ORVEL_NODE_STRONG,
  link = ORVEL_NODE_LINK,
  image = ORVEL_NODE_IMAGE,
  table = ORVEL_NODE_TABLE,
  table_row = ORVEL_NODE_TABLE_ROW,
  table_cell = ORVEL_NODE_TABLE_CELL,
  footnote_definition = ORVEL_NODE_FOOTNOTE_DEFINITION,
  strikethrough = ORVEL_NODE_STRIKETHROUGH,
  footnote_reference = ORVEL_NODE_FOOTNOTE_REFERENCE,
};

enum class list_type : int { none = ORVEL_LIST_NONE, bullet = ORVEL_LIST_BULLET, ordered = ORVEL_LIST_ORDERED };

enum class delim_type : int { none = ORVEL_DELIM_NONE, period = ORVEL_DELIM_PERIOD, paren = ORVEL_DELIM_PAREN };

enum class table_align : int {
  none = ORVEL_ALIGN_NONE,
  left = ORVEL_ALIGN_LEFT,
  center = ORVEL_ALIGN_CENTER,
  right = ORVEL_ALIGN_RIGHT,
};

enum class task_state : int { none = ORVEL_TASK_NONE, unchecked = ORVEL_TASK_UNCHECKED, checked = ORVEL_TASK_CHECKED };

// Output formats of the streaming conversion (ORVEL_FORMAT_).
enum class format : int {
  html = ORVEL_FORMAT_HTML,
  xml = ORVEL_FORMAT_XML,
  commonmark = ORVEL_FORMAT_COMMONMARK,
  man = ORVEL_FORMAT_MAN,
  latex = ORVEL_FORMAT_LATEX,
};

enum class event_type : int {
  none = ORVEL_ITER_NONE,
  done = ORVEL_ITER_DONE,
  enter = ORVEL_ITER_ENTER,
  exit = ORVEL_ITER_EXIT,
};

// ---- Version and memory -------------------------------------------------

inline int version() noexcept { return orvel_version(); }
inline std::string_view version_string() noexcept { return orvel_version_string(); }
inline orvel_mem_allocator *default_allocator() noexcept { return orvel_get_default_mem_allocator(); }

namespace detail {
// A node-owned C string as a view; empty for NULL.
inline std::string_view view(const char *s) noexcept { return s ? std::string_view(s) : std::string_view(); }
}  // namespace detail

// ---- Rendered text ------------------------------------------------------

// Owns a NUL-terminated string returned by a writer and releases it through
// the allocator it came from. Move-only.
class text {
 public:
  text() noexcept = default;
  // Takes ownership of s, which mem (NULL: the default allocator) allocated.
  text(char *s, orvel_mem_allocator *mem) noexcept : s_(s), mem_(mem ? mem : default_allocator()) {}
  text(text &&other) noexcept : s_(std::exchange(other.s_, nullptr)), mem_(other.mem_) {}
  text &operator=(text &&other) noexcept {
    std::swap(s_, other.s_);
    std::swap(mem_, other.mem_);
    return *this;
  }
  text(const text &) = delete;
  text &operator=(const text &) = delete;
  ~text() {
    if (s_) mem_->release(s_);
  }

  const char *c_str() const noexcept { return s_ ? s_ : ""; }
  std::string_view view() const noexcept { return detail::view(s_); }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return !s_ || !*s_; }
  // Gives up ownership; the caller frees the string with the allocator.
  char *release() noexcept { return std::exchange(s_, nullptr); }

 private:
  char *s_ = nullptr;
  orvel_mem_allocator *mem_ = nullptr;
};

class walker;

// ---- Nodes --------------------------------------------------------------

// A non-owning view of a node, or an empty view. Getters on an empty view
// return the C API's NULL answers (none, 0, an empty string_view, an empty
// node); setters and edits return false.
class node {
 public:
  node() noexcept = default;
  explicit node(orvel_node *n) noexcept : n_(n) {}

  orvel_node *get() const noexcept { return n_; }
  explicit operator bool() const noexcept { return n_ != nullptr; }
  friend bool operator==(node a, node b) noexcept { return a.n_ == b.n_; }

  node_type type() const noexcept { return node_type(orvel_node_get_type(n_)); }
  std::string_view type_string() const noexcept { return orvel_node_get_type_string(n_); }
  node next() const noexcept { return node(orvel_node_next(n_)); }
  node previous() const noexcept { return node(orvel_node_previous(n_)); }
  node parent() const noexcept { return node(orvel_node_parent(n_)); }
  node first_child() const noexcept { return node(orvel_node_first_child(n_)); }
  node last_child() const noexcept { return node(orvel_node_last_child(n_)); }
  void *user_data() const noexcept { return orvel_node_get_user_data(n_); }
  bool set_user_data(void *data) const noexcept { return orvel_node_set_user_data(n_, data); }
  int start_line() const noexcept { return orvel_node_get_start_line(n_); }
  int start_column() const noexcept { return orvel_node_get_start_column(n_); }
  int end_line() const noexcept { return orvel_node_get_end_line(n_); }
  int end_column() const noexcept { return orvel_node_get_end_column(n_); }

  // String fields: views of node-owned text, valid until the field is set
  // again or the node is freed. Setters copy; a string_view argument is
  // first copied into a terminated string, a const char * is passed as is.
  std::string_view literal() const noexcept { return detail::view(orvel_node_get_literal(n_)); }
  bool set_literal(const char *s) const noexcept { return orvel_node_set_literal(n_, s); }
  bool set_literal(std::string_view s) const { return set_literal(std::string(s).c_str()); }
  std::string_view fence_info() const noexcept { return detail::view(orvel_node_get_fence_info(n_)); }
  bool set_fence_info(const char *s) const noexcept { return orvel_node_set_fence_info(n_, s); }
  bool set_fence_info(std::string_view s) const { return set_fence_info(std::string(s).c_str()); }
  std::string_view url() const noexcept { return detail::view(orvel_node_get_url(n_)); }
  bool set_url(const char *s) const noexcept { return orvel_node_set_url(n_, s); }
  bool set_url(std::string_view s) const { return set_url(std::string(s).c_str()); }
  std::string_view title() const noexcept { return detail::view(orvel_node_get_title(n_)); }
  bool set_title(const char *s) const noexcept { return orvel_node_set_title(n_, s); }
  bool set_title(std::string_view s) const { return set_title(std::string(s).c_str()); }
  std::string_view on_enter() const noexcept { return detail::view(orvel_node_get_on_enter(n_)); }
  bool set_on_enter(const char *s) const noexcept { return orvel_node_set_on_enter(n_, s); }
  bool set_on_enter(std::string_view s) const { return set_on_enter(std::string(s).c_str()); }
  std::string_view on_exit() const noexcept { return detail::view(orvel_node_get_on_exit(n_)); }
  bool set_on_exit(const char *s) const noexcept { return orvel_node_set_on_exit(n_, s); }
  bool set_on_exit(std::string_view s) const { return set_on_exit(std::string(s).c_str()); }

  int heading_level() const noexcept { return orvel_node_get_heading_level(n_); }
  bool set_heading_level(int level) const noexcept { return orvel_node_set_heading_level(n_, level); }
  orvel::list_type list_type() const noexcept { return orvel::list_type(orvel_node_get_list_type(n_)); }
  bool set_list_type(orvel::list_type t) const noexcept { return orvel_node_set_list_type(n_, orvel_list_type(t)); }
  delim_type list_delim() const noexcept { return delim_type(orvel_node_get_list_delim(n_)); }
  bool set_list_delim(delim_type d) const noexcept { return orvel_node_set_list_delim(n_, orvel_delim_type(d)); }
  int list_start() const noexcept { return orvel_node_get_list_start(n_); }
  bool set_list_start(int start) const noexcept { return orvel_node_set_list_start(n_, start); }
  bool list_tight() const noexcept { return orvel_node_get_list_tight(n_); }
  bool set_list_tight(bool tight) const noexcept { return orvel_node_set_list_tight(n_, tight ? 1 : 0); }

  // Extension fields (tables, task lists, footnotes).
  table_align cell_alignment() const noexcept { return table_align(orvel_node_get_table_cell_alignment(n_)); }
  bool set_cell_alignment(table_align a) const noexcept {
    return orvel_node_set_table_cell_alignment(n_, orvel_table_align(a));
  }
  bool row_header() const noexcept { return orvel_node_get_table_row_header(n_); }
  bool set_row_header(bool header) const noexcept { return orvel_node_set_table_row_header(n_, header ? 1 : 0); }
  orvel::task_state task() const noexcept { return orvel::task_state(orvel_node_get_task_state(n_)); }
  bool set_task(orvel::task_state t) const noexcept { return orvel_node_set_task_state(n_, orvel_task_state(t)); }
  std::string_view footnote_label() const noexcept { return detail::view(orvel_node_get_footnote_label(n_)); }
  bool set_footnote_label(const char *s) const noexcept { return orvel_node_set_footnote_label(n_, s); }
  bool set_footnote_label(std::string_view s) const { return set_footnote_label(std::string(s).c_str()); }

  // Tree edits (orvel_node_insert_before, ...): true when done. A node
  // moved into a tree belongs to that tree; pass document::release() or
  // a detached node.
  bool insert_before(node sibling) const noexcept { return orvel_node_insert_before(n_, sibling.n_); }
  bool insert_after(node sibling) const noexcept { return orvel_node_insert_after(n_, sibling.n_); }
  bool replace_with(node replacement) const noexcept { return orvel_node_replace(n_, replacement.n_); }
  bool prepend_child(node child) const noexcept { return orvel_node_prepend_child(n_, child.n_); }
  bool append_child(node child) const noexcept { return orvel_node_append_child(n_, child.n_); }
  // Detaches the node; the caller then owns it (wrap it in a document, or
  // free it with free()).
  void unlink() const noexcept { orvel_node_unlink(n_); }
  // Frees the node and its subtree (orvel_node_free); the view dangles.
  void free() const noexcept { orvel_node_free(n_); }
  int check(FILE *report = nullptr) const noexcept { return orvel_node_check(n_, report); }
  void consolidate_text_nodes() const noexcept { orvel_consolidate_text_nodes(n_); }

  // Writers. The result is allocated with the allocator of this node's tree;
  // mem names it (NULL: the default allocator, right for trees made by
  // document::parse or the default-allocator parser).
  text render_html(option opts = option::none, orvel_mem_allocator *mem = nullptr) const noexcept {
    return text(orvel_render_html(n_, int(opts)), mem);
  }
  text render_xml(option opts = option::none, orvel_mem_allocator *mem = nullptr) const noexcept {
    return text(orvel_render_xml(n_, int(opts)), mem);
  }
  text render_commonmark(option opts = option::none, int width = 0, orvel_mem_allocator *mem = nullptr) const noexcept {
    return text(orvel_render_commonmark(n_, int(opts), width), mem);
  }
  text render_man(option opts = option::none, int width = 0, orvel_mem_allocator *mem = nullptr) const noexcept {
    return text(orvel_render_man(n_, int(opts), width), mem);
  }
  text render_latex(option opts = option::none, int width = 0, orvel_mem_allocator *mem = nullptr) const noexcept {
    return text(orvel_render_latex(n_, int(opts), width), mem);
  }

  // The children, first to last, for range-for. The iterator reads the next
  // sibling before yielding a child, so the yielded child may be unlinked or
  // freed inside the loop.
  class child_iterator {
   public:
    using value_type = node;
    using difference_type = std::ptrdiff_t;
    child_iterator() noexcept = default;
    explicit child_iterator(orvel_node *n) noexcept : n_(n), next_(orvel_node_next(n)) {}
    node operator*() const noexcept { return node(n_); }
    child_iterator &operator++() noexcept {
      n_ = next_;
      next_ = orvel_node_next(n_);
      return *this;
    }
    child_iterator operator++(int) noexcept {
      child_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const child_iterator &other) const noexcept { return n_ == other.n_; }

   private:
    orvel_node *n_ = nullptr;
    orvel_node *next_ = nullptr;
  };
  struct child_range {
    orvel_node *first;
    child_iterator begin() const noexcept { return child_iterator(first); }
    child_iterator end() const noexcept { return child_iterator(); }
  };
  child_range children() const noexcept { return child_range{orvel_node_first_child(n_)}; }

  // A walker over this subtree; usable in range-for (see walker).
  walker walk() const noexcept;

 private:
  orvel_node *n_ = nullptr;
};

// Creates a detached node with the allocator (NULL: the default one); the
// caller owns it until it is linked into a tree (or wraps it in a document).
inline node make_node(node_type type, orvel_mem_allocator *mem = nullptr) noexcept {
  return node(orvel_node_new_with_mem(orvel_node_type(type), mem ? mem : default_allocator()));
}

// ---- Walker -------------------------------------------------------------

// One walk event: ENTER or EXIT of a node.
struct step {
  event_type event;
  orvel::node node;
};

// Owns an orvel_iter. Use next()/node()/event() as in C, or range-for over
// the walker itself, which yields every step until done:
//   for (auto [event, n] : doc.root().walk()) ...
// The edits allowed during a walk are those of orvel.h. Move-only.
class walker {
 public:
  walker() noexcept = default;
  explicit walker(orvel::node root) noexcept : it_(orvel_iter_new(root.get())) {}
  walker(walker &&other) noexcept : it_(std::exchange(other.it_, nullptr)) {}
  walker &operator=(walker &&other) noexcept {
    std::swap(it_, other.it_);
    return *this;
  }
  walker(const walker &) = delete;
  walker &operator=(const walker &) = delete;
  ~walker() {
    if (it_) orvel_iter_free(it_);
  }

  orvel_iter *get() const noexcept { return it_; }
  explicit operator bool() const noexcept { return it_ != nullptr; }
  // Advances; done at the end, and also for an empty walker.
  event_type next() noexcept { return it_ ? event_type(orvel_iter_next(it_)) : event_type::done; }
  orvel::node node() const noexcept { return orvel::node(it_ ? orvel_iter_get_node(it_) : nullptr); }
  event_type event() const noexcept { return it_ ? event_type(orvel_iter_get_event_type(it_)) : event_type::none; }
  orvel::node root() const noexcept { return orvel::node(it_ ? orvel_iter_get_root(it_) : nullptr); }
  void reset(orvel::node current, event_type event) noexcept {
    if (it_) orvel_iter_reset(it_, current.get(), orvel_event_type(event));
  }
  orvel_iter *release() noexcept { return std::exchange(it_, nullptr); }

  struct sentinel {};
  class iterator {
   public:
    using value_type = step;
    using difference_type = std::ptrdiff_t;
    iterator() noexcept = default;
    explicit iterator(walker *w) noexcept : w_(w) {}
    step operator*() const noexcept { return step{w_->event(), w_->node()}; }
    iterator &operator++() noexcept {
      w_->next();
      return *this;
    }
    void operator++(int) noexcept { w_->next(); }
    bool operator==(sentinel) const noexcept { return w_->event() == event_type::done; }

   private:
    walker *w_ = nullptr;
  };
  // Starts (or continues) the walk: advances once and yields the steps.
  iterator begin() noexcept {
    next();
    return iterator(this);
  }
  sentinel end() const noexcept { return {}; }

 private:
  orvel_iter *it_ = nullptr;
};

inline walker node::walk() const noexcept { return walker(*this); }

// ---- Documents ----------------------------------------------------------

// Owns a tree (normally a parsed document) and frees it with
// orvel_node_free. Writers use the allocator recorded here. Move-only.
class document {
 public:
  document() noexcept = default;
  // Takes ownership of a detached tree whose nodes mem allocated (NULL: the
  // default allocator).
  explicit document(orvel_node *root, orvel_mem_allocator *mem = nullptr) noexcept
      : root_(root), mem_(mem ? mem : default_allocator()) {}
  document(document &&other) noexcept : root_(std::exchange(other.root_, nullptr)), mem_(other.mem_) {}
  document &operator=(document &&other) noexcept {
    std::swap(root_, other.root_);
    std::swap(mem_, other.mem_);
    return *this;
  }
  document(const document &) = delete;
  document &operator=(const document &) = delete;
  ~document() { orvel_node_free(root_); }

  // Parses a whole buffer with the default allocator.
  static document parse(std::string_view markdown, option opts = option::none) noexcept {
    return document(orvel_parse_document(markdown.data(), markdown.size(), int(opts)));
  }
  // Parses an open stream to its end (not closed).
  static document parse_file(FILE *stream, option opts = option::none) noexcept {
    return document(orvel_parse_file(stream, int(opts)));
  }

  node root() const noexcept { return node(root_); }
  orvel_node *get() const noexcept { return root_; }
  orvel_mem_allocator *allocator() const noexcept { return mem_; }
  explicit operator bool() const noexcept { return root_ != nullptr; }
  // Gives up ownership of the tree (to link it elsewhere or free it in C).
  orvel_node *release() noexcept { return std::exchange(root_, nullptr); }

  auto children() const noexcept { return root().children(); }
  walker walk() const noexcept { return root().walk(); }

  text render_html(option opts = option::none) const noexcept { return root().render_html(opts, mem_); }
  text render_xml(option opts = option::none) const noexcept { return root().render_xml(opts, mem_); }
  text render_commonmark(option opts = option::none, int width = 0) const noexcept {
    return root().render_commonmark(opts, width, mem_);
  }
  text render_man(option opts = option::none, int width = 0) const noexcept { return root().render_man(opts, width, mem_); }
  text render_latex(option opts = option::none, int width = 0) const noexcept {
    return root().render_latex(opts, width, mem_);
  }

 private:
  orvel_node *root_ = nullptr;
  orvel_mem_allocator *mem_ = nullptr;
};

// ---- Streaming output ---------------------------------------------------

namespace detail {

// Calls a sink from the C callback: a sink returning void or bool (false:
// stop) or int (nonzero: stop with that value). An exception thrown by the
// sink stops the conversion and is rethrown once the C call has returned,
// so that it never unwinds through the library.
template <typename Sink>
struct sink_call {
  Sink &sink;
  std::exception_ptr error;

  static int write(const char *bytes, std::size_t length, void *context) noexcept {
    sink_call *self = static_cast<sink_call *>(context);
    try {
      using result = std::invoke_result_t<Sink &, std::string_view>;
      std::string_view piece(bytes, length);
      if constexpr (std::is_void_v<result>) {
        self->sink(piece);
        return 0;
      } else if constexpr (std::is_same_v<result, bool>) {
        return self->sink(piece) ? 0 : 1;
      } else {
        return static_cast<int>(self->sink(piece));
      }
    } catch (...) {
      self->error = std::current_exception();
      return -2;
    }
  }

  int finish(int status) {
    if (error) std::rethrow_exception(error);
    return status;
  }
};

}  // namespace detail

// ---- Parser -------------------------------------------------------------

// Owns an orvel_parser: feed any number of pieces, then finish once.
// Move-only.
class parser {
 public:
  // mem NULL: the default allocator.
  explicit parser(option opts = option::none, orvel_mem_allocator *mem = nullptr) noexcept
      : mem_(mem ? mem : default_allocator()), p_(orvel_parser_new_with_mem(int(opts), mem_)) {}
  parser(parser &&other) noexcept : mem_(other.mem_), p_(std::exchange(other.p_, nullptr)) {}
  parser &operator=(parser &&other) noexcept {
    std::swap(mem_, other.mem_);
    std::swap(p_, other.p_);
    return *this;
  }
  parser(const parser &) = delete;
  parser &operator=(const parser &) = delete;
  ~parser() { orvel_parser_free(p_); }

  orvel_parser *get() const noexcept { return p_; }
  void feed(std::string_view piece) noexcept { orvel_parser_feed(p_, piece.data(), piece.size()); }
  // The document, owned by the caller; an empty document on a second call.
  document finish() noexcept { return document(orvel_parser_finish(p_), mem_); }
  // Ends the input and hands the document in fmt to sink, piece by piece
  // as its top-level blocks are finished, without building the whole tree
  // (orvel_parser_finish_to). sink(std::string_view) returns void, bool
  // (false stops) or int (nonzero stops). Returns 0, the value that
  // stopped it (1 for false), or -1 when the parser was finished already;
  // an exception from sink is rethrown after the parser has stopped.
  template <typename Sink>
  int finish_to(format fmt, int width, Sink &&sink) {
    detail::sink_call<std::remove_reference_t<Sink>> call{sink, nullptr};
    return call.finish(orvel_parser_finish_to(p_, orvel_format(fmt), width, call.write, &call));
  }

 private:
  orvel_mem_allocator *mem_;
  orvel_parser *p_;
};

// Markdown to HTML in one call (orvel_markdown_to_html).
inline text markdown_to_html(std::string_view markdown, option opts = option::none) noexcept {
  return text(orvel_markdown_to_html(markdown.data(), markdown.size(), int(opts)), nullptr);
}

// Markdown in any format in one call, handed to sink in pieces as
// parser::finish_to does (orvel_convert).
template <typename Sink>
int convert(std::string_view markdown, format fmt, Sink &&sink, option opts = option::none, int width = 0) {
  detail::sink_call<std::remove_reference_t<Sink>> call{sink, nullptr};
  return call.finish(orvel_convert(markdown.data(), markdown.size(), orvel_format(fmt), int(opts), width, call.write,
                                   &call));
}

}  // namespace orvel

#endif  // ORVEL_HPP
