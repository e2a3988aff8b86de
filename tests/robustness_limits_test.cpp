// SPDX-License-Identifier: MIT
// Limits that hostile input reaches: the buffer size limit must abort with
// its message, never write past the storage, and input cut into pieces at
// awkward places must give the same document as one piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strbuf.h"
#include "orvel.h"

using namespace orvel;

namespace {

// Growth by half again leaves a buffer's capacity above the content limit
// (a render of a deeply nested document got there: 1.45 GB of capacity). An
// append that would carry the content past the limit must still abort.
// The state after such growth is imitated without allocating it; the abort
// comes before any byte is written.
void append_past_limit(int how) {
  unsigned char storage[16] = {0};
  orvel_strbuf buf;
  buf.allocator = orvel_get_default_mem_allocator();
  buf.bytes = storage;
  buf.capacity = 1610612728;  // growth result for the largest allowed target
  buf.length = ORVEL_STRBUF_MAX_SIZE;
  switch (how) {
    case 0: orvel_strbuf_append(&buf, reinterpret_cast<const unsigned char *>("xy"), 2); break;
    case 1: orvel_strbuf_append_byte(&buf, 'x'); break;
    case 2: orvel_strbuf_append_cstr(&buf, "xyz"); break;
    default: orvel_strbuf_grow(&buf, ORVEL_STRBUF_MAX_SIZE + 1); break;
  }
}

TEST(BufferLimitDeathTest, PastTheLimitAbortsEvenWithinCapacity) {
  for (int how = 0; how < 4; how++) {
    EXPECT_DEATH(append_past_limit(how), "\\[orvel\\] orvel_strbuf_grow requests buffer with size > 1073741823, aborting")
        << "operation " << how;
  }
}

std::string xml_of(orvel_node *document) {
  char *xml = orvel_render_xml(document, ORVEL_OPT_SOURCE_POS);
  std::string out(xml);
  orvel_get_default_mem_allocator()->release(xml);
  orvel_node_free(document);
  return out;
}

// Feeding the pieces (in order) must give the tree of their concatenation.
TEST(FeedSplits, PiecesGiveTheDocumentOfTheirConcatenation) {
  struct split_case {
    const char *name;
    std::vector<std::string> pieces;
  };
  const split_case cases[] = {
      {"empty feed between CR and LF", {"a\r", "", "\nb\n"}},
      {"empty feeds around CR LF", {"", "- a\r", "", "", "\n\r", "", "\n  b\n"}},
      {"CR then CR LF across feeds", {"a\r", "\r", "\nb"}},
      {"NUL at a feed boundary", {"a", std::string(1, '\0'), "b\r", "\n"}},
      {"line ending split after a long line", {std::string(5000, 'x') + "\r", "\n> y"}},
  };
  for (const split_case &c : cases) {
    std::string whole;
    orvel_parser *parser = orvel_parser_new(ORVEL_OPT_SOURCE_POS);
    for (const std::string &piece : c.pieces) {
      orvel_parser_feed(parser, piece.data(), piece.size());
      whole += piece;
    }
    orvel_node *fed = orvel_parser_finish(parser);
    orvel_parser_free(parser);
    EXPECT_EQ(xml_of(fed), xml_of(orvel_parse_document(whole.data(), whole.size(), ORVEL_OPT_SOURCE_POS))) << c.name;
  }
}

}  // namespace
