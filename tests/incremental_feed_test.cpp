// SPDX-License-Identifier: MIT
// Feeding input in pieces, through a stream, and with every kind of line
// ending must give the same document as parsing it in one piece.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orvel.h"
#include "support/counting_allocator.h"
#include "support/examples.h"
#include "support/gfm_examples.h"

namespace {

const int kOptions = ORVEL_OPT_SOURCE_POS;

// XML with source positions shows both structure and positions.
std::string render(orvel_node *document) {
  char *xml = orvel_render_xml(document, kOptions);
  std::string out(xml);
  orvel_get_default_mem_allocator()->release(xml);
  orvel_node_free(document);
  return out;
}

std::string one_shot(const std::string &markdown) {
  return render(orvel_parse_document(markdown.data(), markdown.size(), kOptions));
}

std::string in_pieces(const std::string &markdown, size_t piece) {
  orvel_parser *parser = orvel_parser_new(kOptions);
  for (size_t pos = 0; pos < markdown.size(); pos += piece) {
    orvel_parser_feed(parser, markdown.data() + pos, std::min(piece, markdown.size() - pos));
  }
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  return render(document);
}

std::string through_file(const std::string &markdown) {
  FILE *stream = tmpfile();
  if (stream == nullptr) return "<no tmpfile>";
  fwrite(markdown.data(), 1, markdown.size(), stream);
  rewind(stream);
  orvel_node *document = orvel_parse_file(stream, kOptions);
  fclose(stream);
  return render(document);
}

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) text.replace(pos, from.size(), to);
  return text;
}

// Every example, every piece size, and through a stream.
TEST(IncrementalFeed, EveryExampleInPiecesOfEverySize) {
  const auto &examples = load_commonmark_examples();
  ASSERT_EQ(examples.size(), 652u);
  for (const commonmark_example &ex : examples) {
    std::string expected = one_shot(ex.markdown);
    for (size_t piece = 1; piece <= ex.markdown.size(); piece++) {
      ASSERT_EQ(in_pieces(ex.markdown, piece), expected) << "example " << ex.number << ", pieces of " << piece;
    }
    EXPECT_EQ(through_file(ex.markdown), expected) << "example " << ex.number;
  }
}

// The extension examples with their options, every piece size: HTML with
// source positions shows the extension nodes, XML the positions of the rest.
TEST(IncrementalFeed, ExtensionExamplesInPiecesOfEverySize) {
  for (const gfm_example &ex : load_gfm_examples()) {
    int options = ex.options | ORVEL_OPT_SOURCE_POS;
    auto both = [options](orvel_node *document) {
      char *html = orvel_render_html(document, options);
      std::string out(html);
      orvel_get_default_mem_allocator()->release(html);
      return out + render(document);
    };
    std::string expected = both(orvel_parse_document(ex.markdown.data(), ex.markdown.size(), options));
    for (size_t piece = 1; piece <= ex.markdown.size(); piece++) {
      orvel_parser *parser = orvel_parser_new(options);
      for (size_t pos = 0; pos < ex.markdown.size(); pos += piece)
        orvel_parser_feed(parser, ex.markdown.data() + pos, std::min(piece, ex.markdown.size() - pos));
      orvel_node *document = orvel_parser_finish(parser);
      orvel_parser_free(parser);
      ASSERT_EQ(both(document), expected) << ex.name << ", pieces of " << piece;
    }
  }
}

// CR and CRLF end lines exactly like LF: same tree, same positions.
TEST(IncrementalFeed, LineEndingsAreInterchangeable) {
  for (const commonmark_example &ex : load_commonmark_examples()) {
    std::string expected = one_shot(ex.markdown);
    std::string crlf = replace_all(ex.markdown, "\n", "\r\n");
    std::string cr = replace_all(ex.markdown, "\n", "\r");
    EXPECT_EQ(one_shot(crlf), expected) << "example " << ex.number << " with CRLF";
    EXPECT_EQ(one_shot(cr), expected) << "example " << ex.number << " with CR";
    // Pieces of 1 and 2 bytes split every CRLF pair between feeds.
    EXPECT_EQ(in_pieces(crlf, 1), expected) << "example " << ex.number << " with CRLF, bytewise";
    EXPECT_EQ(in_pieces(crlf, 2), expected) << "example " << ex.number << " with CRLF, pairs";
  }
}

