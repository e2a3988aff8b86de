// SPDX-License-Identifier: MIT
/*
 * liborvel: CommonMark 0.30 parsing and rendering behind a plain C API.
 *
 * This header is the library's manual. Include it from C99 or C++; C++20
 * users may prefer <orvel.hpp>, a header-only interface over these calls.
 *
 * OVERVIEW
 *   Parse Markdown into a tree of orvel_node records (orvel_parse_document,
 *   or a parser fed piece by piece), read, edit and walk the tree, and render
 *   any tree (parsed or built by hand) as HTML, CommonMark XML, CommonMark
 *   text, groff man or LaTeX. Every input is accepted: malformed Markdown is
 *   still Markdown and invalid bytes pass through (or are replaced with
 *   ORVEL_OPT_CHECK_UTF8); there are no error codes.
 *
 * CONVENTIONS
 *   - Node accessors accept a NULL node and then return NULL, 0 or false.
 *   - Setters and tree edits return 1 when done and 0 when refused; a refused
 *     call changes nothing.
 *   - Enum parameters accept any int: a value that is not one of the enum's
 *     constants is refused like any other invalid argument.
 *   - Strings passed in are copied when the call stores them; the library
 *     never keeps a pointer to caller memory (except user_data and the
 *     allocator record, which it stores but never frees).
 *
 * OWNERSHIP AND LIFETIME OF RETURNED POINTERS
 *   - A document returned by a parse call belongs to the caller, who frees it
 *     with orvel_node_free. A node owns its children and its strings.
 *   - A string returned by a node getter (literal, URL, title, info, on-enter,
 *     on-exit) belongs to the node: it stays valid until that field is set
 *     again or the node is freed, and must not be written to or freed.
 *     Moving the node around the tree does not invalidate it.
 *   - Type names, the version string and "" returned for unset fields are
 *     static and never freed.
 *   - Text returned by a writer (orvel_render_*) is a fresh NUL-terminated
 *     string owned by the caller, allocated with the allocator of the rendered
 *     root; free it with that allocator's release. orvel_markdown_to_html uses
 *     the default allocator (orvel_get_default_mem_allocator()->release).
 *   - Nodes returned by structure getters (next, parent, ...) and by the
 *     walker are borrowed: they live as long as the tree holding them.
 *   - A walker (orvel_iter) and a parser belong to their creator, who frees
 *     them with orvel_iter_free and orvel_parser_free.
 *
 * THREAD SAFETY
 *   The library has no global mutable state and starts no threads.
 *   - Different documents, parsers and walkers may be used on different
 *     threads freely.
 *   - One document may be rendered and walked (each thread with its own
 *     walker) and read through the getters by several threads at once:
 *     writers and walks never modify the tree, allocate into it or write into
 *     its strings.
 *   - Editing a document (setters, tree edits, orvel_node_free,
 *     orvel_consolidate_text_nodes, orvel_node_check) must not run while any
 *     other thread reads, walks, renders or edits that same document.
 *   - One parser or one walker must not be used by two threads at once.
 *   - The allocator record must be safe to call from every thread that uses
 *     objects made with it (the default allocator is).
 *
 * WHEN THE LIBRARY ABORTS
 *   There are no recoverable errors. The process writes one line starting
 *   "[orvel] " and ending ", aborting" to standard error and calls abort():
 *   - the default allocator's calloc or realloc returns NULL
 *     ("[orvel] calloc returned null pointer, aborting");
 *   - a buffer would grow past 1073741823 bytes (1 GiB - 1) of content: a
 *     single input line, the text of one node, or one writer's output
 *     ("[orvel] orvel_strbuf_grow requests buffer with size > 1073741823,
 *     aborting");
 *   - a string handed to a setter is longer than 1073741823 bytes.
 *   A caller-supplied allocator must never return NULL (abort itself instead).
 */
#ifndef ORVEL_H
#define ORVEL_H

#include <stddef.h>
#include <stdio.h>

#if defined(_WIN32)
#define ORVEL_EXPORT
#elif defined(__GNUC__)
#define ORVEL_EXPORT __attribute__((visibility("default")))
#else
#define ORVEL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version ---------------------------------------------------------- */

