// SPDX-License-Identifier: MIT
// Random documents through the whole library: every parser option set, one
// piece or many, every writer at several widths, validation, walking,
// consolidation, random edits and freeing. Sanitizer builds are the crash
// oracle; the checks here catch silent faults: a different tree when input
// arrives in pieces, broken links, leaked or foreign blocks, control bytes in
// XML, invalid UTF-8 out of valid input, unsafe HTML without the raw option.
//
// ORVEL_ROBUSTNESS_DOCS and ORVEL_ROBUSTNESS_SEED (environment) scale a run up
// for long campaigns.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"
#include "support/markdown_generator.h"
#include "tree/node.h"

using namespace orvel;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Used when ORVEL_ROBUSTNESS_DOCS is unset. The inline test runs a third of it and the entry point
// test a tenth, so 400 means 400, 133 and 40 documents; the 1500 below means 1500, 500 and 150.
constexpr int default_documents = 400;
#else
constexpr int default_documents = 1500;
#endif

// The fallback applies just when the variable is unset. A value that does not start with a number
// reads as 0, which as a document count means that nothing runs.
long env_number(const char *name, long fallback) {
  const char *value = getenv(name);
  return value != nullptr ? strtol(value, nullptr, 10) : fallback;
}

// Copies a rendered text and gives its block back at once, so callers have nothing to free. The
// text must come from a tree built on counting_allocator(); text from the default allocator goes
// through release() further down.
std::string take(char *text) {
  std::string out(text);
  counting_allocator()->release(text);
  return out;
}

