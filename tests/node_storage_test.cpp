// SPDX-License-Identifier: MIT
// Storage shortcuts of the parser and writers: text kept inside node
// records, records reused while parsing, raw block text packed into
// parser-owned chunks, and the word-at-a-time scans and short copies. Each
// must behave exactly like the plain form: same trees, same output, and
// every block handed back to the allocator it came from.
#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/strbuf.h"
#include "escape/escape.h"
#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"
#include "tree/node.h"

using namespace orvel;

namespace {

std::string repeat(const std::string &piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; i++) s += piece;
  return s;
}

struct storage_case {
  const char *name;
  std::string markdown;
  int options;
};

// Documents that exercise reused records (emphasis, brackets, merged
// text), curly quotes written in place, and raw text longer than a chunk.
std::vector<storage_case> storage_cases() {
  return {
      {"emphasis and leftovers", "*a* **b** ***c*** *d **e* f** g_h_ *x\n", 0},
      {"links and references", "[a](/u \"t\") [b][r] ![c](/i) [d] [e\n\n[r]: /r 'title'\n", 0},
      {"smart quotes", "\"a\" 'b' it's \"c -- d...\n", ORVEL_OPT_SMART_PUNCT},
      {"code, html, autolinks", "`a` <b>c</b> <http://x> `` ` `` &amp; \\*\n", 0},
      {"headings and lists", "# h *e*\n\n- a\n  - *b*\n\n1. c\n\ntext\n===\n", ORVEL_OPT_SOURCE_POS},
      {"many paragraphs", repeat("para *x* [y]\n\n", 3000), 0},
      {"paragraph beyond a chunk", repeat("word *em* ", 20000) + "\n", 0},
  };
}

TEST(NodeStorage, ParsingAndFreeingHandsBackEveryBlock) {
  for (const storage_case &c : storage_cases()) {
    SCOPED_TRACE(c.name);
    for (bool finish : {true, false}) {
      counting_allocator_reset();
      orvel_mem_allocator *mem = counting_allocator();
      orvel_parser *parser = orvel_parser_new_with_mem(c.options, mem);
      orvel_parser_feed(parser, c.markdown.data(), c.markdown.size());
      if (finish) {
        orvel_node *document = orvel_parser_finish(parser);
        orvel_parser_free(parser);
        char *html = orvel_render_html(document, c.options);
        char *expected = orvel_markdown_to_html(c.markdown.data(), c.markdown.size(), c.options);
        EXPECT_STREQ(html, expected);
        orvel_get_default_mem_allocator()->release(expected);
        mem->release(html);
        orvel_node_free(document);
      } else {
        orvel_parser_free(parser);  // never finished: raw text still pending
      }
      EXPECT_ALL_BLOCKS_RETURNED();
    }
  }
}

// Setters replace a literal kept inside the record without releasing it,
// including when the new value is the old one.
TEST(NodeStorage, SettersReplaceLiteralsKeptInTheRecord) {
  counting_allocator_reset();
  orvel_mem_allocator *mem = counting_allocator();
  orvel_parser *parser = orvel_parser_new_with_mem(0, mem);
  const char text[] = "plain *a* `code` <b> [x](/u)\n";
  orvel_parser_feed(parser, text, sizeof text - 1);
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);

  int changed = 0;
  orvel_iter *iter = orvel_iter_new(document);
  while (orvel_iter_next(iter) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    if (orvel_iter_get_event_type(iter) != ORVEL_ITER_ENTER || orvel_node_get_literal(node) == nullptr) continue;
    std::string before = orvel_node_get_literal(node);
    ASSERT_EQ(orvel_node_set_literal(node, orvel_node_get_literal(node)), 1);
    EXPECT_EQ(before, orvel_node_get_literal(node));
    ASSERT_EQ(orvel_node_set_literal(node, "replaced"), 1);
    EXPECT_STREQ(orvel_node_get_literal(node), "replaced");
    changed++;
  }
  orvel_iter_free(iter);
  EXPECT_GE(changed, 5);  // text, emphasis text, code, html, link text

  orvel_node_free(document);
  EXPECT_ALL_BLOCKS_RETURNED();
}