/* The version this header belongs to. Compare with orvel_version() at run
 * time to detect a different library. Releases with the same major and minor
 * number are compatible (same SONAME, liborvel.so.MAJOR.MINOR); a patch
 * release changes no interface. */
#define ORVEL_VERSION_MAJOR 0
#define ORVEL_VERSION_MINOR 30
#define ORVEL_VERSION_PATCH 2
/* (major << 16) | (minor << 8) | patch. */
#define ORVEL_VERSION 0x001E02
#define ORVEL_VERSION_STRING "0.30.2"

/* The library's version as (major << 16) | (minor << 8) | patch: 0x001E02. */
ORVEL_EXPORT int orvel_version(void);
/* "0.30.2"; static storage, never freed. */
ORVEL_EXPORT const char *orvel_version_string(void);

/* ---- Memory ----------------------------------------------------------- */

/* Allocator record: where every byte of heap memory of an object comes from.
 * A node, a parser, a walker and a writer's output are allocated from the
 * record they were made with (a walker and a writer's output: the root's),
 * and freed through that same record. The contract:
 *   zeroed_alloc(count, size): a block of count * size bytes, all zero.
 *   resize(block, new_size): a block of new_size bytes holding the old
 *     content; block may be NULL, which must work as a fresh allocation.
 *   release(block): frees a block from the other two; must accept NULL.
 * Neither allocating entry may return NULL: on exhaustion it must abort or
 * otherwise not return (the library does not test results). The library
 * stores a pointer to the record and never copies or frees it, so the record
 * must outlive every object made with it. The entries may be called from any
 * thread that uses such an object. */
typedef struct orvel_mem_allocator {
  void *(*zeroed_alloc)(size_t count, size_t size);
  void *(*resize)(void *block, size_t new_size);
  void (*release)(void *block);
} orvel_mem_allocator;

/* The process-wide default allocator (calloc, realloc and free; a NULL
 * result writes "[orvel] calloc returned null pointer, aborting" or the
 * realloc form to stderr and aborts). Always the same record, never NULL;
 * static storage, not to be freed or modified. Every function that takes no
 * allocator uses it. */
ORVEL_EXPORT orvel_mem_allocator *orvel_get_default_mem_allocator(void);

/* ---- Option bits -----------------------------------------------------
 *
 * One int of OR-ed bits, passed to the parser and to every writer. Each call
 * reads only the bits listed as read by it and ignores all others, so one
 * set can be passed everywhere. The safe default is ORVEL_OPT_NONE: the HTML
 * writer then omits raw HTML and writes an empty URL for links and images
 * whose URL starts with "javascript:", "vbscript:", "file:" or "data:"
 * (except data:image/png, gif, jpeg and webp), letters in any case. */

/* Nothing: CommonMark as specified, safe HTML. */
#define ORVEL_OPT_NONE 0
/* Source positions in the output. Parser: keeps inline line numbers exact
 * after code spans and raw HTML that span lines. HTML writer: block elements
 * get data-sourcepos="L:C-L:C". XML writer: every node that has a position
 * (start line not 0) gets sourcepos="L:C-L:C". Default: no positions. */
#define ORVEL_OPT_SOURCE_POS 0x2
/* Writers (HTML, CommonMark, man, LaTeX): a soft line break is written as a
 * hard one (HTML "<br />"); the CommonMark writer then does not wrap. Takes
 * precedence over ORVEL_OPT_NO_BREAKS. Default: a soft break stays a line
 * ending. */
#define ORVEL_OPT_HARD_BREAKS 0x4
/* Writers (HTML, CommonMark, man, LaTeX): a soft line break is written as a
 * space, and the text writers do not wrap lines. Default: a line ending. */
#define ORVEL_OPT_NO_BREAKS 0x10
/* Parser: bytes that are not well-formed UTF-8 are replaced by U+FFFD.
 * Default: such bytes pass through unchanged (NUL bytes are always
 * replaced). */
#define ORVEL_OPT_CHECK_UTF8 0x200
/* Parser: straight quotes become curly ones, "--" an en dash, "---" an em
 * dash, "..." an ellipsis. CommonMark writer: escapes quotes, "--" and ".."
 * so that the output parsed with this bit keeps them straight. Default: the
 * characters stay as typed. */
