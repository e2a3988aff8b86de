// SPDX-License-Identifier: MIT
// Hostile shapes through every writer: trees nested tens of thousands deep
// (built through the node API, so also shapes the parser never makes: links
// in links, items in custom blocks), huge paragraphs wrapped at small
// widths, long runs of characters every writer must escape. Each case is
// rendered at sizes n and 2n; output bytes and allocator calls must grow
// by about 2, and nothing may stay allocated. Every case runs on a thread
// with a small stack, so recursion over document depth anywhere (parse,
// render, free) overflows it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"

namespace {

// Sizes at which constant overheads are small against the growth measured;
// smaller under the sanitizers, which slow every allocation down.
#if defined(__SANITIZE_ADDRESS__)
constexpr int depth_n = 5000;
// Number of repetitions of a case's pattern, not bytes; the larger document of each pair gets
// twice as many.
constexpr size_t text_n = 4000;
// With the larger tree at least 10000 levels deep, this leaves about 52 bytes per level, too
// little for a chain of sanitized stack frames.
constexpr size_t stack_bytes = 512 * 1024;
#else
// Wrapping steps in the smaller tree; the larger one gets 40000. Some cases add two nodes per
// step, so the real depth can be about twice that.
constexpr int depth_n = 20000;
constexpr size_t text_n = 10000;
// 262144 bytes over 40000 levels is under 7 bytes per level, less than a single return address, so
// one call per level cannot fit.
constexpr size_t stack_bytes = 256 * 1024;
#endif

// Runs body on a new thread and waits for it. Because of the join, body may refer to the caller's
// locals, and the test does not end before its checks have run.
void on_small_stack(const std::function<void()> &body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  // pthread_create takes a plain function pointer, which a lambda without captures converts to;
  // the body itself travels through the void pointer.
  void *(*run)(void *) = [](void *f) -> void * {
    (*static_cast<const std::function<void()> *>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()> *>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Nodes must come from the counting allocator, or neither the allocation counts nor the check for
// returned blocks would see them.
orvel_node *make(orvel_node_type type) { return orvel_node_new_with_mem(type, counting_allocator()); }

orvel_node *text(const char *literal) {
  orvel_node *t = make(ORVEL_NODE_TEXT);
  orvel_node_set_literal(t, literal);
  return t;
}

// A document holding `depth` nested containers made by `wrap`, which is
// given the current innermost node and returns the new innermost one; the
// innermost gets `leaf`.
orvel_node *nest(int depth, orvel_node *(*wrap)(orvel_node *), orvel_node *(*leaf)(orvel_node *)) {
  // Built in a loop, as the builder runs on the small stack too. With emphasis and depth 2 the
  // result is document, paragraph, emph holding "x " and an emph, which holds "x " and "end". The
  // caller frees the document.
  orvel_node *document = make(ORVEL_NODE_DOCUMENT);
  orvel_node *inner = document;
  for (int i = 0; i < depth; i++) inner = wrap(inner);
  leaf(inner);
  return document;
}

// Returns the child so that calls can be chained downwards. The check is an EXPECT because an
// ASSERT cannot be used in a function that returns a value.
orvel_node *append(orvel_node *parent, orvel_node *child) {
  EXPECT_EQ(orvel_node_append_child(parent, child), 1)
      << orvel_node_get_type_string(child) << " into " << orvel_node_get_type_string(parent);
  return child;
}

// Inline nesting needs a paragraph first.
orvel_node *paragraph_then(orvel_node *inner, orvel_node_type type) {
  // True in the first step only; after that inner is the inline node made by the step before.
  if (orvel_node_get_type(inner) == ORVEL_NODE_DOCUMENT) inner = append(inner, make(ORVEL_NODE_PARAGRAPH));
  orvel_node *node = append(inner, make(type));
  if (type == ORVEL_NODE_LINK || type == ORVEL_NODE_IMAGE) {
    orvel_node_set_url(node, "/u");
    orvel_node_set_title(node, "t");
  }
  if (type == ORVEL_NODE_CUSTOM_INLINE) {
    orvel_node_set_on_enter(node, "<");
    orvel_node_set_on_exit(node, ">");
  }
  append(node, text("x "));  // text at every level exercises wrapping and escaping
  return node;
}

orvel_node *leaf_paragraph(orvel_node *inner) {
  // The list cases hand over a list as the innermost node, and the paragraph needs an item around
  // it.
  if (orvel_node_get_type(inner) == ORVEL_NODE_LIST) inner = append(inner, make(ORVEL_NODE_ITEM));
  orvel_node *p = append(inner, make(ORVEL_NODE_PARAGRAPH));
  append(p, text("end of it"));
  return p;
}
orvel_node *leaf_text(orvel_node *inner) { return append(inner, text("end")); }

// One shape: wrap adds a level and returns the node to go on from, leaf fills the last one. Both
// are plain function pointers, so the lambdas in the table must not capture.
struct deep_case {
  const char *name;
  orvel_node *(*wrap)(orvel_node *);
  orvel_node *(*leaf)(orvel_node *);
  // Content at every level puts a line with the whole indentation prefix
  // at every level: CommonMark output is quadratic in depth by its nature.
  bool skip_commonmark = false;
};

const deep_case deep_cases[] = {
    {"block_quotes", [](orvel_node *in) { return append(in, make(ORVEL_NODE_BLOCK_QUOTE)); }, leaf_paragraph},
    {"bullet_lists",
     [](orvel_node *in) {
       // From the second step on, the innermost node is the previous list, so the new list is put
       // in an item of it.
       if (orvel_node_get_type(in) == ORVEL_NODE_LIST) in = append(in, make(ORVEL_NODE_ITEM));
       orvel_node *list = append(in, make(ORVEL_NODE_LIST));
       orvel_node_set_list_type(list, ORVEL_LIST_BULLET);
       return list;
     },
     leaf_paragraph},
    {"ordered_lists_with_paragraphs",
     [](orvel_node *in) {
       // Each item holds a paragraph and then the next list, so there is text at each level below
       // the first list.
       if (orvel_node_get_type(in) == ORVEL_NODE_LIST) {
         in = append(in, make(ORVEL_NODE_ITEM));
         append(append(in, make(ORVEL_NODE_PARAGRAPH)), text("a"));
       }
       orvel_node *list = append(in, make(ORVEL_NODE_LIST));
       orvel_node_set_list_type(list, ORVEL_LIST_ORDERED);
       orvel_node_set_list_start(list, 7);
       orvel_node_set_list_tight(list, 0);
       return list;
     },
     leaf_paragraph, true},
    {"custom_blocks_holding_items",
     [](orvel_node *in) {
       orvel_node *custom = append(in, make(ORVEL_NODE_CUSTOM_BLOCK));
       orvel_node_set_on_enter(custom, "{");
       orvel_node_set_on_exit(custom, "}");
       // Returning the item makes the next custom block its child, so the two types alternate and
       // each step adds two levels.
       return append(custom, make(ORVEL_NODE_ITEM));
     },
     leaf_paragraph, true},
    {"emphasis", [](orvel_node *in) { return paragraph_then(in, ORVEL_NODE_EMPH); }, leaf_text},
    {"strong", [](orvel_node *in) { return paragraph_then(in, ORVEL_NODE_STRONG); }, leaf_text},
    {"links_in_links", [](orvel_node *in) { return paragraph_then(in, ORVEL_NODE_LINK); }, leaf_text},
    {"images_in_images", [](orvel_node *in) { return paragraph_then(in, ORVEL_NODE_IMAGE); }, leaf_text},
    {"custom_inlines", [](orvel_node *in) { return paragraph_then(in, ORVEL_NODE_CUSTOM_INLINE); }, leaf_text},
    {"emphasis_in_heading",
     [](orvel_node *in) {
       if (orvel_node_get_type(in) == ORVEL_NODE_DOCUMENT) in = append(in, make(ORVEL_NODE_HEADING));
       orvel_node *emph = append(in, make(ORVEL_NODE_EMPH));
       append(emph, text("h "));
       return emph;
     },
     leaf_text},
};

// What one render took: the length of its output, and its allocations and resizes added together,
// so that growing a buffer in many small steps counts as well.
struct cost {
  size_t bytes;
  long allocations;
};

typedef char *(*writer_fn)(orvel_node *, int, int);

// The HTML and XML writers take no width; these wrappers drop it so that the five writers share
// one signature.
char *html(orvel_node *n, int options, int) { return orvel_render_html(n, options); }
char *xml(orvel_node *n, int options, int) { return orvel_render_xml(n, options); }

struct writer {
  const char *name;
  writer_fn render;
};

// orvel_render_commonmark has to be stored directly: DeepTrees::run recognises it by its address
// to skip it, and a wrapper would defeat that.
const writer writers[] = {
    {"html", html},
    {"xml", xml},
    {"commonmark", orvel_render_commonmark},
    {"man", orvel_render_man},
    {"latex", orvel_render_latex},
};

// Measures by difference, as the counters run on over the whole test. The output is released
// before returning, so renders do not add up in the leak check.
cost render_cost(orvel_node *document, writer_fn render, int width) {
  long before = counting_allocator_stats().allocations + counting_allocator_stats().resizes;
  char *out = render(document, ORVEL_OPT_SOURCE_POS, width);
  cost c{strlen(out), counting_allocator_stats().allocations + counting_allocator_stats().resizes - before};
  counting_allocator()->release(out);
  return c;
}

// Allows a factor of 2.2 plus 64, which absorbs fixed costs and rounding. If the small render
// gives 1000 bytes, the large one may give 2264; quadratic growth would give about 4000 and fail.
void expect_linear(const cost &small, const cost &large, const std::string &what) {
  EXPECT_LE(large.bytes, small.bytes * 22 / 10 + 64) << what << ": bytes " << small.bytes << " -> " << large.bytes;
  EXPECT_LE(large.allocations, small.allocations * 22 / 10 + 64)
      << what << ": allocator calls " << small.allocations << " -> " << large.allocations;
}

class DeepTrees : public testing::TestWithParam<deep_case> {
 protected:
  void run();
};

// The whole of run() goes to the small stack: building, rendering and freeing. Capturing this is
// sound because on_small_stack waits for the thread.
TEST_P(DeepTrees, EveryWriterIsLinearInDepth) { on_small_stack([this] { run(); }); }

void DeepTrees::run() {
  const int n = depth_n;
  counting_allocator_reset();
  orvel_node *small = nest(n, GetParam().wrap, GetParam().leaf);
  orvel_node *large = nest(2 * n, GetParam().wrap, GetParam().leaf);
  for (const writer &w : writers) {
    if (GetParam().skip_commonmark && w.render == orvel_render_commonmark) continue;
    for (int width : {0, 30}) {
      // The compiler may evaluate the two renders in either order; that does no harm, as each
      // takes its own difference of the counters.
      expect_linear(render_cost(small, w.render, width), render_cost(large, w.render, width),
                    std::string(w.name) + " width " + std::to_string(width));
    }
  }
  orvel_node_free(small);
  orvel_node_free(large);
  // Comes after both trees are freed, so a block still held was kept by a writer, the builder or
  // the freeing itself.
  EXPECT_ALL_BLOCKS_RETURNED();
}

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, DeepTrees, testing::ValuesIn(deep_cases),
                         [](const testing::TestParamInfo<deep_case> &info) { return std::string(info.param.name); });

std::string repeat(const std::string &s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; i++) out += s;
  return out;
}

// make is called with n and 2n and should return about twice as much text the second time, as
// expect_linear compares the two renders on that footing.
struct parsed_case {
  const char *name;
  std::function<std::string(size_t)> make;
};

// Parsed documents whose rendering does the most work per input byte.
const parsed_case parsed_cases[] = {
    {"words", [](size_t n) { return repeat("word ", n) + "\n"; }},
    {"one_long_word", [](size_t n) { return repeat("abcde", n) + "\n"; }},
    {"words_and_numbers", [](size_t n) { return repeat("a 1. 2) ", n) + "\n"; }},
    {"space_runs", [](size_t n) { return repeat("b     ", n) + "\n"; }},
    {"soft_breaks", [](size_t n) { return repeat("a b\n", n); }},
    {"hard_breaks", [](size_t n) { return repeat("a  \n", n); }},
    {"markdown_punctuation", [](size_t n) { return repeat("\\*\\_\\[\\]\\`\\<\\>\\#\\!\\| ", n) + "\n"; }},
    {"latex_and_groff_specials", [](size_t n) { return repeat("$%&~^{}\\\\ '. \xE2\x80\x9C\xE2\x80\x94 ", n) + "\n"; }},
    {"line_start_dots", [](size_t n) { return repeat("a\n.b\n'c\n", n); }},
    {"wrapped_heading", [](size_t n) { return "# " + repeat("word ", n) + "\n"; }},
    {"many_links", [](size_t n) { return repeat("[a *b*](/u \"t\") <http://x.y> ", n) + "\n"; }},
    {"many_items", [](size_t n) { return repeat("1. a\n", n); }},
    {"many_loose_items_in_quote", [](size_t n) { return repeat("> - a\n>\n", n); }},
    {"code_block_of_fences", [](size_t n) { return "    " + repeat("```", n) + "\n    ~~~\n"; }},
    {"code_spans_of_backticks", [](size_t n) { return repeat("`` ` `` ", n) + "\n"; }},
    {"nested_quotes_words", [](size_t n) { return repeat(">", 100) + repeat(" w", n) + "\n"; }},
    {"deep_quotes", [](size_t n) { return repeat("> ", n) + "a\n"; }},
    {"deep_mixed_containers", [](size_t n) { return repeat("> 1. - ", n / 3) + "a\n"; }},
    {"deep_emphasis", [](size_t n) { return repeat("*a ", n) + repeat(" b*", n) + "\n"; }},
    {"deep_images", [](size_t n) { return repeat("![", n) + "a" + repeat("](/u)", n) + "\n"; }},
};

// Counterpart of DeepTrees for trees that come from the parser, so parsing has to manage on the
// small stack as well.
class ParsedDocuments : public testing::TestWithParam<parsed_case> {
 protected:
  void run();
};

TEST_P(ParsedDocuments, EveryWriterIsLinear) { on_small_stack([this] { run(); }); }

void ParsedDocuments::run() {
  const size_t n = text_n;
  counting_allocator_reset();
  std::string small_text = GetParam().make(n), large_text = GetParam().make(2 * n);
  orvel_parser *parser = orvel_parser_new_with_mem(ORVEL_OPT_SMART_PUNCT, counting_allocator());
  orvel_parser_feed(parser, small_text.data(), small_text.size());
  orvel_node *small = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  // Each document gets a parser of its own; the first one was finished and freed above, and its
  // tree lives on.
  parser = orvel_parser_new_with_mem(ORVEL_OPT_SMART_PUNCT, counting_allocator());
  orvel_parser_feed(parser, large_text.data(), large_text.size());
  orvel_node *large = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  for (const writer &w : writers) {
    // Width 1 is narrower than nearly any word and so presses for as many line breaks as possible.
    // No writer is skipped here: the deeply nested inputs hold a single line of text, so a long
    // prefix is not repeated at each level.
    for (int width : {0, 1, 30}) {
      expect_linear(render_cost(small, w.render, width), render_cost(large, w.render, width),
                    std::string(w.name) + " width " + std::to_string(width));
    }
  }
  orvel_node_free(small);
  orvel_node_free(large);
  EXPECT_ALL_BLOCKS_RETURNED();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParsedDocuments, testing::ValuesIn(parsed_cases),
                         [](const testing::TestParamInfo<parsed_case> &info) { return std::string(info.param.name); });

}  // namespace
