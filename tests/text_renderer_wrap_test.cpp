// SPDX-License-Identifier: MIT
// The line engine shared by the text writers: prefixes, line-end requests,
// wrapping, and what happens to ill-formed UTF-8.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "core/utf8.h"
#include "orvel.h"
#include "render/text_renderer.h"
#include "support/validated_utf8.h"

using namespace orvel;

namespace {

using script = std::function<void(orvel_renderer *)>;

// Escapes nothing: every character is written as it is.
void plain_escape(orvel_renderer *renderer, orvel_escape_mode, int32_t c, unsigned char) {
  write_code_point(renderer, c);
}

// Runs the script once, on entering the root.
int run_script(orvel_renderer *renderer, orvel_node *, orvel_event_type event, int) {
  if (event == ORVEL_ITER_ENTER) (*static_cast<script *>(renderer->writer_state))(renderer);
  return 1;
}

std::string render(int width, script body, escape_char_fn escape = plain_escape) {
  orvel_node *root = orvel_node_new(ORVEL_NODE_DOCUMENT);
  char *text = run_text_renderer_with_state(root, 0, width, escape, run_script, &body);
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  orvel_node_free(root);
  return result;
}

void set_prefix(orvel_renderer *renderer, const char *prefix) {
  orvel_strbuf_reset(renderer->line_prefix);
  orvel_strbuf_append_cstr(renderer->line_prefix, prefix);
}

TEST(TextRenderer, NothingWrittenGivesOneLineFeed) {
  EXPECT_EQ(render(0, [](orvel_renderer *) {}), "\n");
  // Requests that no text follows are dropped.
  EXPECT_EQ(render(0, [](orvel_renderer *r) { request_blank_line(r); }), "\n");
}

TEST(TextRenderer, WrapsAtLastSpaceAndRepeatsPrefix) {
  auto body = [](orvel_renderer *r) {
    set_prefix(r, "> ");
    write_text(r, "aaaa bbbb cccc dddd eeee", true, ESCAPE_BODY);
  };
  EXPECT_EQ(render(20, body), "> aaaa bbbb cccc\n> dddd eeee\n");
  EXPECT_EQ(render(0, body), "> aaaa bbbb cccc dddd eeee\n");
}

TEST(TextRenderer, SpacesAndWrapping) {
  struct {
    int width;
    const char *text;
    bool wrap;
    const char *expected;
  } cases[] = {
      // Runs of spaces are kept and never broken: a break there would
      // leave spaces at a line end.
      {0, "a   b", true, "a   b\n"},
      {0, "a   b", false, "a   b\n"},
      {3, "ab   cd", true, "ab   cd\n"},
      // Only single spaces break, the last one that fits.
      {5, "foo 123", true, "foo\n123\n"},
      {6, "x foo 123", true, "x foo\n123\n"},
      // Without any break point the line stays long.
      {3, "abcdefgh", true, "abcdefgh\n"},
      // Text written without wrap still breaks at an earlier break point.
      {4, "ab cdef", false, "ab cdef\n"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(render(c.width, [&](orvel_renderer *r) { write_text(r, c.text, c.wrap, ESCAPE_BODY); }), c.expected)
        << c.text << " width " << c.width;
  }
  // A later unwrapped fragment breaks the line at a space of wrapped text.
  EXPECT_EQ(render(4,
                   [](orvel_renderer *r) {
                     write_text(r, "ab ", true, ESCAPE_BODY);
                     write_text(r, "cdef", false, ESCAPE_RAW);
                   }),
            "ab\ncdef\n");
}

TEST(TextRenderer, LeadingSpacesKeptPrefixWrittenOnce) {
  EXPECT_EQ(render(10,
                   [](orvel_renderer *r) {
                     set_prefix(r, "> ");
                     write_text(r, "   a", true, ESCAPE_BODY);
                   }),
            ">    a\n");
}

// The writer decides which bytes may begin a line made by wrapping.
TEST(TextRenderer, WrappingAsksTheWriterWhereALineMayStart) {
  EXPECT_EQ(render(4,
                   [](orvel_renderer *r) {
                     r->may_start_line = [](unsigned char byte) { return byte != '-'; };
                     write_text(r, "aa - bb cc", true, ESCAPE_BODY);
                   }),
            "aa -\nbb\ncc\n");
}

TEST(TextRenderer, LineEndRequests) {
  // A blank line after unfinished text carries the prefix.
  EXPECT_EQ(render(0,
                   [](orvel_renderer *r) {
                     set_prefix(r, "> ");
                     write_text(r, "a", false, ESCAPE_RAW);
                     request_blank_line(r);
                     write_text(r, "b", false, ESCAPE_RAW);
                   }),
            "> a\n>\n> b\n");
  // Inside a tight item a blank line is a line end.
  EXPECT_EQ(render(0,
                   [](orvel_renderer *r) {
                     write_text(r, "a", false, ESCAPE_RAW);
                     r->in_tight_item = true;
                     request_blank_line(r);
                     write_text(r, "b", false, ESCAPE_RAW);
                   }),
            "a\nb\n");
  // Requests after line feeds already written add only what is missing.
  EXPECT_EQ(render(0,
                   [](orvel_renderer *r) {
                     write_text(r, "a\n", false, ESCAPE_RAW);
                     request_blank_line(r);
                     write_text(r, "b\n\n", false, ESCAPE_RAW);
                     request_blank_line(r);
                     write_text(r, "c", false, ESCAPE_RAW);
                   }),
            "a\n\nb\n\nc\n");
}

TEST(TextRenderer, RawLineFeedsStartPrefixedLines) {
  EXPECT_EQ(render(0,
                   [](orvel_renderer *r) {
                     set_prefix(r, "    ");
                     write_text(r, "a\n\nb", false, ESCAPE_RAW);
                   }),
            "    a\n\n    b\n");
}

TEST(TextRenderer, ColumnCountsCodePoints) {
  // Four two-byte characters fit a width of 4 on the first line.
  EXPECT_EQ(render(4, [](orvel_renderer *r) { write_text(r, "\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", true, ESCAPE_BODY); }),
            "\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9\n");
}

// Ill-formed UTF-8 is replaced exactly as input validation replaces it, and
// the text after it is still written.
TEST(TextRenderer, IllFormedUtf8BecomesReplacementCharacters) {
  const char *cases[] = {
      "a\377b",      "a\xC0\x80x",   "\xE2x\x82",      "\xE0\x80\x80x", "\xED\xA0\x80x",
      "\xF0\x90x\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "a\xE2",         "a\xE2\x82",
      "a\xF0\x90x",    "\x80\x80",       "\xEF\xBF\xBF\xEF\xBF\xBE",
  };
  for (const char *input : cases) {
    for (orvel_escape_mode mode : {ESCAPE_RAW, ESCAPE_BODY}) {
      std::string out = render(0, [&](orvel_renderer *r) { write_text(r, input, false, mode); });
      EXPECT_EQ(out, validated(input) + "\n") << "mode " << mode;
    }
  }
}

TEST(TextRenderer, RandomBytesMatchInputValidation) {
  std::mt19937 random(7);
  const unsigned char alphabet[] = {'a', ' ', 0x80, 0x8F, 0x90, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                    0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xBE, 0x9F};
  for (int round = 0; round < 3000; round++) {
    std::string input;
    int length = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; i++) input += static_cast<char>(alphabet[random() % sizeof alphabet]);
    std::string out = render(0, [&](orvel_renderer *r) { write_text(r, input.c_str(), false, ESCAPE_RAW); });
    ASSERT_EQ(out, validated(input) + "\n");
  }
}

}  // namespace