#define ORVEL_OPT_SMART_PUNCT 0x400
/* HTML writer only: copies HTML blocks and inline HTML verbatim (default:
 * each becomes "<!-- raw HTML omitted -->") and writes every link and image
 * URL, the unsafe schemes above included (default: an empty URL). Use it
 * only for trusted input: it lets the document inject scripts. */
#define ORVEL_OPT_RAW_HTML 0x20000
/* GitHub-dialect extensions, each off unless its bit is set. */
/* Pipe tables (at most ORVEL_TABLE_MAX_COLUMNS columns). */
#define ORVEL_OPT_TABLES (1 << 20)
/* ~struck~ and ~~struck~~ text. */
#define ORVEL_OPT_STRIKETHROUGH (1 << 21)
/* "[ ]" and "[x]" at the start of list items. */
#define ORVEL_OPT_TASKLISTS (1 << 22)
/* www., http(s):// and e-mail addresses become links without <...>. */
#define ORVEL_OPT_AUTOLINKS (1 << 23)
/* [^label] references and [^label]: definitions. */
#define ORVEL_OPT_FOOTNOTES (1 << 24)
/* With ORVEL_OPT_RAW_HTML: the HTML writer neutralises title, textarea,
 * style, xmp, iframe, noembed, noframes, script and plaintext tags. */
#define ORVEL_OPT_TAGFILTER (1 << 25)
/* All six extensions. */
#define ORVEL_OPT_GFM                                                                           \
  (ORVEL_OPT_TABLES | ORVEL_OPT_STRIKETHROUGH | ORVEL_OPT_TASKLISTS | ORVEL_OPT_AUTOLINKS | \
   ORVEL_OPT_FOOTNOTES | ORVEL_OPT_TAGFILTER)

/* A delimiter row with more cells than this starts no table. */
#define ORVEL_TABLE_MAX_COLUMNS 1000

/* ---- Node types and constants -----------------------------------------
 *
 * Block types are 1 to 10, inline types 11 to 20. Blocks hold blocks
 * (a list holds only items; a custom block anything but a document);
 * paragraphs, headings and inline containers hold inlines. The tree edits
 * below refuse anything else. */

typedef enum orvel_node_type {
  ORVEL_NODE_NONE = 0,
  /* blocks */
  ORVEL_NODE_DOCUMENT = 1,
  ORVEL_NODE_BLOCK_QUOTE = 2,
  ORVEL_NODE_LIST = 3,
  ORVEL_NODE_ITEM = 4,
  ORVEL_NODE_CODE_BLOCK = 5,
  ORVEL_NODE_HTML_BLOCK = 6,
  ORVEL_NODE_CUSTOM_BLOCK = 7,
  ORVEL_NODE_PARAGRAPH = 8,
  ORVEL_NODE_HEADING = 9,
  ORVEL_NODE_THEMATIC_BREAK = 10,
  /* inlines */
  ORVEL_NODE_TEXT = 11,
  ORVEL_NODE_SOFTBREAK = 12,
  ORVEL_NODE_LINEBREAK = 13,
  ORVEL_NODE_CODE = 14,
  ORVEL_NODE_HTML_INLINE = 15,
  ORVEL_NODE_CUSTOM_INLINE = 16,
  ORVEL_NODE_EMPH = 17,
  ORVEL_NODE_STRONG = 18,
  ORVEL_NODE_LINK = 19,
  ORVEL_NODE_IMAGE = 20,
  /* extension blocks: a table holds rows, a row holds cells, a cell holds
   * inlines; footnote definitions are children of the document and hold
   * blocks */
  ORVEL_NODE_TABLE = 21,
  ORVEL_NODE_TABLE_ROW = 22,
  ORVEL_NODE_TABLE_CELL = 23,
  ORVEL_NODE_FOOTNOTE_DEFINITION = 24,
  /* extension inlines: struck text holds inlines; a footnote reference has
   * no children */
  ORVEL_NODE_STRIKETHROUGH = 25,
  ORVEL_NODE_FOOTNOTE_REFERENCE = 26
} orvel_node_type;

typedef enum orvel_list_type {
  ORVEL_LIST_NONE = 0,
  ORVEL_LIST_BULLET = 1,
  ORVEL_LIST_ORDERED = 2
} orvel_list_type;

typedef enum orvel_delim_type {
  ORVEL_DELIM_NONE = 0,
  ORVEL_DELIM_PERIOD = 1,
  ORVEL_DELIM_PAREN = 2
} orvel_delim_type;