// Decodes by hand, so the writers' output is judged independently of the library's own UTF-8 code.
// The lead byte ranges already refuse stray continuation bytes, C0, C1 and F5 upwards.
bool valid_utf8(const std::string &s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    uint32_t min;
    if (c < 0x80) {
      i++;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, min = 0x10000;
    } else {
      return false;
    }
    // The last byte of the sequence is at i + extra and must lie inside the string; this test also
    // keeps the loop below from reading past the end.
    if (i + extra >= s.size()) return false;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // continuation bytes.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; k++) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses what the byte ranges let through: E0 80 80 decodes to 0, below the minimum 0x800
    // (overlong); ED A0 80 gives 0xD800, a surrogate; F4 90 80 80 gives 0x110000, past the last
    // code point.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so bytes from 0x80 up must pass
  // through unsigned char where char is signed.
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Bytes that XML 1.0 forbids.
bool has_xml_control_byte(const std::string &s) {
  // The loop variable has to be unsigned: as a signed char, each byte of a multi-byte UTF-8
  // character would be negative and count as a control byte.
  for (unsigned char c : s) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return false;
}

// Link structure, containment rule, and no adjacent text siblings (the
// parser always merges them). Returns a description of the first fault.
std::string structural_fault(orvel_node *root, bool merged_text) {
  // Nodes are counted twice, once by the iterator's enter events and once by following the raw
  // pointers; a difference means that one of the two walks missed or repeated a part of the tree.
  long enters = 0, nodes = 0;
  orvel_iter *iter = orvel_iter_new(root);
  orvel_event_type ev;
  while ((ev = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    if (ev == ORVEL_ITER_ENTER) enters++;
  }
  orvel_iter_free(iter);
  // Independent pointer walk, checking every parent/child pair.
  orvel_node *cur = root;
  // Preorder without recursion or a stack: go down to the first child, else climb through parent
  // until a node has a next sibling. It needs sound links to end, so exercise() runs check_links
  // first.
  while (cur != nullptr) {
    nodes++;
    for (orvel_node *c = cur->first_child; c != nullptr; c = c->next) {
      if (!node_can_contain(cur, c)) {
        return std::string(orvel_node_get_type_string(c)) + " inside " + orvel_node_get_type_string(cur);
      }
      if (merged_text && c->type == ORVEL_NODE_TEXT && c->next != nullptr && c->next->type == ORVEL_NODE_TEXT) {
        return "adjacent text nodes";
      }
    }
    if (cur->first_child != nullptr) {
      cur = cur->first_child;
      continue;
    }
    while (cur != root && cur->next == nullptr) cur = cur->parent;
    // Reaching root while climbing means that the subtree is done; siblings of root are not
    // visited, so the walk stays inside the tree it was given.
    cur = (cur == root) ? nullptr : cur->next;
  }
  if (enters != nodes) return "walker saw " + std::to_string(enters) + " of " + std::to_string(nodes) + " nodes";
  return "";
}

// Runs the library's link check with its messages captured in memory. Callers expect a result of 0
// and print the report when it is anything else.
int check_links(orvel_node *root, std::string *report) {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  int repairs = orvel_node_check(root, stream);
  // The stream must be closed before text is read: open_memstream sets the pointer and size
  // reliably only on a flush or close.
  fclose(stream);
  *report = text != nullptr ? text : "";
  // This buffer was allocated by the C library, not by the counting allocator, so it goes back
  // through free.
  free(text);
  return repairs;
}

// The tree outlives the parser, which is freed here; the caller owns the document and ends it with
// orvel_node_free.
orvel_node *parse_whole(const std::string &markdown, int options) {
  orvel_parser *parser = orvel_parser_new_with_mem(options, counting_allocator());
  orvel_parser_feed(parser, markdown.data(), markdown.size());
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  return document;
}

// Gives the parser the same bytes as parse_whole, cut at random places that may fall inside a
// line, a CR LF pair or a UTF-8 character. The mix of small and large pieces varies how much the
// parser has to carry over between feeds.
orvel_node *parse_in_pieces(const std::string &markdown, int options, markdown_generator &rng) {
  orvel_parser *parser = orvel_parser_new_with_mem(options, counting_allocator());
  size_t pos = 0;
  while (pos < markdown.size()) {
    size_t piece;
    switch (rng.below(4)) {
      case 0: piece = rng.below(3); break;  // 0, 1 or 2 bytes: splits CR LF pairs
      case 1: piece = rng.below(16); break;
      case 2: piece = rng.below(200); break;
      default: piece = rng.below(static_cast<uint32_t>(markdown.size()) + 1); break;
    }
    // Cuts the last piece to what is left. A piece may be 0 bytes: the parser then gets an empty
    // feed, pos stays put and the next round draws again.
    piece = std::min(piece, markdown.size() - pos);
    orvel_parser_feed(parser, markdown.data() + pos, piece);
    pos += piece;
  }
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  return document;
}

// The first differing line of two texts, or "" when they are equal.
std::string first_difference(const std::string &got, const std::string &expected) {
  // An empty result stands for equality, so callers assert against "" and a failure prints a short
  // excerpt instead of two whole XML renders.
  if (got == expected) return "";
  size_t start = 0;
  while (start < got.size() && start < expected.size() && got[start] == expected[start]) start++;
  start = got.rfind('\n', start) == std::string::npos ? 0 : got.rfind('\n', start) + 1;
  return "got: " + got.substr(start, got.find('\n', start) - start) +
         "\nexpected: " + expected.substr(start, expected.find('\n', start) - start);
}

// Holds copies, so the writers' blocks are already back with the allocator while the checks read
// these strings.
struct renders {
  std::string html, xml, commonmark, man, latex;
};

// Every writer once; `width` for the wrapping ones.
renders render_all(orvel_node *root, int options, int width) {
  renders r;
  r.html = take(orvel_render_html(root, options));
  r.xml = take(orvel_render_xml(root, options));
  r.commonmark = take(orvel_render_commonmark(root, options, width));
  r.man = take(orvel_render_man(root, options, width));
  r.latex = take(orvel_render_latex(root, options, width));
  return r;
}

// Returns the first forbidden piece found, or "" for none. Meant for output written without
// ORVEL_OPT_RAW_HTML, since raw HTML may contain these pieces rightly.
std::string unsafe_html_fault(const std::string &html) {
  std::string l = lower(html);
  // The needles are in lower case because the output is lowered first. Those with an attribute
  // include its opening quote, so javascript: in running text does not count, only a URL that
  // starts with it.
  static const char *const needles[] = {"<script", "<iframe", "href=\"javascript:", "src=\"javascript:",
                                        "href=\"vbscript:", "href=\"data:text", "src=\"file:", "<img src=\"javascript"};
  for (const char *needle : needles) {
    if (l.find(needle) != std::string::npos) return needle;
  }
  return "";
}

// A snapshot in document order with root included, so it is not empty and an index can be drawn
// from it. The pointers go stale once an edit frees a node.
std::vector<orvel_node *> all_nodes(orvel_node *root) {
  std::vector<orvel_node *> out;
  orvel_iter *iter = orvel_iter_new(root);
  orvel_event_type ev;
  while ((ev = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    if (ev == ORVEL_ITER_ENTER) out.push_back(orvel_iter_get_node(iter));
  }
  orvel_iter_free(iter);
  return out;
}

// Strings for the setters, with null, empty, invalid UTF-8 and text that is markup in one of the
// output formats. As \xFF can enter the tree this way, exercise() makes its UTF-8 checks before
// the edits.
const char *random_string(markdown_generator &rng) {
  static const char *const strings[] = {
      nullptr, "", "x", "a\nb", "```", "~~~~ ``` `", "  lead", "trail  ", "<b>&amp;</b>", "javascript:x",
      "\"quoted\"", "\\", "# not a heading", "- not an item", "1. not an item", ".", "\xC3\xA9\xF0\x9F\x98\x80",
      "\xFF bad", "line\n\nbreak\n", "[x](y)", "*_`", "%&$#_{}~^\\", ".TH x\n'quote", "\t\t",
      "a\\end{verbatim}b\n|!+=@;:,./?-_#$&^~`'\"<>()[]0123456789x\n"};
  return strings[rng.below(sizeof strings / sizeof strings[0])];
}

// A few random edits of every kind: moves under the containment rule,
// removals, replacements, field changes, new nodes. The tree must stay
// consistent whatever is accepted or refused.
void edit_randomly(orvel_node *root, markdown_generator &rng) {
  for (int step = 0; step < 8; step++) {
    // Collected anew in each step, because the step before may have freed or added nodes.
    std::vector<orvel_node *> nodes = all_nodes(root);
    orvel_node *a = nodes[rng.below(static_cast<uint32_t>(nodes.size()))];
    // Nothing keeps a and b apart: they may be the same node, or one may lie inside the other, or
    // a may be root. The calls below have to cope with such pairs.
    orvel_node *b = nodes[rng.below(static_cast<uint32_t>(nodes.size()))];
    orvel_node *fresh = nullptr;
    if (rng.chance(30)) {
      fresh = orvel_node_new_with_mem(static_cast<orvel_node_type>(rng.below(20) + 1), counting_allocator());
      if (rng.chance(50)) orvel_node_set_literal(fresh, random_string(rng));
      // With a new node, the step tries to bring it into the tree instead of moving an existing
      // one.
      b = fresh;
    }
    switch (rng.below(12)) {
      case 0: orvel_node_append_child(a, b); break;
      case 1: orvel_node_prepend_child(a, b); break;
      case 2: orvel_node_insert_before(a, b); break;
      case 3: orvel_node_insert_after(a, b); break;
      case 4:
        // A result of 1 means that b took the place of a, which is then detached and has to be
        // freed here. On a refusal a still belongs to the tree.
        if (orvel_node_replace(a, b) == 1) {
          orvel_node_free(a);
        }
        break;
      case 5:
        // Root is spared because the caller still checks, renders and frees it. Here b may lie
        // inside a, so it is not used after this.
        if (a != root && (fresh == nullptr || rng.chance(50))) orvel_node_free(a);
        break;
      case 6:
        orvel_node_set_literal(a, random_string(rng));
        orvel_node_set_fence_info(a, random_string(rng));
        break;
      case 7:
        orvel_node_set_url(a, random_string(rng));
        orvel_node_set_title(a, random_string(rng));
        break;
      case 8:
        orvel_node_set_on_enter(a, random_string(rng));
        orvel_node_set_on_exit(a, random_string(rng));
        break;
      case 9:
        // Draws -1 to 7, so values on both sides of the valid levels 1 to 6 reach the setter.
        orvel_node_set_heading_level(a, static_cast<int>(rng.below(9)) - 1);
        orvel_node_set_list_type(a, static_cast<orvel_list_type>(rng.below(4)));
        break;
      case 10:
        orvel_node_set_list_delim(a, static_cast<orvel_delim_type>(rng.below(4)));
        // Draws -2 to 17 or the largest int, where the number of a second item would no longer fit
        // in an int.
        orvel_node_set_list_start(a, rng.chance(50) ? static_cast<int>(rng.below(20)) - 2 : 2147483647);
        orvel_node_set_list_tight(a, static_cast<int>(rng.below(3)));
        break;
      default:
        if (a != root) {
          orvel_node_unlink(a);
          // b may be a itself or lie below it, so the append can be refused; root is tried next,
          // and if it refuses too, the detached subtree is freed, or it would leak. If b is a new
          // node without a parent, a goes with it in the cleanup below.
          if (orvel_node_append_child(b, a) == 0 && orvel_node_append_child(root, a) == 0) orvel_node_free(a);
        }
        break;
    }
    // A new node that found no place is still ours.
    if (fresh != nullptr && orvel_node_parent(fresh) == nullptr) orvel_node_free(fresh);
  }
}

// The first eight entries are the full set of combinations of source positions, UTF-8 checking and
// smart punctuation; the last two add the GFM extensions, alone and with those three.
constexpr int parser_option_sets[] = {
    ORVEL_OPT_NONE,
    ORVEL_OPT_SOURCE_POS,
    ORVEL_OPT_CHECK_UTF8,
    ORVEL_OPT_SMART_PUNCT,
    ORVEL_OPT_SOURCE_POS | ORVEL_OPT_CHECK_UTF8,
    ORVEL_OPT_SOURCE_POS | ORVEL_OPT_SMART_PUNCT,
    ORVEL_OPT_CHECK_UTF8 | ORVEL_OPT_SMART_PUNCT,
    ORVEL_OPT_SOURCE_POS | ORVEL_OPT_CHECK_UTF8 | ORVEL_OPT_SMART_PUNCT,
    ORVEL_OPT_GFM,
    ORVEL_OPT_GFM | ORVEL_OPT_SOURCE_POS | ORVEL_OPT_SMART_PUNCT | ORVEL_OPT_CHECK_UTF8,
};

// One entry is drawn for each parser option set. Five of the eight leave out ORVEL_OPT_RAW_HTML
// and so lead to the unsafe HTML check; one sets hard breaks and no breaks together.
constexpr int writer_option_sets[] = {
    ORVEL_OPT_NONE,
    ORVEL_OPT_SOURCE_POS,
    ORVEL_OPT_HARD_BREAKS,
    ORVEL_OPT_NO_BREAKS,
    ORVEL_OPT_RAW_HTML,
    ORVEL_OPT_SMART_PUNCT | ORVEL_OPT_HARD_BREAKS | ORVEL_OPT_NO_BREAKS,
    ORVEL_OPT_RAW_HTML | ORVEL_OPT_SOURCE_POS | ORVEL_OPT_SMART_PUNCT,
    ORVEL_OPT_RAW_HTML | ORVEL_OPT_TAGFILTER,
};

// One document through everything. Adds failures with the seed in context.
void exercise(const std::string &markdown, uint64_t seed) {
  // Derived from the seed, so a run can be repeated, but with a different value from the one that
  // generated the document. The stream runs on through the option sets, so reordering them or
  // adding a draw changes what a known seed does.
  markdown_generator rng(seed ^ 0x5EED);
  for (int options : parser_option_sets) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", parser options " + std::to_string(options));
    counting_allocator_reset();

    orvel_node *document = parse_whole(markdown, options);
    std::string report;
    // Comes before structural_fault, which follows the same links and might not end on broken
    // ones.
    ASSERT_EQ(check_links(document, &report), 0) << report;
    ASSERT_EQ(structural_fault(document, true), "");

    // The same bytes fed in random pieces give the same tree, positions included.
    std::string xml = take(orvel_render_xml(document, ORVEL_OPT_SOURCE_POS));
    orvel_node *pieces = parse_in_pieces(markdown, options, rng);
    // Source positions are asked for whatever the parser options were, so a shifted position shows
    // up as well as a different tree.
    ASSERT_EQ(first_difference(take(orvel_render_xml(pieces, ORVEL_OPT_SOURCE_POS)), xml), "");
    orvel_node_free(pieces);

    int writer_options = writer_option_sets[rng.below(sizeof writer_option_sets / sizeof(int))];
    // Either 0 or a width from -2 to 37, so negative and very narrow widths are tried too.
    int width = rng.chance(40) ? 0 : static_cast<int>(rng.below(40)) - 2;
    renders r = render_all(document, writer_options, width);
    EXPECT_FALSE(has_xml_control_byte(r.xml));
    if ((writer_options & ORVEL_OPT_RAW_HTML) == 0) {
      EXPECT_EQ(unsafe_html_fault(r.html), "");
    }
    // Held only against trees parsed with UTF-8 checking; without it, bytes of the input may reach
    // the output as they came.
    if ((options & ORVEL_OPT_CHECK_UTF8) != 0) {
      EXPECT_TRUE(valid_utf8(r.html)) << "html";
      EXPECT_TRUE(valid_utf8(r.xml)) << "xml";
      EXPECT_TRUE(valid_utf8(r.commonmark)) << "commonmark";
      EXPECT_TRUE(valid_utf8(r.man)) << "man";
      EXPECT_TRUE(valid_utf8(r.latex)) << "latex";
    }

    // Any node may be the root of a render.
    std::vector<orvel_node *> nodes = all_nodes(document);
    render_all(nodes[rng.below(static_cast<uint32_t>(nodes.size()))], writer_options, width);

    // Consolidating parser output changes nothing.
    orvel_consolidate_text_nodes(document);
    EXPECT_EQ(first_difference(take(orvel_render_xml(document, ORVEL_OPT_SOURCE_POS)), xml), "");

    edit_randomly(document, rng);
    ASSERT_EQ(check_links(document, &report), 0) << report;
    // Edits may put text nodes side by side, so merging is not demanded here; it is demanded again
    // after the consolidation below.
    ASSERT_EQ(structural_fault(document, false), "");
    // Flips the raw HTML option, so the edited tree also goes through the branch that the first
    // render did not take.
    render_all(document, writer_options ^ ORVEL_OPT_RAW_HTML, static_cast<int>(rng.below(12)));
    orvel_consolidate_text_nodes(document);
    ASSERT_EQ(structural_fault(document, true), "");
    render_all(document, writer_options, 0);

    orvel_node_free(document);
    EXPECT_ALL_BLOCKS_RETURNED();
  }
}

// Stops a run at its first failing document and keeps it for reduction.
void save_failing_input(const std::string &markdown) {
  // Binary mode keeps CR and LF bytes as they are. The name is fixed, so a later failure
  // overwrites the file.
  FILE *out = fopen("robustness_failure.md", "wb");
  if (out == nullptr) return;
  fwrite(markdown.data(), 1, markdown.size(), out);
  fclose(out);
  fprintf(stderr, "failing input (%zu bytes) saved to robustness_failure.md\n", markdown.size());
}

TEST(RobustnessRandom, DocumentsSurviveEveryOperation) {
  long documents = env_number("ORVEL_ROBUSTNESS_DOCS", default_documents);
  long first_seed = env_number("ORVEL_ROBUSTNESS_SEED", 1);
  for (long i = 0; i < documents; i++) {
    // Each document has its own seed, so one can be run alone: for seed 57 in a trace, set
    // ORVEL_ROBUSTNESS_SEED to 57 and ORVEL_ROBUSTNESS_DOCS to 1.
    uint64_t seed = static_cast<uint64_t>(first_seed + i);
    markdown_generator generator(seed);
    std::string markdown = generator.document(static_cast<int>(generator.below(40)) + 1);
    exercise(markdown, seed);
    // A failed ASSERT inside exercise() leaves just that function, so the loop has to ask for
    // failures itself.
    if (HasFailure()) return save_failing_input(markdown);
  }
}

// Inline-heavy paragraphs, where the delimiter and bracket machinery works
// hardest.
TEST(RobustnessRandom, InlineSoupSurvivesEveryOperation) {
  long documents = env_number("ORVEL_ROBUSTNESS_DOCS", default_documents) / 3;
  // The offset keeps these seeds apart from the first test's. A trace shows the sum, so subtract
  // 1000000 before setting the variable, and ask for at least 3 documents, since the count is
  // divided by 3.
  long first_seed = env_number("ORVEL_ROBUSTNESS_SEED", 1) + 1000000;
  for (long i = 0; i < documents; i++) {
    uint64_t seed = static_cast<uint64_t>(first_seed + i);
    markdown_generator generator(seed);
    std::string markdown = generator.inline_text(static_cast<int>(generator.below(200)) + 1);
    exercise(markdown, seed);
    if (HasFailure()) return save_failing_input(markdown);
  }
}

}  // namespace