// Every example once, with its number as a heading, in one long document.
std::string all_examples_document() {
  std::string doc;
  for (const commonmark_example &ex : load_commonmark_examples()) {
    doc += "\n\n# " + std::to_string(ex.number) + "\n\n" + ex.markdown;
  }
  return doc;
}

TEST(IncrementalFeed, LargeDocumentInPiecesOfEverySize) {
  std::string doc = all_examples_document();
  ASSERT_GT(doc.size(), 8192u);
  std::string expected = one_shot(doc);
  for (size_t piece = 1; piece <= 257; piece++) ASSERT_EQ(in_pieces(doc, piece), expected) << "pieces of " << piece;
  for (size_t piece : {1000u, 4095u, 4096u, 4097u, 10007u}) EXPECT_EQ(in_pieces(doc, piece), expected) << piece;
  EXPECT_EQ(through_file(doc), expected);
  std::string crlf = replace_all(doc, "\n", "\r\n");
  EXPECT_EQ(through_file(crlf), expected);
  EXPECT_EQ(in_pieces(crlf, 4097), expected);
}

// Lines are read where the caller put them: the input is only read, and
// never past its end. It lies here in read-only memory that ends where an
// inaccessible page begins; a line holding only a tag whose attribute runs
// on to the next line must not see that line, nor an empty heading's marker
// the byte after its line feed.
TEST(IncrementalFeed, InputIsOnlyReadAndNotPastItsEnd) {
  std::string doc = all_examples_document() + "\n\n<a title=\"x\n\">\n";
  for (const std::string &input : {doc, doc + "<div", doc + "a\r\n", doc + " #\n", doc + "> ##\n\n"}) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t span = (input.size() + page - 1) / page * page;
    void *map = mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char *at = static_cast<char *>(map) + span - input.size();
    memcpy(at, input.data(), input.size());
    ASSERT_EQ(mprotect(map, span, PROT_READ), 0);
    ASSERT_EQ(mprotect(static_cast<char *>(map) + span, page, PROT_NONE), 0);
    std::string expected = in_pieces(input, 1);
    EXPECT_EQ(render(orvel_parse_document(at, input.size(), kOptions)), expected);
    char *html = orvel_markdown_to_html(at, input.size(), kOptions);
    ASSERT_NE(html, nullptr);
    orvel_get_default_mem_allocator()->release(html);
    munmap(map, span + page);
  }
}

// Streams whose length falls on or next to the 4096-byte read size, with
// and without a final line ending, and with a line ending split across the
// boundary.
TEST(IncrementalFeed, ParseFileAroundTheReadSize) {
  for (size_t length : {4095u, 4096u, 4097u, 8191u, 8192u, 8193u}) {
    for (const char *ending : {"", "\n", "\r", "\r\n"}) {
      // Lines of 63 bytes plus LF, then a last line that fills up to length.
      std::string doc;
      std::string tail = ending;
      while (doc.size() + 64 + 8 + tail.size() < length) doc += std::string(63, 'a') + "\n";
      doc += "> " + std::string(length - doc.size() - tail.size() - 2, 'z') + tail;
      ASSERT_EQ(doc.size(), length);
      std::string expected = one_shot(doc);
      EXPECT_EQ(through_file(doc), expected) << length << " bytes, ending " << tail.size();
      EXPECT_EQ(in_pieces(doc, 4096), expected) << length;
    }
  }
  // CR as byte 4096 and LF as byte 4097: one line ending split by the reads.
  std::string doc = std::string(4095, 'x') + "\r\ny\n";
  EXPECT_EQ(through_file(doc), one_shot(std::string(4095, 'x') + "\ny\n"));
}

std::string paragraph_text(const std::string &markdown, int piece) {
  orvel_parser *parser = orvel_parser_new(ORVEL_OPT_NONE);
  for (size_t pos = 0; pos < markdown.size(); pos += piece) {
    orvel_parser_feed(parser, markdown.data() + pos, std::min<size_t>(piece, markdown.size() - pos));
  }
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  std::string text;
  for (orvel_node *block = orvel_node_first_child(document); block; block = orvel_node_next(block)) {
    text += '[';
    for (orvel_node *child = orvel_node_first_child(block); child; child = orvel_node_next(child)) {
      text += orvel_node_get_type(child) == ORVEL_NODE_SOFTBREAK ? "|" : orvel_node_get_literal(child);
    }
    text += ']';
  }
  orvel_node_free(document);
  return text;
}