typedef enum orvel_table_align {
  ORVEL_ALIGN_NONE = 0,
  ORVEL_ALIGN_LEFT = 1,
  ORVEL_ALIGN_CENTER = 2,
  ORVEL_ALIGN_RIGHT = 3
} orvel_table_align;

typedef enum orvel_task_state {
  ORVEL_TASK_NONE = 0,
  ORVEL_TASK_UNCHECKED = 1,
  ORVEL_TASK_CHECKED = 2
} orvel_task_state;

typedef enum orvel_event_type {
  ORVEL_ITER_NONE = 0,
  ORVEL_ITER_DONE = 1,
  ORVEL_ITER_ENTER = 2,
  ORVEL_ITER_EXIT = 3
} orvel_event_type;

typedef struct orvel_node orvel_node;
typedef struct orvel_iter orvel_iter;
typedef struct orvel_parser orvel_parser;

/* ---- Node creation ----------------------------------------------------
 *
 * A node records the allocator it was made with; its strings, and the node
 * itself, are allocated from and released to that allocator. Nodes of one
 * tree may come from different allocators. */

/* New detached node of the given type from the allocator (NULL: the default
 * allocator); the caller owns it and frees it with orvel_node_free (or hands
 * it to a tree, which then owns it). A heading starts at level 1, a list as a
 * loose bullet list starting at 0; other fields are empty and positions 0.
 * NULL for ORVEL_NODE_NONE or a number that names no node type. */
ORVEL_EXPORT orvel_node *orvel_node_new_with_mem(orvel_node_type type, orvel_mem_allocator *mem);
/* As orvel_node_new_with_mem with the default allocator. */
ORVEL_EXPORT orvel_node *orvel_node_new(orvel_node_type type);

/* ---- Structure and identity ------------------------------------------- */

/* The node's type; ORVEL_NODE_NONE for NULL. */
ORVEL_EXPORT orvel_node_type orvel_node_get_type(orvel_node *node);
/* Static type name ("paragraph", ...); "NONE" for NULL, "<unknown>" past 26. */
ORVEL_EXPORT const char *orvel_node_get_type_string(orvel_node *node);
/* Following sibling, or NULL (also for a NULL node). */
ORVEL_EXPORT orvel_node *orvel_node_next(orvel_node *node);
/* Preceding sibling, or NULL. */
ORVEL_EXPORT orvel_node *orvel_node_previous(orvel_node *node);
/* Containing node, or NULL. */
ORVEL_EXPORT orvel_node *orvel_node_parent(orvel_node *node);
/* First child, or NULL. */
ORVEL_EXPORT orvel_node *orvel_node_first_child(orvel_node *node);
/* Last child, or NULL. */
ORVEL_EXPORT orvel_node *orvel_node_last_child(orvel_node *node);
/* The caller's pointer stored on the node (never read or freed); NULL for NULL. */
ORVEL_EXPORT void *orvel_node_get_user_data(orvel_node *node);
/* Stores the caller's pointer; 1, or 0 for a NULL node. */
ORVEL_EXPORT int orvel_node_set_user_data(orvel_node *node, void *user_data);
/* First source line (from 1); 0 for nodes not made by the parser or NULL. */
ORVEL_EXPORT int orvel_node_get_start_line(orvel_node *node);
/* First source column (1 + byte offset); 0 for NULL. */
ORVEL_EXPORT int orvel_node_get_start_column(orvel_node *node);
/* Last source line; 0 for NULL. */
ORVEL_EXPORT int orvel_node_get_end_line(orvel_node *node);
/* Last source column, inclusive; 0 for NULL. */
ORVEL_EXPORT int orvel_node_get_end_column(orvel_node *node);

/* ---- Typed fields -----------------------------------------------------
 *
 * String getters return the node's own copy: valid until the field is set
 * again or the node is freed; never write to it or free it. String setters
 * copy their argument (it may be the node's own current value). */

/* Text of code block, HTML block, text, code, raw HTML nodes (node-owned; ""
 * when unset); NULL for other types or NULL. */