namespace {

// The one-call entry points and the stream reader agree with the parser
// object, also when lines cross the reader's chunk boundaries.
void release(char *text) { orvel_get_default_mem_allocator()->release(text); }

TEST(RobustnessRandom, EntryPointsAgree) {
  long documents = env_number("ORVEL_ROBUSTNESS_DOCS", default_documents) / 10;
  long first_seed = env_number("ORVEL_ROBUSTNESS_SEED", 1) + 2000000;
  for (long i = 0; i < documents; i++) {
    uint64_t seed = static_cast<uint64_t>(first_seed + i);
    markdown_generator generator(seed);
    std::string markdown = generator.document(static_cast<int>(generator.below(200)) + 1);
    // Drawn after the document from the same generator, so the seed fixes both; swapping the draws
    // would change each case.
    int options = parser_option_sets[generator.below(sizeof parser_option_sets / sizeof(int))];
    SCOPED_TRACE("seed " + std::to_string(seed));

    orvel_node *document = orvel_parse_document(markdown.data(), markdown.size(), options);
    char *html = orvel_render_html(document, options);
    char *one_call = orvel_markdown_to_html(markdown.data(), markdown.size(), options);
    EXPECT_STREQ(one_call, html);
    release(one_call);
    release(html);

    FILE *stream = tmpfile();
    ASSERT_NE(stream, nullptr);
    fwrite(markdown.data(), 1, markdown.size(), stream);
    // Writing left the position at the end, and C requires a repositioning or flush between
    // writing and reading the same stream.
    rewind(stream);
    orvel_node *from_file = orvel_parse_file(stream, options);
    fclose(stream);
    char *xml = orvel_render_xml(document, ORVEL_OPT_SOURCE_POS);
    char *file_xml = orvel_render_xml(from_file, ORVEL_OPT_SOURCE_POS);
    EXPECT_STREQ(file_xml, xml);
    release(xml);
    release(file_xml);
    orvel_node_free(document);
    orvel_node_free(from_file);
    if (HasFailure()) return save_failing_input(markdown);
  }
}

}  // namespace