TEST(IncrementalFeed, LineSplittingEdgeCases) {
  struct {
    std::string markdown;
    const char *text;
  } cases[] = {
      {std::string("a\r\rb"), "[a][b]"},  // two CRs end two lines: a, blank, b
      {std::string("a\0b\n", 4), "[a\xEF\xBF\xBD" "b]"},
      {std::string("a\0", 2), "[a\xEF\xBF\xBD]"},
      {std::string("\0\0", 2), "[\xEF\xBF\xBD\xEF\xBF\xBD]"},
      {std::string("a\n\xEF\xBB\xBF" "b\n"), "[a|\xEF\xBB\xBF" "b]"},
      {std::string("a\r\n\r\nb"), "[a][b]"},
      {std::string("a\n\rb"), "[a][b]"},
      {std::string("abc"), "[abc]"},
  };
  for (const auto &c : cases) {
    for (int piece : {1, 2, 3, 100}) {
      EXPECT_EQ(paragraph_text(c.markdown, piece), c.text) << "pieces of " << piece << ": " << c.markdown;
    }
  }
  EXPECT_EQ(paragraph_text("\xEF\xBB\xBF" "a\n", 3), "[a]");
  EXPECT_EQ(paragraph_text("\xEF\xBB\xBF" "a\n", 100), "[a]");
  // Wherever the feeds cut the input, only a mark that starts the first line
  // is dropped: one split across two feeds is, one inside the line is not.
  for (int piece : {1, 2}) EXPECT_EQ(paragraph_text("\xEF\xBB\xBF" "a\n", piece), "[a]") << piece;
  for (int piece : {1, 2, 3}) {
    EXPECT_EQ(paragraph_text("a\xEF\xBB\xBF" "b", piece), "[a\xEF\xBB\xBF" "b]") << piece;
  }
  EXPECT_EQ(paragraph_text("\xEF\xBB\xBF", 1), "");
}

TEST(IncrementalFeed, FinalLineWithoutEndingMatchesWithEnding) {
  for (const char *markdown : {"a", "> b", "- c\n  d", "```\ne", "    f", "# g #", "h\n===", "<div>"}) {
    EXPECT_EQ(one_shot(markdown), one_shot(std::string(markdown) + "\n")) << markdown;
    EXPECT_EQ(in_pieces(markdown, 1), one_shot(std::string(markdown) + "\n")) << markdown;
  }
}

// All memory comes from the parser's allocator and goes back to it, also
// for a parser freed before it was finished.
TEST(IncrementalFeed, EveryByteThroughTheParsersAllocator) {
  std::string doc = all_examples_document();
  for (bool finish : {true, false}) {
    counting_allocator_reset();
    orvel_parser *parser = orvel_parser_new_with_mem(kOptions, counting_allocator());
    orvel_parser_feed(parser, doc.data(), doc.size() - 7);  // ends mid-line
    orvel_node *document = nullptr;
    if (finish) document = orvel_parser_finish(parser);
    orvel_parser_free(parser);
    if (document) {
      EXPECT_EQ(orvel_node_get_type(document), ORVEL_NODE_DOCUMENT);
      orvel_node_free(document);
    }
    EXPECT_EQ(counting_allocator_stats().live, 0) << (finish ? "finished" : "unfinished");
    EXPECT_EQ(counting_allocator_stats().foreign, 0);
  }
}

TEST(IncrementalFeed, FinishedParserIgnoresFurtherUse) {
  orvel_parser *parser = orvel_parser_new(ORVEL_OPT_NONE);
  orvel_parser_feed(parser, "a\n", 2);
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_feed(parser, "b\n", 2);
  EXPECT_EQ(orvel_parser_finish(parser), nullptr);
  orvel_parser_free(parser);
  EXPECT_EQ(orvel_node_next(orvel_node_first_child(document)), nullptr);
  orvel_node_free(document);
}

}  // namespace