ORVEL_EXPORT const char *orvel_node_get_literal(orvel_node *node);
/* Copies the string (NULL or "" clears it); 1, or 0 on a wrong type. */
ORVEL_EXPORT int orvel_node_set_literal(orvel_node *node, const char *content);
/* Heading level 1..6; 0 for other types or NULL. */
ORVEL_EXPORT int orvel_node_get_heading_level(orvel_node *node);
/* Sets a heading's level (1..6); 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_set_heading_level(orvel_node *node, int level);
/* List type of a list; ORVEL_LIST_NONE otherwise. */
ORVEL_EXPORT orvel_list_type orvel_node_get_list_type(orvel_node *node);
/* Sets a list's type (bullet or ordered only); 1, or 0 when refused (also
 * for any other int). */
ORVEL_EXPORT int orvel_node_set_list_type(orvel_node *node, orvel_list_type type);
/* Delimiter of a list; ORVEL_DELIM_NONE otherwise. */
ORVEL_EXPORT orvel_delim_type orvel_node_get_list_delim(orvel_node *node);
/* Sets a list's delimiter (period or paren only); 1, or 0 when refused (also
 * for any other int). */
ORVEL_EXPORT int orvel_node_set_list_delim(orvel_node *node, orvel_delim_type delim);
/* Start number of a list; 0 otherwise. */
ORVEL_EXPORT int orvel_node_get_list_start(orvel_node *node);
/* Sets a list's start number (>= 0); 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_set_list_start(orvel_node *node, int start);
/* 1 if the list is tight; 0 otherwise. */
ORVEL_EXPORT int orvel_node_get_list_tight(orvel_node *node);
/* Tight exactly when tight == 1; 1, or 0 on a wrong type. */
ORVEL_EXPORT int orvel_node_set_list_tight(orvel_node *node, int tight);
/* Info string of a code block (node-owned; "" when unset); NULL otherwise. */
ORVEL_EXPORT const char *orvel_node_get_fence_info(orvel_node *node);
/* Copies the info string of a code block; 1, or 0 on a wrong type. */
ORVEL_EXPORT int orvel_node_set_fence_info(orvel_node *node, const char *info);
/* URL of a link or image (node-owned; "" when unset); NULL otherwise. */
ORVEL_EXPORT const char *orvel_node_get_url(orvel_node *node);
/* Copies the URL of a link or image; 1, or 0 on a wrong type. */
ORVEL_EXPORT int orvel_node_set_url(orvel_node *node, const char *url);
/* Title of a link or image (node-owned; "" when unset); NULL otherwise. */
ORVEL_EXPORT const char *orvel_node_get_title(orvel_node *node);
/* Copies the title of a link or image; 1, or 0 on a wrong type. */
ORVEL_EXPORT int orvel_node_set_title(orvel_node *node, const char *title);
/* Enter text of a custom block or inline (node-owned; ""); NULL otherwise. */
ORVEL_EXPORT const char *orvel_node_get_on_enter(orvel_node *node);
/* Copies the enter text of a custom node; 1, or 0 on a wrong type. */
ORVEL_EXPORT int orvel_node_set_on_enter(orvel_node *node, const char *on_enter);
/* Exit text of a custom block or inline (node-owned; ""); NULL otherwise. */
ORVEL_EXPORT const char *orvel_node_get_on_exit(orvel_node *node);
/* Copies the exit text of a custom node; 1, or 0 on a wrong type. */
ORVEL_EXPORT int orvel_node_set_on_exit(orvel_node *node, const char *on_exit);

/* Alignment of a table cell; ORVEL_ALIGN_NONE for other types or NULL. The
 * parser gives every cell of a column the alignment of the column. */
ORVEL_EXPORT orvel_table_align orvel_node_get_table_cell_alignment(orvel_node *node);
/* Sets a table cell's alignment (none, left, center, right); 1, or 0 when
 * refused. */
ORVEL_EXPORT int orvel_node_set_table_cell_alignment(orvel_node *node, orvel_table_align alignment);
/* 1 if the node is a table row marked as the header row; 0 otherwise. Only
 * a table's first row is written as its header; the mark is ignored on the
 * other rows. */
ORVEL_EXPORT int orvel_node_get_table_row_header(orvel_node *node);
/* Marks a table row as header row exactly when header == 1; 1, or 0 on a
 * wrong type. */
