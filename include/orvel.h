// SPDX-License-Identifier: MIT
/*
 * liborvel: CommonMark parsing and rendering behind a plain C API.
 *
 * Conventions: accessors accept a NULL node and then return NULL, 0 or false.
 * Setters and tree edits return 1 when done and 0 when refused (nothing changes).
 * Strings returned by node getters stay owned by the node. Text returned by the
 * writers belongs to the caller, who frees it with the release function of the
 * allocator of the rendered root (orvel_markdown_to_html: the default allocator).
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

#define ORVEL_VERSION 0x001E02
#define ORVEL_VERSION_STRING "0.30.2"

/* (major << 16) | (minor << 8) | patch: 0x001E02. */
ORVEL_EXPORT int orvel_version(void);
/* "0.30.2"; static storage, never freed. */
ORVEL_EXPORT const char *orvel_version_string(void);

/* ---- Memory ----------------------------------------------------------- */

/* Allocator record. Neither allocating entry may return NULL; release
 * accepts NULL. The library never copies or frees the record itself. */
typedef struct orvel_mem_allocator {
  void *(*zeroed_alloc)(size_t count, size_t size);
  void *(*resize)(void *block, size_t new_size);
  void (*release)(void *block);
} orvel_mem_allocator;

/* The process-wide default allocator (calloc/realloc/free, aborting on
 * exhaustion); always the same record, never NULL. */
ORVEL_EXPORT orvel_mem_allocator *orvel_get_default_mem_allocator(void);

/* ---- Option bits (one int passed to the parser and to every writer) ---- */

#define ORVEL_OPT_NONE 0
#define ORVEL_OPT_SOURCE_POS 0x2
#define ORVEL_OPT_HARD_BREAKS 0x4
#define ORVEL_OPT_NO_BREAKS 0x10
#define ORVEL_OPT_CHECK_UTF8 0x200
#define ORVEL_OPT_SMART_PUNCT 0x400
#define ORVEL_OPT_RAW_HTML 0x20000

/* ---- Node types and constants ----------------------------------------- */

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
  ORVEL_NODE_IMAGE = 20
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

typedef enum orvel_event_type {
  ORVEL_ITER_NONE = 0,
  ORVEL_ITER_DONE = 1,
  ORVEL_ITER_ENTER = 2,
  ORVEL_ITER_EXIT = 3
} orvel_event_type;

typedef struct orvel_node orvel_node;
typedef struct orvel_iter orvel_iter;
typedef struct orvel_parser orvel_parser;

/* ---- Node creation ---------------------------------------------------- */

/* New detached node of the given type from the allocator; caller owns it
 * (orvel_node_free). Never NULL. */
ORVEL_EXPORT orvel_node *orvel_node_new_with_mem(orvel_node_type type, orvel_mem_allocator *mem);
/* As orvel_node_new_with_mem with the default allocator. */
ORVEL_EXPORT orvel_node *orvel_node_new(orvel_node_type type);

/* ---- Structure and identity ------------------------------------------- */

/* The node's type; ORVEL_NODE_NONE for NULL. */
ORVEL_EXPORT orvel_node_type orvel_node_get_type(orvel_node *node);
/* Static type name ("paragraph", ...); "NONE" for NULL, "<unknown>" past 20. */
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

/* ---- Typed fields ----------------------------------------------------- */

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
/* Sets a list's type (bullet or ordered only); 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_set_list_type(orvel_node *node, orvel_list_type type);
/* Delimiter of a list; ORVEL_DELIM_NONE otherwise. */
ORVEL_EXPORT orvel_delim_type orvel_node_get_list_delim(orvel_node *node);
/* Sets a list's delimiter (period or paren only); 1, or 0 when refused. */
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

/* ---- Tree editing ----------------------------------------------------- */

/* Frees the node and its whole subtree (after detaching it); NULL is ignored. */
ORVEL_EXPORT void orvel_node_free(orvel_node *node);
/* Detaches the node from parent and siblings; its children stay. NULL ignored. */
ORVEL_EXPORT void orvel_node_unlink(orvel_node *node);
/* Moves sibling in before node; 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_insert_before(orvel_node *node, orvel_node *sibling);
/* Moves sibling in after node; 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_insert_after(orvel_node *node, orvel_node *sibling);
/* Puts new_node where old_node was and detaches old_node (caller owns it). */
ORVEL_EXPORT int orvel_node_replace(orvel_node *old_node, orvel_node *new_node);
/* Moves child in as node's first child; 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_prepend_child(orvel_node *node, orvel_node *child);
/* Moves child in as node's last child; 1, or 0 when refused. */
ORVEL_EXPORT int orvel_node_append_child(orvel_node *node, orvel_node *child);
/* Repairs broken links below node, reporting each on stream; returns the
 * number of repairs (0 for NULL). */
