// SPDX-License-Identifier: MIT
// Link label and destination scans and the blank-skipping cursor moves.
#include <gtest/gtest.h>

#include <string>

#include "inlines/references.h"

using namespace orvel;

namespace {

// Exercises the scans directly on slices, with no map or allocator. The label scan and the skip
// functions work on a state that holds a text and a position, and they move that position
// themselves. scan_link_destination instead takes a slice and an offset and returns how many bytes
// it used, or -1. Labels and destinations are slices into the input, so the input string must live
// until they have been compared.
orvel_slice slice_of(const std::string &s) {
  return orvel_slice_make(reinterpret_cast<const unsigned char *>(s.data()), (int32_t)s.size());
}

std::string string_of(orvel_slice s) { return std::string(reinterpret_cast<const char *>(s.bytes), s.length); }

// Outer blanks are trimmed from the label while inner ones and backslashes stay as written. The
// cursor still ends after the "]", so "[ foo \t\n bar ]" moves it by 14.
TEST(LinkLabel, Scan) {
  const std::string k1000(1000, 'k');
  const struct {
    std::string in;
    bool ok;
    std::string label;
    // Stays 0 when the scan fails, so a caller can try something else from the same place.
    int32_t end;  // cursor position after the scan
  } cases[] = {
      {"[foo]: x", true, "foo", 5},
      {"[ foo \t\n bar ]", true, "foo \t\n bar", 14},
      {"[]", true, "", 2},
      {"[a\\]b]", true, "a\\]b", 6},
      {"[a\\[b]", true, "a\\[b", 6},
      {"[a\\\\]b", true, "a\\\\", 5},  // the escaped backslash does not escape "]"
      {"[a\\b]", true, "a\\b", 5},
      {"[a[b]", false, "", 0},
      {"[abc", false, "", 0},
      {"[a\\", false, "", 0},
      {std::string("[a\0b]", 5), false, "", 0},
      {"x[a]", false, "", 0},
      {"", false, "", 0},
      {"[" + k1000 + "]", true, k1000, 1002},
      {"[" + k1000 + "k]", false, "", 0},
      {"[" + std::string(999, 'k') + "\\]]", false, "", 0},  // the escape counts two bytes
  };
  for (const auto &c : cases) {
    text_cursor cursor = {slice_of(c.in), 0};
    orvel_slice label = {nullptr, 0};
    EXPECT_EQ(scan_link_label(&cursor, &label), c.ok) << c.in.substr(0, 20);
    EXPECT_EQ(cursor.cursor_pos, c.end) << c.in.substr(0, 20);
    if (c.ok) {
      EXPECT_EQ(string_of(label), c.label);
    }
  }
}

TEST(LinkLabel, RunsOnAnyStateWithTextAndPosition) {
  // Shares only the member names text and cursor_pos with text_cursor. The extra members shift the
  // layout and show whether a scan writes outside its own two.
  struct scan_state {
    int before;
    orvel_slice text;
    int middle;
    int32_t cursor_pos;
  };
  const std::string in = "x[lbl]  \r\n  y";
  // Starts at 1, on the "[" behind the "x".
  scan_state state = {7, slice_of(in), 9, 1};
  orvel_slice label;
  ASSERT_TRUE(scan_link_label(&state, &label));
  EXPECT_EQ(string_of(label), "lbl");
  EXPECT_EQ(state.cursor_pos, 6);
  skip_blank_to_next_line(&state);
  // From 6: two blanks, "\r\n" as one ending, then the two blanks of the next line, 6 + 2 + 2 + 2
  // = 12.
  EXPECT_EQ(state.cursor_pos, 12);
  // 7 + 9, the two values set above.
  EXPECT_EQ(state.before + state.middle, 16);
}

TEST(Cursor, BlankSkipping) {
  const struct {
    const char *in;
    int32_t start;
    int32_t after_spaces;
    bool line_end_after_spaces;
    // At most one line ending is crossed: "\r\n\n" stops at 2, before the second "\n".
    int32_t after_blank;  // skip_blank_to_next_line from start
  } cases[] = {
      {" \t x", 0, 3, false, 3},
      {"  \n  x", 0, 2, true, 5},
      {"\r\n\n", 0, 0, true, 2},  // one line ending only
      {"\r\r", 0, 0, true, 1},
      {"\n", 0, 0, true, 1},
      {"ab", 2, 2, true, 2},  // end of input counts as a line ending
      {" \v\n", 0, 1, false, 1},
  };
  for (const auto &c : cases) {
    std::string in = c.in;
    text_cursor cursor = {slice_of(in), c.start};
    skip_spaces_tabs(&cursor);
    EXPECT_EQ(cursor.cursor_pos, c.after_spaces) << c.in;
    EXPECT_EQ(skip_line_ending(&cursor), c.line_end_after_spaces) << c.in;
    // Put back because the calls above have already moved the cursor.
    cursor.cursor_pos = c.start;
    skip_blank_to_next_line(&cursor);
    EXPECT_EQ(cursor.cursor_pos, c.after_blank) << c.in;
  }
}

// The result counts from the offset and includes the angle brackets: "x(<u>)" from 2 gives 3, with
// "u" as destination. 0 is a success with an empty destination, unlike -1.
TEST(LinkDestination, Scan) {
  // Parentheses may nest 32 deep: 1 + 32 + 32 = 65 bytes. A 33rd open one gives -1 even though it
  // is balanced.
  const std::string open32(32, '('), close32(32, ')');
  const struct {
    std::string in;
    int32_t offset;
    int32_t result;
    std::string destination;
  } cases[] = {
      {"<a b>)", 0, 5, "a b"},
      {"<>)", 0, 2, ""},
      {"<a\\>b>)", 0, 6, "a\\>b"},
      {"<a\\<b>)", 0, 6, "a\\<b"},
      {"<a>", 0, -1, ""},  // nothing may follow: no link or definition can end
      {"<a", 0, -1, ""},
      {"<a\nb>)", 0, -1, ""},
      {"<a\rb>)", 0, -1, ""},
      {"<a\\\nb>)", 0, -1, ""},  // a backslash does not escape a line ending
      {"<a<b>)", 0, -1, ""},
      {"<a\\", 0, -1, ""},
      {"x(<u>)", 2, 3, "u"},
      {"/u title", 0, 2, "/u"},
      {"a(b)c)", 0, 5, "a(b)c"},
      {")", 0, 0, ""},
      {"\\(a )", 0, 3, "\\(a"},
      {"a\\)b)", 0, 4, "a\\)b"},
      {"a\x01\x7F\xC3\xA9 ", 0, 5, "a\x01\x7F\xC3\xA9"},
      {"a\vb", 0, 1, "a"},
      {" a)", 0, -1, ""},
      {"\ta)", 0, -1, ""},
      {"abc", 0, -1, ""},  // reaches the end
      {"a(b)", 0, -1, ""},
      {"a(b )", 0, -1, ""},  // unbalanced where it ends
      {"a" + open32 + close32 + ")", 0, 65, "a" + open32 + close32},
      {"a" + open32 + "(" + close32 + "))", 0, -1, ""},
      {"abc", 3, -1, ""},
      {"abc", 7, -1, ""},
  };
  for (const auto &c : cases) {
    orvel_slice destination = {nullptr, 0};
    int32_t result = scan_link_destination(slice_of(c.in), c.offset, &destination);
    EXPECT_EQ(result, c.result) << c.in;
    // Includes 0, so the empty destination before ")" is compared as well.
    if (result >= 0) {
      EXPECT_EQ(string_of(destination), c.destination) << c.in;
    }
  }
}

}  // namespace
