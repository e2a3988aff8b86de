// SPDX-License-Identifier: MIT
// Label keys, cleaned destinations and titles, and the reference map with
// its expansion budget.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <string>

#include "core/memory.h"
#include "inlines/references.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"

using namespace orvel;

namespace {

orvel_slice slice_of(const std::string &s) {
  return orvel_slice_make(reinterpret_cast<const unsigned char *>(s.data()), (int32_t)s.size());
}

// Takes an owned string from the library; "(null)" for NULL.
std::string owned(unsigned char *s) {
  if (!s) return "(null)";
  std::string out(reinterpret_cast<char *>(s));
  default_mem_allocator.release(s);
  return out;
}

std::string key_of(const std::string &label) { return owned(fold_label_key(&default_mem_allocator, slice_of(label))); }

// The cleaned destination and title of raw; "(null)" for no title.
std::pair<std::string, std::string> tidied(const std::string &raw) {
  orvel_strbuf buf;
  orvel_strbuf_setup(&default_mem_allocator, &buf, 0);
  tidy_link_destination_into(&buf, slice_of(raw));
  std::string destination(reinterpret_cast<char *>(buf.bytes), buf.length);
  std::string title = tidy_link_title_into(&buf, slice_of(raw)) ? std::string(reinterpret_cast<char *>(buf.bytes), buf.length) : "(null)";
  orvel_strbuf_release(&buf);
  return {destination, title};
}

TEST(LabelKey, Normalization) {
  const struct {
    std::string label;
    std::string key;
  } cases[] = {
      {"Foo  Bar", "foo bar"},
      {" foo\tBAR\n", "foo bar"},
      {"a \t\r\n\v\f b", "a b"},
      {"\xE1\xBA\x9E", "ss"},  // capital sharp s folds to "ss"
      {"SS", "ss"},
      {"\xC4\xB0", "i\xCC\x87"},
      {"\xCE\x91\xCE\x93\xCE\x8F", "\xCE\xB1\xCE\xB3\xCF\x8E"},
      {"a\xC2\xA0 b", "a\xC2\xA0 b"},  // non-ASCII whitespace is kept
      {"a\\&b", "a\\&b"},              // escapes and references stay as written
      {"a&amp;b", "a&amp;b"},
      {"x\xFFy", "x\xFFy"},  // ill-formed bytes kept: they match only themselves
      {"  \t\n", "(null)"},
      {"", "(null)"},
  };
  for (const auto &c : cases) EXPECT_EQ(key_of(c.label), c.key) << c.label;
  EXPECT_EQ(owned(fold_label_key(&default_mem_allocator, orvel_slice_make(nullptr, 0))), "(null)");
}

TEST(LinkText, DestinationAndTitleCleaning) {
  const struct {
    std::string raw;
    std::string destination;
    std::string title;
  } cases[] = {
      {"", "", "(null)"},
      {"  /u  ", "  /u  ", "  /u  "},  // blanks come only from "<...>", where they belong
      {"&lt;x&gt;", "<x>", "<x>"},
      {"\\*a", "*a", "*a"},
      {"a\\b\\", "a\\b\\", "a\\b\\"},
      {"'a\\'b'", "'a'b'", "a'b"},
      {"\"t\"", "\"t\"", "t"},
      {"(t)", "(t)", "t"},
      {"\"\"", "\"\"", ""},
      {"'t\"", "'t\"", "'t\""},
      {"(t(", "(t(", "(t("},
      {"\"", "\"", "\""},  // one byte cannot be both delimiters
      {"'&quot;&#x27;\\\"'", "'\"'\"'", "\"'\""},
      // One pass: an escaped "&" starts no reference, a decoded "\" escapes
      // nothing.
      {"\\&ouml;", "&ouml;", "&ouml;"},
      {"&#92;&#42;", "\\*", "\\*"},
      {"&#92;\\*&amp;", "\\*&", "\\*&"},
      {"javascript\\&#58;x", "javascript&#58;x", "javascript&#58;x"},
      {"a\\", "a\\", "a\\"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(tidied(c.raw), std::make_pair(c.destination, c.title)) << c.raw;
  }
}

struct ReferenceMap : ::testing::Test {
  orvel_reference_map *map = nullptr;
  void SetUp() override {
    counting_allocator_reset();
    map = reference_map_create(counting_allocator());
  }
  void TearDown() override {
    reference_map_destroy(map);
    EXPECT_ALL_BLOCKS_RETURNED();
  }
  void add(const std::string &label, const std::string &destination, const std::string &title = "") {
    reference_map_add(map, slice_of(label), slice_of(destination), slice_of(title));
  }
  // "destination|title" of the reference found, "-" for none.
  std::string find(const std::string &label) {
    orvel_reference *ref = reference_map_find(map, slice_of(label));
    if (!ref) return "-";
    std::string out = reinterpret_cast<char *>(ref->destination);
    if (ref->link_title) out += std::string("|") + reinterpret_cast<char *>(ref->link_title);
    return out;
  }
};

TEST_F(ReferenceMap, LookupByNormalizedLabel) {
  add("Foo  Bar", "/u", "'t'");
  add("\xE1\xBA\x9E", "/ss");
  add("a", "/first");
  add("A", "/second");
  add(" \t", "/never");  // normalizes to nothing: not entered
  EXPECT_EQ(map->entry_count, 3u);  // a label defined again is dropped when added
  const struct {
    std::string label;
    std::string found;
  } cases[] = {
      {"foo bar", "/u|t"}, {"FOO\tBAR", "/u|t"}, {" foo\n bar ", "/u|t"}, {"foobar", "-"},
      {"SS", "/ss"}, {"ss", "/ss"}, {"a", "/first"}, {"A", "/first"}, {"", "-"}, {" ", "-"},
  };
  for (const auto &c : cases) EXPECT_EQ(find(c.label), c.found) << c.label;
}

TEST_F(ReferenceMap, LabelLengthCap) {
  const std::string k1000(1000, 'k');
  add(k1000, "/long");
  add(k1000 + "k", "/longer");  // definable, but no lookup may use it
  EXPECT_EQ(find(k1000), "/long");
  EXPECT_EQ(find(k1000 + "k"), "-");
  EXPECT_EQ(find(" " + k1000), "-");  // measured before normalization
}

TEST_F(ReferenceMap, EmptyMapAndNullMap) {
  EXPECT_EQ(find("a"), "-");
  EXPECT_EQ(reference_map_find(nullptr, slice_of("a")), nullptr);
  reference_map_destroy(nullptr);
}

TEST_F(ReferenceMap, ExpansionBudget) {
  map->cost_limit = 100000;
  add("big", std::string(60000, 'u'));
  add("titled", "/abc", "'0123456789'");
  add("free", "");
  EXPECT_EQ(find("big").size(), 60000u);
  EXPECT_EQ(map->cost_used, 60000u);
  EXPECT_EQ(find("big"), "-");  // would exceed the budget: treated as undefined
  EXPECT_EQ(find("titled"), "/abc|0123456789");
  EXPECT_EQ(map->cost_used, 60014u);
  for (int i = 0; i < 2856; i++) ASSERT_EQ(find("titled"), "/abc|0123456789") << i;
  EXPECT_EQ(map->cost_used, 99998u);
  EXPECT_EQ(find("titled"), "-");
  EXPECT_EQ(find("free"), "");  // costs nothing, so always fits
  // A limit set below what was already spent leaves nothing to spend.
  map->cost_limit = 10;
  EXPECT_EQ(find("titled"), "-");
}

TEST_F(ReferenceMap, UnlimitedWhenLimitIsZero) {
  add("big", std::string(60000, 'u'));
  for (int i = 0; i < 10; i++) ASSERT_EQ(find("big").size(), 60000u);
  EXPECT_EQ(map->cost_used, 600000u);
}

TEST_F(ReferenceMap, ManyDefinitionsStayFast) {
  const int count = 200000;
  auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < count; i++) {
    std::string label = "Label " + std::to_string(i % (count / 2));  // every label twice
    add(label, "/" + std::to_string(i));
  }
  for (int i = 0; i < count / 2; i++) ASSERT_EQ(find("LABEL  " + std::to_string(i)), "/" + std::to_string(i));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(seconds, 20.0);
}

}  // namespace