// Parsed nodes share slabs, yet each stays freeable on its own and may
// outlive its document: a slab goes back only with its last node, whatever
// the order in which nodes are freed.
TEST(NodeStorage, ParsedNodesOutliveTheirDocumentAndFreeAlone) {
  const std::string markdown = repeat("# h\n\npara *x* [y](/u \"t\") `c`\n\n- a\n- b\n\n", 400);
  for (bool keep_every_other : {false, true}) {
    SCOPED_TRACE(keep_every_other);
    counting_allocator_reset();
    orvel_parser *parser = orvel_parser_new_with_mem(0, counting_allocator());
    orvel_parser_feed(parser, markdown.data(), markdown.size());
    orvel_node *document = orvel_parser_finish(parser);
    orvel_parser_free(parser);

    // Detach nodes from all over the tree (blocks and inlines).
    std::vector<orvel_node *> kept;
    orvel_iter *iter = orvel_iter_new(document);
    int seen = 0;
    while (orvel_iter_next(iter) != ORVEL_ITER_DONE) {
      orvel_node *node = orvel_iter_get_node(iter);
      if (orvel_iter_get_event_type(iter) != ORVEL_ITER_ENTER || node == document) continue;
      if (++seen % (keep_every_other ? 2 : 97) == 0) kept.push_back(node);
    }
    orvel_iter_free(iter);
    for (orvel_node *node : kept) orvel_node_unlink(node);
    orvel_node_free(document);
    ASSERT_GT(counting_allocator_stats().live, 0);

    std::string texts;
    for (orvel_node *node : kept) texts += orvel_node_get_type_string(node);
    EXPECT_NE(texts.find("text"), std::string::npos);
    // Free the survivors back to front, then check nothing is left.
    for (size_t i = kept.size(); i-- > 0;) orvel_node_free(kept[i]);
    EXPECT_ALL_BLOCKS_RETURNED();
  }
}

// Deep nesting makes a record per level. Block quotes (like emphasis and
// line breaks) hold no text, so they take the short record: a document of
// nested quotes costs about 72 bytes of heap a level, not a full record's
// 104. Address-sanitizer builds keep full records to check reads.
TEST(NodeStorage, NestedQuotesTakeShortRecords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "records are full size under the address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "records are full size under the address sanitizer";
#endif
#endif
  const size_t depth = 20000;
  const std::string markdown = repeat("> ", depth) + "\n" + repeat(">", depth) + " ***\n";
  counting_allocator_reset();
  orvel_parser *parser = orvel_parser_new_with_mem(0, counting_allocator());
  orvel_parser_feed(parser, markdown.data(), markdown.size());
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  EXPECT_LE(counting_allocator_stats().live_bytes, depth * 76) << counting_allocator_stats().live_bytes / depth;
  orvel_node_free(document);
  EXPECT_ALL_BLOCKS_RETURNED();
}

std::string to_html(const std::string &markdown) {
  char *html = orvel_markdown_to_html(markdown.data(), markdown.size(), 0);
  std::string out(html);
  orvel_get_default_mem_allocator()->release(html);
  return out;
}

// Line ends and NULs are found eight bytes at a time; a stop at any offset
// within or across words must cut the line exactly there.
TEST(NodeStorage, LineStopsAtEveryOffset) {
  const std::string tail = "b" + std::string(19, 'c');
  for (size_t offset = 0; offset < 26; offset++) {
    std::string head(offset, 'a');
    for (const std::string stop : {"\n", "\r", "\r\n"}) {
      SCOPED_TRACE(offset);
      std::string expected = offset == 0 ? "<p>" + tail + "</p>\n" : "<p>" + head + "\n" + tail + "</p>\n";
      EXPECT_EQ(to_html(head + stop + tail), expected);
    }
    EXPECT_EQ(to_html(head + std::string(1, '\0') + tail), "<p>" + head + "\xEF\xBF\xBD" + tail + "</p>\n");
  }
}

