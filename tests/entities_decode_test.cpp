// SPDX-License-Identifier: MIT
// Entity and numeric character references.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/strbuf.h"
#include "escape/entities.h"

using namespace orvel;

namespace {

const unsigned char *u8(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

// Copies by length, so NUL bytes inside survive, then releases the buffer. Callers use it as their
// cleanup and must not release again.
std::string take_string(orvel_strbuf *buf) {
  std::string out(reinterpret_cast<char *>(buf->bytes), buf->length);
  orvel_strbuf_release(buf);
  return out;
}

// Starts from an empty buffer, so the result is exactly what the call appended, with undecodable
// references left as written.
std::string unescaped(const std::string &in) {
  orvel_strbuf buf;
  orvel_strbuf_setup(&default_mem_allocator, &buf, 0);
  append_unescaped(&buf, u8(in), (int32_t)in.size());
  return take_string(&buf);
}

// Decodes one reference; text starts after the "&".
std::string decoded(const std::string &text, int32_t *consumed) {
  orvel_strbuf buf;
  orvel_strbuf_setup(&default_mem_allocator, &buf, 0);
  *consumed = decode_character_reference(&buf, u8(text), (int32_t)text.size());
  return take_string(&buf);
}

// Packs the low bits six at a time into continuation bytes. U+00E9 gives 0xC0|3 and 0x80|0x29, so
// C3 A9. Surrogates and values past U+10FFFF are not checked for.
std::string encode_utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += (char)cp;
  } else if (cp < 0x800) {
    s += (char)(0xC0 | (cp >> 6));
    s += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+2209 gives E2 88 89: the top four bits are 2, the middle six are 8 and the low six are 9.
    s += (char)(0xE0 | (cp >> 12));
    s += (char)(0x80 | ((cp >> 6) & 0x3F));
    s += (char)(0x80 | (cp & 0x3F));
  } else {
    // U+10FFFF gives F4 8F BF BF, the largest value the cases below expect to decode.
    s += (char)(0xF0 | (cp >> 18));
    s += (char)(0x80 | ((cp >> 12) & 0x3F));
    s += (char)(0x80 | ((cp >> 6) & 0x3F));
    s += (char)(0x80 | (cp & 0x3F));
  }
  return s;
}

struct html5_entity {
  std::string name;
  std::string text;
};

// The HTML5 list as written by the table generator, code points as U+XXXX.
std::vector<html5_entity> load_html5_entities() {
  std::vector<html5_entity> list;
  // If the file cannot be opened the loop reads nothing and the list is empty, which the size
  // check in the first test turns into a failure.
  std::ifstream in(ORVEL_TEST_DATA_DIR "/html5_entities.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    html5_entity e;
    fields >> e.name;
    // A name may stand for more than one code point, so the remaining fields are appended one
    // after another, each without its "U+" and read as hex.
    std::string point;
    while (fields >> point) e.text += encode_utf8((uint32_t)std::stoul(point.substr(2), nullptr, 16));
    list.push_back(e);
  }
  return list;
}

TEST(NamedEntities, EveryHtml5NameDecodesToItsText) {
  std::vector<html5_entity> list = load_html5_entities();
  ASSERT_EQ(list.size(), (size_t)NAMED_ENTITY_COUNT);
  for (const html5_entity &e : list) {
    int32_t consumed = 0;
    // The tail shows that decoding stops at the ";" and leaves what follows. The count then covers
    // the name and the ";", but not the "&".
    EXPECT_EQ(decoded(e.name + ";tail", &consumed), e.text) << e.name;
    EXPECT_EQ(consumed, (int32_t)e.name.size() + 1) << e.name;
    // Without ";" (the legacy forms) nothing decodes.
    EXPECT_EQ(unescaped("&" + e.name + " "), "&" + e.name + " ") << e.name;
  }
}

TEST(NamedEntities, TableIsSortedByUnsignedBytes) {
  for (int i = 1; i < NAMED_ENTITY_COUNT; i++) {
    // A strict less-than rules out duplicate names as well as wrong order. strcmp compares bytes
    // as unsigned, which is the order named in the test.
    EXPECT_LT(strcmp(named_entity_table[i - 1].name, named_entity_table[i].name), 0) << named_entity_table[i].name;
  }
}

TEST(NamedEntities, LookupNeedsTheWholeName) {
  // "noti" lies between "not" and "notin" and must not fall back to the shorter name. Names are
  // passed without "&" or ";".
  const struct {
    const char *name;
    const char *text;  // NULL: not found
  } cases[] = {
      {"not", "\xC2\xAC"}, {"notin", "\xE2\x88\x89"}, {"noti", nullptr}, {"notinx", nullptr},
      {"AElig", "\xC3\x86"}, {"zwnj", "\xE2\x80\x8C"}, {"A", nullptr}, {"zzzz", nullptr}, {"amp", "&"},
  };
  for (const auto &c : cases) {
    const unsigned char *found = lookup_named_entity(u8(c.name), (int32_t)strlen(c.name));
    if (c.text) {
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_STREQ(reinterpret_cast<const char *>(found), c.text) << c.name;
    } else {
      EXPECT_EQ(found, nullptr) << c.name;
    }
  }
  // A NUL inside the candidate never matches a shorter table name.
  EXPECT_EQ(lookup_named_entity(u8(std::string("amp\0", 4)), 4), nullptr);
}

