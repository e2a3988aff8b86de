// SPDX-License-Identifier: MIT
// Output written a top-level block at a time (orvel_convert,
// orvel_parser_finish_to) must be byte for byte what the writers return for
// the whole document, in every format and at every width, however the
// pieces fall; a write that fails stops the conversion without leaks.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "orvel.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"
#include "support/examples.h"
#include "support/gfm_documents.h"

namespace {

struct collected {
  std::string text;
  int calls = 0;
  int stop_at_call = 0;  // nonzero: return 7 from that call on
};

int collect(const char *bytes, size_t length, void *context) {
  collected *out = static_cast<collected *>(context);
  EXPECT_GT(length, 0u);
  out->text.append(bytes, length);
  out->calls++;
  return out->stop_at_call != 0 && out->calls >= out->stop_at_call ? 7 : 0;
}

std::string whole_tree(const std::string &markdown, orvel_format format, int options, int width) {
  orvel_node *document = orvel_parse_document(markdown.data(), markdown.size(), options);
  char *text = nullptr;
  switch (format) {
    case ORVEL_FORMAT_HTML: text = orvel_render_html(document, options); break;
    case ORVEL_FORMAT_XML: text = orvel_render_xml(document, options); break;
    case ORVEL_FORMAT_COMMONMARK: text = orvel_render_commonmark(document, options, width); break;
    case ORVEL_FORMAT_MAN: text = orvel_render_man(document, options, width); break;
    case ORVEL_FORMAT_LATEX: text = orvel_render_latex(document, options, width); break;
  }
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  orvel_node_free(document);
  return result;
}

std::string streamed(const std::string &markdown, orvel_format format, int options, int width, int *calls = nullptr) {
  collected out;
  EXPECT_EQ(orvel_convert(markdown.data(), markdown.size(), format, options, width, collect, &out), 0);
  if (calls) *calls = out.calls;
  return out.text;
}

const orvel_format all_formats[] = {ORVEL_FORMAT_HTML, ORVEL_FORMAT_XML, ORVEL_FORMAT_COMMONMARK, ORVEL_FORMAT_MAN,
                                    ORVEL_FORMAT_LATEX};

std::string repeat(const std::string &piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; i++) s += piece;
  return s;
}

TEST(StreamOutput, EveryExampleMatchesTheWholeTreeWriters) {
  for (const commonmark_example &example : load_commonmark_examples()) {
    for (orvel_format format : all_formats) {
      for (int width : {0, 8}) {
        ASSERT_EQ(streamed(example.markdown, format, ORVEL_OPT_SOURCE_POS, width),
                  whole_tree(example.markdown, format, ORVEL_OPT_SOURCE_POS, width))
            << "example " << example.number << ", format " << format << ", width " << width;
      }
    }
  }
}

// Footnotes and man tables need the whole document: the conversion must
// still give the writers' bytes, with every extension on, and also when a
// document holds a table but the output is not man (streamed as usual).
TEST(StreamOutput, ExtensionDocumentsMatchTheWholeTreeWriters) {
  std::vector<std::string> documents = gfm_documents();
  documents.push_back(repeat("| a | b |\n|---|---|\n| c | d |\n\npara *e*\n\n", 3000));
  documents.push_back(repeat("text[^n] *a*\n\n", 3000) + "[^n]: note\n");
  for (const std::string &markdown : documents) {
    for (orvel_format format : all_formats) {
      for (int width : {0, 20}) {
        for (int options : {0, ORVEL_OPT_GFM, ORVEL_OPT_GFM | ORVEL_OPT_RAW_HTML | ORVEL_OPT_SOURCE_POS}) {
          ASSERT_EQ(streamed(markdown, format, options, width), whole_tree(markdown, format, options, width))
              << "format " << format << ", width " << width << ", options " << options << "\n" << markdown;
        }
      }
    }
  }
}

// Documents long enough to be handed on in many pieces, with the shapes
// whose line ends depend on what came before: lists after lists, blank
// lines at block ends, wrapped lines whose next word starts with "." or "'"
// (man guards them), and a last block without a final line feed.
TEST(StreamOutput, LongDocumentsInManyPiecesMatch) {
  const std::vector<std::string> documents = {
      repeat("- a\n- b\n\n\n- c\n\n* d\n\n```\ncode\n```\n\n<div>\nx\n</div>\n\n> q\n> .r 's\n\n", 1500),
      repeat("word .dot 'quote and a longer run of words that wraps .x\n\n# h *e* [l](/u)\n\n1. one\n\n", 1200) +
          "last",
      repeat("[r]: /u\n\npara [r] *em **strong***\n", 2000),
      // One block: its output is handed on before the block ends.
      repeat("*a* .b 'c `d` [e](/f) ", 8000) + "\n",
  };
  for (const std::string &markdown : documents) {
    for (orvel_format format : all_formats) {
      for (int width : {0, 30}) {
        int calls = 0;
        std::string expected = whole_tree(markdown, format, ORVEL_OPT_SMART_PUNCT, width);
        ASSERT_EQ(streamed(markdown, format, ORVEL_OPT_SMART_PUNCT, width, &calls), expected)
            << "format " << format << ", width " << width;
        EXPECT_GT(calls, 1);
      }
    }
  }
}