ORVEL_EXPORT int orvel_node_set_table_row_header(orvel_node *node, int header);
/* Task state of a list item; ORVEL_TASK_NONE for other types or NULL. */
ORVEL_EXPORT orvel_task_state orvel_node_get_task_state(orvel_node *node);
/* Sets a list item's task state (none, unchecked, checked); 1, or 0 when
 * refused. */
ORVEL_EXPORT int orvel_node_set_task_state(orvel_node *node, orvel_task_state state);
/* Label of a footnote definition or reference as written, without "[^" and
 * "]" (node-owned; "" when unset); NULL for other types or NULL. A reference
 * refers to the definition whose label matches as link labels match
 * (case-insensitive, whitespace runs collapsed). */
ORVEL_EXPORT const char *orvel_node_get_footnote_label(orvel_node *node);
/* Copies the label of a footnote definition or reference; 1, or 0 on a
 * wrong type. */
ORVEL_EXPORT int orvel_node_set_footnote_label(orvel_node *node, const char *label);

/* ---- Tree editing -----------------------------------------------------
 *
 * Edits keep the tree consistent: an insertion is refused (0, nothing
 * changes) when either node is NULL, when the parent cannot hold the child's
 * type (see the node types), when the child is a document, or when it would
 * make a node its own ancestor. A node moved by an insertion is first
 * detached from wherever it was. A detached node belongs to the caller. */

/* Frees the node and its whole subtree (after detaching it); NULL is ignored. */
ORVEL_EXPORT void orvel_node_free(orvel_node *node);
/* Detaches the node from parent and siblings; its children stay. NULL ignored. */
ORVEL_EXPORT void orvel_node_unlink(orvel_node *node);
/* Moves sibling in before node; 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_insert_before(orvel_node *node, orvel_node *sibling);
/* Moves sibling in after node; 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_insert_after(orvel_node *node, orvel_node *sibling);
/* Puts new_node where old_node was and detaches old_node, which the caller
 * now owns (with its children); 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_replace(orvel_node *old_node, orvel_node *new_node);
/* Moves child in as node's first child; 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_prepend_child(orvel_node *node, orvel_node *child);
/* Moves child in as node's last child; 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_append_child(orvel_node *node, orvel_node *child);
/* Repairs inconsistent parent/sibling links below node (a caller that wrote
 * into nodes by other means), writing one line per repair to stream when it
 * is not NULL; returns the number of repairs (0 for NULL). An edit. */
ORVEL_EXPORT int orvel_node_check(orvel_node *node, FILE *stream);

/* ---- Walker -----------------------------------------------------------
 *
 * A walker visits the subtree of its root depth first, in document order,
 * and never leaves it (the root's siblings and parent are not visited).
 * Event rule: a leaf node gives one ORVEL_ITER_ENTER; a container gives
 * ORVEL_ITER_ENTER, then its children, then ORVEL_ITER_EXIT, even when it has
 * no children. The leaves are code block, HTML block, thematic break, text,
 * softbreak, linebreak, code and html_inline; every other type (custom nodes
 * included) is a container. After the root's last event, orvel_iter_next
 * returns ORVEL_ITER_DONE, and keeps returning it.
 *
 * A paragraph holding "a *b*" walks as: ENTER paragraph, ENTER text "a ",
 * ENTER emph, ENTER text "b", EXIT emph, EXIT paragraph, DONE.
 *
 * Edits during a walk. The walker computes its next step when it returns an
 * event, so between two calls of orvel_iter_next:
 *   - after an EXIT event, or an ENTER event on a leaf, the current node may
 *     be unlinked or freed;
 *   - after an ENTER event on a container, neither the container nor its
 *     first child may be removed or freed (the next step refers to them);
 *     move the walker on first, or reposition it with orvel_iter_reset;
 *   - a node inserted right after the current one (a new next sibling of a
 *     leaf or an exited node, a new first child of a container just entered)
 *     is not visited; nodes inserted further on are;
 *   - field setters (literal, URL, ...) are always safe.
 * A walker only reads the tree, so several walkers, on several threads, may
 * walk one document at once as long as nobody edits it. */

/* New walker over root, positioned before root's ENTER event; allocated from
 * root's allocator, owned by the caller (orvel_iter_free). The walker does not
 * own the nodes: the tree must outlive it. NULL for a NULL root. */
