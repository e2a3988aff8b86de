// SPDX-License-Identifier: MIT
// UTF-8 validation, decoding, encoding, case folding and the Unicode
// character classes.
#include <gtest/gtest.h>

#include <string>

#include "core/utf8.h"
#include "support/counting_allocator.h"

using namespace orvel;

namespace {

const std::string fffd = "\xEF\xBF\xBD";

// Runs an appending routine into a fresh buffer and returns the result.
template <typename F>
std::string collect(F append) {
  orvel_strbuf buf;
  orvel_strbuf_setup(orvel_get_default_mem_allocator(), &buf, 0);
  append(&buf);
  std::string out(reinterpret_cast<const char *>(buf.bytes), static_cast<size_t>(buf.length));
  orvel_strbuf_release(&buf);
  return out;
}

const unsigned char *bytes_of(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

std::string validated(const std::string &in) {
  return collect([&](orvel_strbuf *b) { utf8_append_validated(b, bytes_of(in), (int32_t)in.size()); });
}

std::string folded(const std::string &in) {
  return collect([&](orvel_strbuf *b) { utf8_append_case_folded(b, bytes_of(in), (int32_t)in.size()); });
}

std::string encoded(int32_t cp) {
  return collect([&](orvel_strbuf *b) { utf8_append_code_point(cp, b); });
}

TEST(Utf8Validate, ReplacesIllFormedSequences) {
  struct {
    std::string in, out;
  } cases[] = {
      {"plain ascii \t\r\n", "plain ascii \t\r\n"},
      {std::string("a\0b", 3), "a" + fffd + "b"},
      {"\xC0\x80x", fffd + "x"},                  // overlong pair replaced together
      {"\xC2\x80x", "\xC2\x80x"},                 // smallest two-byte sequence
      {"\x80\xBFx", fffd + fffd + "x"},           // stray continuation bytes
      {"\xF8\x88\x80\x80\x80", fffd + fffd + fffd + fffd + fffd},
      {"\xE2x\x82", fffd + "x" + fffd},
      {"\xE0\x80\x80x", fffd + "x"},              // overlong triple
      {"\xED\xA0\x80x", fffd + "x"},              // surrogate
      {"\xED\x9F\xBFx", "\xED\x9F\xBFx"},         // U+D7FF, just below the surrogates
      {"\xE2\x82x", fffd + "x"},                  // cut by a non-continuation byte
      {"\xF0\x90x\x80", fffd + "x" + fffd},
      {"\xF4\x90\x80\x80", fffd},                 // above U+10FFFF
      {"\xF5\x80\x80\x80", fffd},
      {"\xF0\x8F\xBF\xBF", fffd},                 // overlong quad
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},   // U+10FFFF
      {"\xF0\x9F\x98\x80\xE2\x82\xAC", "\xF0\x9F\x98\x80\xE2\x82\xAC"},
      // Cut short by the end of the text or by a byte that cannot continue
      // it: only the bytes of the sequence go.
      {"a\xE2\n", "a" + fffd + "\n"},
      {"a\xF0\x90\n", "a" + fffd + "\n"},
      {"a\xE2\x82\n", "a" + fffd + "\n"},
      {"a\xF0", "a" + fffd},
      {"a\xF0" "b", "a" + fffd + "b"},
      {"Caf\xE9.", "Caf" + fffd + "."},
      {"\xF0\x9F\x98", fffd},
      {"\xF0\x9F\x98z", fffd + "z"},
  };
  for (const auto &c : cases) EXPECT_EQ(validated(c.in), c.out) << testing::PrintToString(c.in);
  EXPECT_EQ(collect([](orvel_strbuf *b) { utf8_append_validated(b, bytes_of("abc"), -1); }), "");
}

TEST(Utf8Decode, LengthsValuesAndRejections) {
  struct {
    std::string in;
    int32_t available, length, code_point;
  } cases[] = {
      {"A", 1, 1, 'A'},
      {std::string("\0", 1), 1, 1, 0},
      {"\xC3\xA9", 2, 2, 0xE9},
      {"\xE2\x82\xAC", 3, 3, 0x20AC},
      {"\xE2\x82\xAC", -1, 3, 0x20AC},  // negative: length not tested
      {"\xE2\x82\xAC", 2, -1, -1},
      {"\xE2\x82\xAC", 0, -1, -1},
      {"\xF4\x8F\xBF\xBF", 4, 4, 0x10FFFF},
      {"\xC1\xBF", 2, -1, -1},
      {"\xE0\x9F\xBF", 3, -1, -1},
      {"\xED\xB0\x80", 3, -1, -1},
      {"\xF4\x90\x80\x80", 4, -1, -1},
      {"\xF7\xBF\xBF\xBF", 4, -1, -1},
      {"\xBF", 1, -1, -1},
      {"\xFF", 1, -1, -1},
      {"\xE2\x28\xA1", 3, -1, -1},
  };
  for (const auto &c : cases) {
    int32_t cp = 12345;
    EXPECT_EQ(utf8_read_code_point(bytes_of(c.in), c.available, &cp), c.length) << testing::PrintToString(c.in);
    EXPECT_EQ(cp, c.code_point) << testing::PrintToString(c.in);
  }
}

TEST(Utf8Encode, FormsAndSpecialValues) {
  struct {
    int32_t cp;
    std::string out;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, fffd},
      {0xFFFE, "\xEF\xBF\xBE"},  // noncharacters are still scalar values
      {0xFFFF, "\xEF\xBF\xBF"},
      {0xD800, fffd},  // surrogates have no UTF-8 form
      {0xDFFF, fffd},
      {-1, fffd},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, fffd},
  };
  for (const auto &c : cases) EXPECT_EQ(encoded(c.cp), c.out) << std::hex << c.cp;
}