// One long paragraph is written as its inline content settles: the output
// is the writers' (text nodes still merged as in the whole tree), and
// HTML and XML need no memory in proportion to the inline tree.
TEST(StreamOutput, LongParagraphsAreWrittenAsTheyGo) {
  struct peak_tracking {
    collected out;
    size_t peak = 0;
  };
  auto track = [](const char *bytes, size_t length, void *context) {
    peak_tracking *t = static_cast<peak_tracking *>(context);
    t->peak = std::max(t->peak, counting_allocator_stats().live_bytes);
    return collect(bytes, length, &t->out);
  };
  const char *pieces[] = {"*a* ",   "x [a](b) `c` ", "**a** _b_ ![i](j) ", "[a](",
                          "*_**__a", "a  \nb *c*\n",  "\"q\" 'r' -- . "};
  for (const char *piece : pieces) {
    std::string markdown = "# h\n\n" + repeat(piece, 100000 / strlen(piece) + 1) + "tail\n\nnext *p*\n";
    for (orvel_format format : {ORVEL_FORMAT_HTML, ORVEL_FORMAT_XML}) {
      for (int options : {ORVEL_OPT_SOURCE_POS, ORVEL_OPT_SMART_PUNCT | ORVEL_OPT_STRIKETHROUGH}) {
        counting_allocator_reset();
        orvel_parser *parser = orvel_parser_new_with_mem(options, counting_allocator());
        orvel_parser_feed(parser, markdown.data(), markdown.size());
        peak_tracking t;
        EXPECT_EQ(orvel_parser_finish_to(parser, format, 0, track, &t), 0);
        orvel_parser_free(parser);
        EXPECT_EQ(t.out.text, whole_tree(markdown, format, options, 0)) << piece << ", format " << format;
        EXPECT_LT(t.peak, 12 * markdown.size()) << piece << ", format " << format;
      }
    }
  }
}

// Deeply nested blocks make one top-level block: its output is handed on
// while it is written, not gathered until the block ends.
TEST(StreamOutput, DeepBlocksAreHandedOnAsTheyAreWritten) {
  std::string markdown = repeat("> ", 20000) + "a\n";
  for (orvel_format format : {ORVEL_FORMAT_HTML, ORVEL_FORMAT_XML}) {
    int calls = 0;
    std::string text = streamed(markdown, format, ORVEL_OPT_NONE, 0, &calls);
    EXPECT_EQ(text, whole_tree(markdown, format, ORVEL_OPT_NONE, 0)) << format;
    EXPECT_GT(calls, static_cast<int>(text.size() / (128 * 1024))) << format;
  }
}

TEST(StreamOutput, OneCallHtmlMatchesTheWriter) {
  const std::string markdown = repeat("# t\n\n- *a*\n- b\n\n<b>raw</b>\n\n", 2000);
  char *html = orvel_markdown_to_html(markdown.data(), markdown.size(), 0);
  EXPECT_EQ(std::string(html), whole_tree(markdown, ORVEL_FORMAT_HTML, 0, 0));
  orvel_get_default_mem_allocator()->release(html);
}