ORVEL_EXPORT orvel_iter *orvel_iter_new(orvel_node *root);
/* Frees the walker (not the nodes); NULL is ignored. */
ORVEL_EXPORT void orvel_iter_free(orvel_iter *iter);
/* Advances; returns ORVEL_ITER_ENTER, ORVEL_ITER_EXIT or ORVEL_ITER_DONE
 * (ORVEL_ITER_DONE for NULL). */
ORVEL_EXPORT orvel_event_type orvel_iter_next(orvel_iter *iter);
/* Makes (current, event_type) the current step, as if just returned, and
 * continues from there; current must lie in the walker's subtree. Ignored
 * for a NULL walker, for ENTER or EXIT with a NULL node and for any other
 * event than ENTER, EXIT or DONE. */
ORVEL_EXPORT void orvel_iter_reset(orvel_iter *iter, orvel_node *current, orvel_event_type event_type);
/* Current node; NULL before the first step, when done and for NULL. */
ORVEL_EXPORT orvel_node *orvel_iter_get_node(orvel_iter *iter);
/* Current event; ORVEL_ITER_NONE before the first step and for NULL. */
ORVEL_EXPORT orvel_event_type orvel_iter_get_event_type(orvel_iter *iter);
/* The root given at creation; NULL for NULL. */
ORVEL_EXPORT orvel_node *orvel_iter_get_root(orvel_iter *iter);
/* Merges each run of adjacent text nodes below root into the first one of the
 * run, freeing the others (pointers to them become invalid). A text root is
 * left as it is (its siblings are outside root). Parsed documents are
 * already consolidated. An edit; NULL is ignored. */
ORVEL_EXPORT void orvel_consolidate_text_nodes(orvel_node *root);

/* ---- Parsing ----------------------------------------------------------
 *
 * Parser options read: ORVEL_OPT_SOURCE_POS, ORVEL_OPT_CHECK_UTF8,
 * ORVEL_OPT_SMART_PUNCT. A parser's life: new, feed any number of times,
 * finish once, free. The parser, the document it builds and everything in
 * it are allocated from the parser's allocator. Input is UTF-8 (a leading
 * byte-order mark is dropped); lines end with LF, CR or CRLF. */

/* New parser using the allocator (NULL: the default allocator); free with
 * orvel_parser_free. Never NULL. */
ORVEL_EXPORT orvel_parser *orvel_parser_new_with_mem(int options, orvel_mem_allocator *mem);
/* As orvel_parser_new_with_mem with the default allocator. */
ORVEL_EXPORT orvel_parser *orvel_parser_new(int options);
/* Frees the parser, and the unfinished document if finish was never called;
 * a document already returned by finish stays the caller's. */
ORVEL_EXPORT void orvel_parser_free(orvel_parser *parser);
/* Feeds length bytes, cut anywhere (inside a line or a CRLF pair too); the
 * bytes are copied as needed and need not stay valid after the call. NUL
 * bytes become U+FFFD. Ignored after finish. */
ORVEL_EXPORT void orvel_parser_feed(orvel_parser *parser, const char *buffer, size_t length);
/* Ends the input and returns the document, which the caller now owns
 * (orvel_node_free; it may outlive the parser). Call once: a second call
 * returns NULL, and afterwards the parser may only be freed. */
ORVEL_EXPORT orvel_node *orvel_parser_finish(orvel_parser *parser);
/* Parses a whole buffer (not necessarily NUL-terminated) with the default
 * allocator; the caller owns the returned document (orvel_node_free). */
ORVEL_EXPORT orvel_node *orvel_parse_document(const char *buffer, size_t length, int options);
/* Parses an open stream to its end (read errors count as the end; the stream
 * is not closed); the caller owns the returned document (orvel_node_free). */
ORVEL_EXPORT orvel_node *orvel_parse_file(FILE *stream, int options);
/* Markdown to HTML in one call (parser and HTML writer options both read);
 * the caller frees the result with
 * orvel_get_default_mem_allocator()->release. */
ORVEL_EXPORT char *orvel_markdown_to_html(const char *text, size_t length, int options);