TEST(Utf8Encode, RoundTripsEveryScalarValue) {
  for (int32_t cp = 0; cp <= 0x10FFFF; cp++) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string s = encoded(cp);
    int32_t back = -1;
    ASSERT_EQ(utf8_read_code_point(bytes_of(s), (int32_t)s.size(), &back), (int32_t)s.size()) << cp;
    ASSERT_EQ(back, cp);
  }
}

TEST(Utf8CaseFold, FullFoldings) {
  struct {
    std::string in, out;
  } cases[] = {
      {"ABC xyz", "abc xyz"},
      {"\xC3\x9F", "ss"},                        // U+00DF
      {"\xE1\xBA\x9E", "ss"},                    // U+1E9E
      {"\xC4\xB0", "i\xCC\x87"},                 // U+0130
      {"\xCE\x90", "\xCE\xB9\xCC\x88\xCC\x81"},  // U+0390: three code points
      {"\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83"},  // capital and final sigma
      {"\xF0\x9E\xA4\x80", "\xF0\x9E\xA4\xA2"},  // U+1E900 Adlam
      {"\xEF\xAC\x80", "ff"},                    // U+FB00 ligature
      {"\xE2\x84\xAA", "k"},                     // U+212A Kelvin sign
      {"\xEA\x9F\x8B", "\xEA\x9F\x8B"},          // U+A7CB: Unicode 16, not folded
      {"\xF0\x90\xB5\x90", "\xF0\x90\xB5\x90"},  // U+10D50: Unicode 16, not folded
      {"\xEF\xBF\xBE", "\xEF\xBF\xBE"},          // U+FFFE unchanged
      // Ill-formed bytes are kept: such a label matches only the same bytes.
      {"a\xFF" "B", "a\xFF" "b"},
      {"\xE2\x82", "\xE2\x82"},
      {std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const auto &c : cases) EXPECT_EQ(folded(c.in), c.out) << testing::PrintToString(c.in);
}

// Counts over the whole code space pin the exact sets: 1530 code points
// change under folding, 665 non-ASCII code points are punctuation.
TEST(Utf8CaseFold, ExactlyTheUnicode14Set) {
  int changed = 0;
  int32_t highest = 0;
  for (int32_t cp = 0; cp <= 0x10FFFF; cp++) {
    // U+FFFE and U+FFFF encode as lone bytes, which do not decode.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string s = encoded(cp);
    if (folded(s) != s) {
      changed++;
      highest = cp;
    }
  }
  EXPECT_EQ(changed, 1530);
  EXPECT_EQ(highest, 0x1E921);
}

TEST(UnicodeClasses, Punctuation) {
  int count = 0;
  int32_t highest = 0;
  for (int32_t cp = 0x80; cp <= 0x10FFFF; cp++) {
    if (is_unicode_punctuation(cp)) {
      count++;
      highest = cp;
    }
  }
  EXPECT_EQ(count, 665);
  EXPECT_EQ(highest, 0x1BC9F);

  struct {
    int32_t cp;
    int punct;
  } cases[] = {
      {'$', 1}, {'+', 1}, {'<', 1}, {'=', 1}, {'>', 1}, {'^', 1}, {'|', 1}, {'~', 1}, {'`', 1}, {'!', 1},
      {'a', 0}, {'0', 0}, {' ', 0}, {0x7F, 0},  {0x00, 0}, {-1, 0},
      {0xA7, 1},    // section sign, Po
      {0xB6, 1},    // pilcrow, Po
      {0xA2, 0},    // cent sign, Sc
      {0xA9, 0},    // copyright, So
      {0x166D, 1},  // Po in Unicode 7.0, So later
      {0x2E43, 0},  // added after 7.0
      {0x061D, 0},  // added after 7.0
      {0x2010, 1},  // hyphen, Pd
      {0x201C, 1},  // left double quote, Pi
      {0x3001, 1},  // ideographic comma
      {0xFF01, 1},  // fullwidth exclamation
      {0x1BC9F, 1}, {0x1BCA0, 0}, {0x10FFFF, 0}, {0x110000, 0},
  };
  for (auto c : cases) EXPECT_EQ(is_unicode_punctuation(c.cp), c.punct) << std::hex << c.cp;
}

TEST(UnicodeClasses, Whitespace) {
  const int32_t spaces[] = {0x09, 0x0A, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x202F, 0x205F, 0x3000};
  const int32_t others[] = {0x0B, 0x00, 0x85, 0x180E, 0x200B, 0x2028, 0xFEFF, 'a', -1};
  for (int32_t cp : spaces) EXPECT_EQ(is_unicode_whitespace(cp), 1) << std::hex << cp;
  for (int32_t cp : others) EXPECT_EQ(is_unicode_whitespace(cp), 0) << std::hex << cp;
}

TEST(Utf8Table, SequenceLengths) {
  for (int b = 0; b < 256; b++) {
    int expected = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 0;
    EXPECT_EQ(utf8_sequence_length_table[b], expected) << b;
  }
}

}  // namespace