ORVEL_EXPORT int orvel_node_check(orvel_node *node, FILE *stream);

/* ---- Walker ----------------------------------------------------------- */

/* New walker over root (root's allocator; free with orvel_iter_free); NULL
 * for a NULL root. */
ORVEL_EXPORT orvel_iter *orvel_iter_new(orvel_node *root);
/* Frees the walker (not the nodes). */
ORVEL_EXPORT void orvel_iter_free(orvel_iter *iter);
/* Advances; returns ORVEL_ITER_ENTER, ORVEL_ITER_EXIT or ORVEL_ITER_DONE. */
ORVEL_EXPORT orvel_event_type orvel_iter_next(orvel_iter *iter);
/* Makes (current, event_type) the current step, continuing from there. */
ORVEL_EXPORT void orvel_iter_reset(orvel_iter *iter, orvel_node *current, orvel_event_type event_type);
/* Current node; NULL before the first step and when done. */
ORVEL_EXPORT orvel_node *orvel_iter_get_node(orvel_iter *iter);
/* Current event; ORVEL_ITER_NONE before the first step. */
ORVEL_EXPORT orvel_event_type orvel_iter_get_event_type(orvel_iter *iter);
/* The root given at creation. */
ORVEL_EXPORT orvel_node *orvel_iter_get_root(orvel_iter *iter);
/* Merges adjacent text nodes below root; NULL is ignored. */
ORVEL_EXPORT void orvel_consolidate_text_nodes(orvel_node *root);

/* ---- Parsing ---------------------------------------------------------- */

/* New parser (free with orvel_parser_free). Never NULL. */
ORVEL_EXPORT orvel_parser *orvel_parser_new_with_mem(int options, orvel_mem_allocator *mem);
/* As orvel_parser_new_with_mem with the default allocator. */
ORVEL_EXPORT orvel_parser *orvel_parser_new(int options);
/* Frees the parser; a document already returned by finish stays the caller's. */
ORVEL_EXPORT void orvel_parser_free(orvel_parser *parser);
/* Feeds length bytes (any piece size; NUL bytes allowed). */
ORVEL_EXPORT void orvel_parser_feed(orvel_parser *parser, const char *buffer, size_t length);
/* Ends the input and returns the document, which the caller now owns. Call once. */
ORVEL_EXPORT orvel_node *orvel_parser_finish(orvel_parser *parser);
/* Parses a whole buffer; the caller owns the returned document. */
ORVEL_EXPORT orvel_node *orvel_parse_document(const char *buffer, size_t length, int options);
/* Parses an open stream to its end (not closed); the caller owns the document. */
ORVEL_EXPORT orvel_node *orvel_parse_file(FILE *stream, int options);
/* Markdown to HTML in one call; caller frees the result with the default
 * allocator's release. */
ORVEL_EXPORT char *orvel_markdown_to_html(const char *text, size_t length, int options);

/* ---- Writers (result owned by the caller; root's allocator) ------------ */

/* HTML fragment. */
ORVEL_EXPORT char *orvel_render_html(orvel_node *root, int options);
/* CommonMark XML document. */
ORVEL_EXPORT char *orvel_render_xml(orvel_node *root, int options);
/* CommonMark text wrapped at width (0: no wrapping). */
ORVEL_EXPORT char *orvel_render_commonmark(orvel_node *root, int options, int width);
/* groff man source wrapped at width (0: no wrapping). */
ORVEL_EXPORT char *orvel_render_man(orvel_node *root, int options, int width);
/* LaTeX body wrapped at width (0: no wrapping). */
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
 * html and xml). The whole tree is never built: each top-level block is
 * parsed for inlines, written and freed before the next, and output is
 * handed to write in pieces as blocks finish, so memory stays near the
 * size of the block structure however long the output. Returns 0 when all
 * was written, or the nonzero value a write returned to stop early; the
 * parser is then finished (orvel_parser_finish returns NULL; free it with
 * orvel_parser_free). Returns -1 and changes nothing for a NULL parser or
 * write, a finished parser or an unknown format. */
ORVEL_EXPORT int orvel_parser_finish_to(orvel_parser *parser, orvel_format format, int width, orvel_write_fn write,
                                        void *context);
/* Parses length bytes of text (NULL when length is 0) with the default
 * allocator and writes them as orvel_parser_finish_to does; returns as it
 * does (-1 also for NULL text with a nonzero length). */
ORVEL_EXPORT int orvel_convert(const char *text, size_t length, orvel_format format, int options, int width,
                               orvel_write_fn write, void *context);

#ifdef __cplusplus
}
#endif

#endif /* ORVEL_H */