TEST(CharacterReferences, TextWithReferences) {
  const std::string fffd = "\xEF\xBF\xBD";
  // The digit limits count leading zeros: seven decimal digits or six hex digits decode, and one
  // more leaves the text as it was. Within the limits, zero, surrogates and values past U+10FFFF
  // become U+FFFD, while U+FFFE and U+FFFF pass through.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"&amp;", "&"},
      {"&amp", "&amp"},
      {"&AMP;", "&"},
      {"&Amp;", "&Amp;"},
      {"&#35;", "#"},
      {"&#x22;", "\""},
      {"&#X22;", "\""},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#0;", fffd},
      {"&#xD800;", fffd},
      {"&#xDFFF;", fffd},
      {"&#x110000;", fffd},
      {"&#1114111;", "\xF4\x8F\xBF\xBF"},
      {"&#9999999;", fffd},
      {"&#99999999;", "&#99999999;"},
      {"&#00000065;", "&#00000065;"},
      {"&#0000065;", "A"},
      {"&#x0000041;", "&#x0000041;"},
      {"&#x000041;", "A"},
      {"&#xFFFE;", "\xEF\xBF\xBE"},
      {"&#xFFFF;", "\xEF\xBF\xBF"},
      {"&#65", "&#65"},
      {"&#x4G;", "&#x4G;"},
      {"&NewLine;", "\n"},
      {"&Tab;", "\t"},
      {"&ngE;", "\xE2\x89\xA7\xCC\xB8"},
      {"&CounterClockwiseContourIntegral;", "\xE2\x88\xB3"},
      {"&CounterClockwiseContourIntegralX;", "&CounterClockwiseContourIntegralX;"},
      {"& amp;", "& amp;"},
      {"&am p;", "&am p;"},
      {"&&amp;", "&&"},
      {"&nosuch; &copy;", "&nosuch; \xC2\xA9"},
      {"a&lt;b&gt;c&", "a<b>c&"},
      {"&#" + std::string(100000, '9') + ";", "&#" + std::string(100000, '9') + ";"},
      {"&#x" + std::string(100000, 'f') + ";", "&#x" + std::string(100000, 'f') + ";"},
      {"", ""},
      {"abc", "abc"},
  };
  // Cuts the label to 40 bytes, since two of the inputs are over 100000 bytes long.
  for (const auto &c : cases) EXPECT_EQ(unescaped(c.in), c.out) << c.in.substr(0, 40);
}

TEST(CharacterReferences, ConsumedCountsAndShortInput) {
  const struct {
    std::string text;  // after the "&"
    int32_t consumed;
  } cases[] = {
      {"amp;x", 4}, {"#35;x", 4}, {"#x22;", 5}, {"lt;", 3},
      {"lt", 0}, {"#1", 0}, {"a;", 0}, {"#x;", 0}, {"amp", 0},
  };
  for (const auto &c : cases) {
    int32_t consumed = -1;
    std::string out = decoded(c.text, &consumed);
    EXPECT_EQ(consumed, c.consumed) << c.text;
    // A count of 0 means nothing decoded, and then nothing may have been written either, so a
    // caller can still output the "&" itself.
    if (consumed == 0) {
      EXPECT_EQ(out, "") << c.text;
    }
  }
  // The size bounds the scan even when the bytes go on.
  int32_t consumed = -1;
  orvel_strbuf buf;
  orvel_strbuf_setup(&default_mem_allocator, &buf, 0);
  // Size 3 ends the input before the ";" that is there in memory, so the reference counts as
  // unterminated.
  consumed = decode_character_reference(&buf, u8("amp;"), 3);
  EXPECT_EQ(consumed, 0);
  consumed = decode_character_reference(&buf, u8("#65;"), 3);
  EXPECT_EQ(consumed, 0);
  // One buffer served both calls, so this shows that neither left partial output behind.
  EXPECT_EQ(buf.length, 0);
  orvel_strbuf_release(&buf);
}

TEST(CharacterReferences, UnescapeResult) {
  orvel_strbuf buf;
  orvel_strbuf_setup(&default_mem_allocator, &buf, 0);
  // Text without "&" gives 0 and is not copied into the buffer, so on 0 the caller has to go on
  // with its own input.
  EXPECT_EQ(unescape_references(&buf, u8("abc"), 3), 0);
  EXPECT_EQ(buf.length, 0);
  // Empty input gives 1 although it holds no "&", so the empty buffer is then the result.
  EXPECT_EQ(unescape_references(&buf, u8(""), 0), 1);
  EXPECT_EQ(buf.length, 0);
  EXPECT_EQ(unescape_references(&buf, u8("a&b"), 3), 1);  // any "&", even one that decodes nothing
  EXPECT_EQ(take_string(&buf), "a&b");
}

}  // namespace