// Given a whole input without link reference definitions, a conversion
// writes each top-level block as soon as the block pass closes it. Blocks
// that change after they begin (a paragraph that becomes a heading or a
// table, lazy lines, lists across blank lines) come out as the whole-tree
// writers write them.
TEST(StreamOutput, BlocksWrittenWhileTheInputIsReadMatchTheWholeTreeWriters) {
  const std::string lead = repeat("para *a* [no def]\n\n- item\n\n", 20);
  const std::string documents[] = {
      lead + "a\n| x | y |\n| - | - |\n| 1 | 2 |\nafter\n\n" + lead,
      lead + "title\n===\n\n> q\nlazy\n\n- a\n\n\n- b\n\n  c\n" + lead,
      lead + "<div>\nhtml\n\n```\ncode\n```\n    indented\n\n***\n" + lead + "- [ ] task ~~s~~ www.x.org",
      // A "]:" anywhere (here in code) makes the conversion wait for the end.
      lead + "`a]: b` [a]\n",
  };
  for (const std::string &markdown : documents) {
    for (orvel_format format : all_formats) {
      for (int options : {0, ORVEL_OPT_SOURCE_POS | ORVEL_OPT_TABLES, ORVEL_OPT_GFM}) {
        ASSERT_EQ(streamed(markdown, format, options, 0), whole_tree(markdown, format, options, 0))
            << "format " << format << ", options " << options << "\n"
            << markdown;
      }
    }
    char *html = orvel_markdown_to_html(markdown.data(), markdown.size(), 0);
    EXPECT_EQ(std::string(html), whole_tree(markdown, ORVEL_FORMAT_HTML, 0, 0));
    orvel_get_default_mem_allocator()->release(html);
  }
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Written blocks are freed as the input is read: the heap never holds a
// document without definitions whole.
TEST(StreamOutput, OneCallConversionHoldsLittleOfAnInputWithoutDefinitions) {
  const std::string markdown = repeat("para *a* [l](/u) b\n\n- item\n- more `c`\n\n> q\n\n", 40000);
  struct heap_tracking {
    size_t base = mallinfo2().uordblks;
    size_t peak = 0;
    size_t written = 0;
  } t;
  auto track = [](const char *, size_t length, void *context) {
    heap_tracking *h = static_cast<heap_tracking *>(context);
    size_t used = mallinfo2().uordblks;
    h->peak = std::max(h->peak, used > h->base ? used - h->base : 0);
    h->written += length;
    return 0;
  };
  ASSERT_EQ(orvel_convert(markdown.data(), markdown.size(), ORVEL_FORMAT_HTML, 0, 0, track, &t), 0);
  EXPECT_GT(t.written, markdown.size());
  EXPECT_LT(t.peak, markdown.size() / 4);
}
#endif

TEST_F(CountingAllocatorTest, AWriteThatStopsEndsTheConversionWithoutLeaks) {
  const std::string markdown = repeat("para *a* [b](/c)\n\n- item\n\n", 20000);
  for (orvel_format format : all_formats) {
    orvel_parser *parser = orvel_parser_new_with_mem(0, counting_allocator());
    orvel_parser_feed(parser, markdown.data(), markdown.size());
    collected out;
    out.stop_at_call = 1;
    EXPECT_EQ(orvel_parser_finish_to(parser, format, 0, collect, &out), 7);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(orvel_parser_finish(parser), nullptr);  // finished
    orvel_parser_free(parser);
  }
}

TEST_F(CountingAllocatorTest, RefusedArgumentsChangeNothing) {
  collected out;
  orvel_parser *parser = orvel_parser_new_with_mem(0, counting_allocator());
  orvel_parser_feed(parser, "*a*\n", 4);
  EXPECT_EQ(orvel_parser_finish_to(nullptr, ORVEL_FORMAT_HTML, 0, collect, &out), -1);
  EXPECT_EQ(orvel_parser_finish_to(parser, ORVEL_FORMAT_HTML, 0, nullptr, &out), -1);
  EXPECT_EQ(orvel_parser_finish_to(parser, static_cast<orvel_format>(5), 0, collect, &out), -1);
  EXPECT_EQ(orvel_parser_finish_to(parser, static_cast<orvel_format>(-1), 0, collect, &out), -1);
  EXPECT_EQ(out.calls, 0);
  EXPECT_EQ(orvel_parser_finish_to(parser, ORVEL_FORMAT_HTML, 0, collect, &out), 0);
  EXPECT_EQ(out.text, "<p><em>a</em></p>\n");
  EXPECT_EQ(orvel_parser_finish_to(parser, ORVEL_FORMAT_HTML, 0, collect, &out), -1);  // already finished
  orvel_parser_free(parser);

  EXPECT_EQ(orvel_convert(nullptr, 3, ORVEL_FORMAT_HTML, 0, 0, collect, &out), -1);
  EXPECT_EQ(orvel_convert("a", 1, ORVEL_FORMAT_XML, 0, 0, nullptr, nullptr), -1);
  // Empty input still makes the format's whole (empty-document) output.
  EXPECT_EQ(streamed("", ORVEL_FORMAT_XML, 0, 0), whole_tree("", ORVEL_FORMAT_XML, 0, 0));
  EXPECT_EQ(orvel_convert(nullptr, 0, ORVEL_FORMAT_HTML, 0, 0, collect, &out), 0);
}

}  // namespace