std::string reference_escape(const std::string &text, bool strict) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += strict ? "&#39;" : "'"; break;
      case '/': out += strict ? "&#47;" : "/"; break;
      default: out += c;
    }
  }
  return out;
}

// Every byte value at every offset of the first words, in both modes: the
// word test must neither miss an escaped byte nor escape a near miss (a
// byte one bit away, or with the high bit set).
TEST(NodeStorage, EscapingEveryByteAtEveryOffset) {
  orvel_strbuf out;
  orvel_strbuf_setup(orvel_get_default_mem_allocator(), &out, 0);
  for (int strict = 0; strict <= 1; strict++) {
    for (int byte = 1; byte < 256; byte++) {
      for (size_t offset = 0; offset < 18; offset++) {
        std::string text = std::string(offset, 'x') + static_cast<char>(byte) + std::string(9, 'y');
        orvel_strbuf_reset(&out);
        escape_html_text(&out, reinterpret_cast<const unsigned char *>(text.data()), static_cast<int32_t>(text.size()),
                         strict);
        ASSERT_EQ(std::string(reinterpret_cast<char *>(out.bytes), out.length), reference_escape(text, strict))
            << "byte " << byte << " at " << offset << (strict ? " strict" : "");
      }
    }
  }
  orvel_strbuf_release(&out);
}

// Escaping bytes of the very buffer being appended to must survive the
// buffer moving as it grows.
TEST(NodeStorage, EscapingTheBuffersOwnBytes) {
  orvel_strbuf buf;
  orvel_strbuf_setup(orvel_get_default_mem_allocator(), &buf, 0);
  const std::string text = repeat("<a href='x'>&\"", 40);
  orvel_strbuf_append(&buf, reinterpret_cast<const unsigned char *>(text.data()), static_cast<int32_t>(text.size()));
  escape_html_text(&buf, buf.bytes, buf.length, 1);
  escape_url_attribute(&buf, buf.bytes, static_cast<int32_t>(text.size()));
  std::string url;
  for (char c : text) {
    if (c == '&') url += "&amp;";
    else if (c == '\'') url += "&#x27;";
    else if (isalnum(static_cast<unsigned char>(c)) || strchr("!#$%()*+,-./:;=?@_~", c)) url += c;
    else {
      url.push_back('%');
      url.push_back("0123456789ABCDEF"[(c >> 4) & 15]);
      url.push_back("0123456789ABCDEF"[c & 15]);
    }
  }
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.bytes), buf.length), text + reference_escape(text, true) + url);
  orvel_strbuf_release(&buf);
}

// Short copies use overlapping loads and stores: every length must copy
// exactly its bytes and touch nothing past them.
TEST(NodeStorage, ShortCopiesAreExact) {
  unsigned char source[48];
  for (int i = 0; i < 48; i++) source[i] = static_cast<unsigned char>(i + 1);
  for (size_t n = 0; n <= 40; n++) {
    unsigned char target[48];
    memset(target, 0xEE, sizeof target);
    copy_short_or_long(target, source, n);
    for (size_t i = 0; i < 48; i++) ASSERT_EQ(target[i], i < n ? source[i] : 0xEE) << "length " << n << " byte " << i;
  }
}

// A buffer set up with room reads as the empty string before any append.
TEST(NodeStorage, ReservedBufferStartsEmpty) {
  orvel_strbuf buf;
  orvel_strbuf_setup(orvel_get_default_mem_allocator(), &buf, 64);
  EXPECT_EQ(buf.length, 0);
  EXPECT_EQ(buf.bytes[0], 0);
  orvel_strbuf_release(&buf);
}

}  // namespace