/* ---- Writers ----------------------------------------------------------
 *
 * Each writer renders root and its subtree (any node, not only a document)
 * and returns a new NUL-terminated string that the caller owns, allocated
 * with root's allocator: free it with that allocator's release. Writers read
 * the tree only: they never modify it, allocate into it or write into its
 * strings, so one document may be rendered by several threads at once.
 * Each returns NULL for a NULL root. width (text writers) is the column at
 * which lines wrap; 0 or below means no wrapping. Output past 1073741823
 * bytes aborts (see above). */

/* HTML fragment. Reads ORVEL_OPT_SOURCE_POS, ORVEL_OPT_HARD_BREAKS,
 * ORVEL_OPT_NO_BREAKS and ORVEL_OPT_RAW_HTML. */
ORVEL_EXPORT char *orvel_render_html(orvel_node *root, int options);
/* CommonMark XML document (with XML declaration and DOCTYPE). Reads
 * ORVEL_OPT_SOURCE_POS. */
ORVEL_EXPORT char *orvel_render_xml(orvel_node *root, int options);
/* CommonMark text that parses back to the same tree, wrapped at width.
 * Reads ORVEL_OPT_HARD_BREAKS, ORVEL_OPT_NO_BREAKS, ORVEL_OPT_SMART_PUNCT. */
ORVEL_EXPORT char *orvel_render_commonmark(orvel_node *root, int options, int width);
/* groff man body (no .TH line), wrapped at width. Raw HTML is dropped.
 * Reads ORVEL_OPT_HARD_BREAKS and ORVEL_OPT_NO_BREAKS. Output with a table
 * starts with the line '\" t, which makes man run tbl; a page header goes
 * after that line. */
ORVEL_EXPORT char *orvel_render_man(orvel_node *root, int options, int width);
/* LaTeX body (no preamble; links need the hyperref package, images
 * graphicx), wrapped at width. Raw HTML is dropped. Reads
 * ORVEL_OPT_HARD_BREAKS and ORVEL_OPT_NO_BREAKS. */
ORVEL_EXPORT char *orvel_render_latex(orvel_node *root, int options, int width);

/* ---- Streaming output ------------------------------------------------- */

/* Output formats of the streaming functions. */
typedef enum orvel_format {
  ORVEL_FORMAT_HTML = 0,
  ORVEL_FORMAT_XML = 1,
  ORVEL_FORMAT_COMMONMARK = 2,
  ORVEL_FORMAT_MAN = 3,
  ORVEL_FORMAT_LATEX = 4
} orvel_format;

/* Receives the next length (> 0) bytes of output: not NUL-terminated, valid
 * only during the call. Returns 0 to go on; any other value stops the
 * conversion, which then returns that value. */
typedef int (*orvel_write_fn)(const char *bytes, size_t length, void *context);

/* Ends the parser's input and writes the document in format through write:
 * the same bytes as the writer of that format returns for the finished
 * document (options: the parser's; width as for the writers, ignored by
 * html and xml). The whole tree is not built: each top-level block is
 * parsed for inlines, written and freed before the next, and output is
 * handed to write in pieces as blocks finish, so memory stays near the
 * size of the block structure however long the output. Two cases need the
 * complete document first and are written whole at the end: footnote
 * definitions (with ORVEL_OPT_FOOTNOTES), and man output of a document
 * holding a table (with ORVEL_OPT_TABLES), whose first line must name the
 * tbl preprocessor. Returns 0 when all
 * was written, or the nonzero value a write returned to stop early; the
 * parser is then finished (orvel_parser_finish returns NULL; free it with
 * orvel_parser_free). Returns -1 and changes nothing for a NULL parser or
 * write, a finished parser or an unknown format. */
ORVEL_EXPORT int orvel_parser_finish_to(orvel_parser *parser, orvel_format format, int width, orvel_write_fn write,
                                        void *context);
/* Parses length bytes of text (NULL when length is 0) with the default
 * allocator and writes them as orvel_parser_finish_to does; returns as it
 * does (-1 also for NULL text with a nonzero length). When the text holds
 * no "]:" (so no link reference definition), each top-level block is
 * written and freed as soon as it is read, and memory stays small however
 * long the document; otherwise the block structure is read whole first,
 * since a definition may come after the links that use it. */
ORVEL_EXPORT int orvel_convert(const char *text, size_t length, orvel_format format, int options, int width,
                               orvel_write_fn write, void *context);

#ifdef __cplusplus
}
#endif

#endif /* ORVEL_H */
