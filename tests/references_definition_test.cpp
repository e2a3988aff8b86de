// SPDX-License-Identifier: MIT
// Parsing link reference definitions from the start of paragraph text.
#include <gtest/gtest.h>

#include <string>

#include "inlines/references.h"
#include "support/counting_allocator.h"

using namespace orvel;

namespace {

// Runs parse_reference_definition on paragraph text and checks both the bytes it consumed and what
// it entered in the map. parse makes one call on a fresh map and turns the newest reference into a
// string for the table, while the successive test keeps one map and cuts the text by each returned
// count. A count of 0 means there is no definition at the start of the text. Slices made here
// borrow the string's bytes, so the string must outlive them.
orvel_slice slice_of(const std::string &s) {
  return orvel_slice_make(reinterpret_cast<const unsigned char *>(s.data()), (int32_t)s.size());
}

struct definition_result {
  int32_t consumed;
  std::string entry;  // "key -> destination|title" of the newest reference
};

// A rejected text adds no reference, so entry stays empty.
definition_result parse(const std::string &text) {
  orvel_reference_map *map = reference_map_create(counting_allocator());
  // The block parser's text always lives in a NUL-terminated buffer.
  std::string storage = text;
  orvel_slice input = slice_of(storage);
  definition_result result = {parse_reference_definition(counting_allocator(), &input, map), ""};
  // The slice is passed by address but must keep its length; cutting off the consumed bytes is the
  // caller's job.
  EXPECT_EQ(input.length, (int32_t)text.size());
  if (orvel_reference *ref = map->newest) {
    // Copied into a std::string now, because the map's strings are gone after
    // reference_map_destroy.
    result.entry = std::string(reinterpret_cast<char *>(ref->label_key)) + " -> " +
                   reinterpret_cast<char *>(ref->destination);
    if (ref->link_title) result.entry += std::string("|") + reinterpret_cast<char *>(ref->link_title);
  }
  reference_map_destroy(map);
  return result;
}

// A bad title on its own line is given up and the definition ends at the line before: "[a]:
// /u\n'title' x\n" consumes 8. On the same line there is no earlier end to fall back to, so the
// result is 0.
TEST(ReferenceDefinition, Table) {
  // The longest label allowed: 1 + 1000 + 2 + 1 + 2 + 1 = 1007 bytes consumed. One more "k" gives
  // 0.
  const std::string k1000(1000, 'k');
  const struct {
    std::string text;
    int32_t consumed;
    std::string entry;
  } cases[] = {
      {"[Foo  Bar]: /u\n", 15, "foo bar -> /u"},
      {"[a]: /u 'title'\nrest\n", 16, "a -> /u|title"},
      {"[a]: /u \"t\" \t\r\nrest\n", 15, "a -> /u|t"},
      {"[a]: /u (t)\n", 12, "a -> /u|t"},
      {"[a]:\n/u\n'title'\n", 16, "a -> /u|title"},
      {"[a]:  <>\n", 9, "a -> "},
      {"[a]: <my url> 't'\n", 18, "a -> my url|t"},
      {"[a]: /u\n'title' x\n", 8, "a -> /u"},        // the title line stays text
      {"[a]: /u\n'multi\nline'\nx\n", 21, "a -> /u|multi\nline"},
      {"[a]:/u\n", 7, "a -> /u"},
      {"[a]: /u\"t\"\n", 11, "a -> /u\"t\""},       // no blank before the title
      {"[a]: /u\r'title'\r", 16, "a -> /u|title"},  // bare carriage returns
      {"[a]: &lt;x&gt;\\* '&amp;\\''\n", 27, "a -> <x>*|&'"},
      {"[\xE1\xBA\x9E]: /u\n", 10, "ss -> /u"},
      {"[" + k1000 + "]: /u\n", 1007, k1000 + " -> /u"},
      {"[" + k1000 + "k]: /u\n", 0, ""},
      {"[ ]: /u\n", 0, ""},
      {"[]: /u\n", 0, ""},
      {"[a]:\n", 0, ""},
      {"[a]:\n\n", 0, ""},
      {"[a] : /u\n", 0, ""},
      {"[a]\n: /u\n", 0, ""},
      {"[a]: /u 'title' x\n", 0, ""},
      {"[a]: /u x\n", 0, ""},
      {"[a]: <u>x\n", 0, ""},
      {"[a]: <u\n", 0, ""},
      {"[a]: /u 'unclosed\n", 0, ""},
      {"[a]: )\n", 0, ""},
      {"[a]:\n\n/u\n", 0, ""},
      {"[a[b]]: /u\n", 0, ""},
      {"x[a]: /u\n", 0, ""},
  };
  for (const auto &c : cases) {
    // Reset for each case, so a block left over is charged to the text that caused it, rejected
    // texts included.
    counting_allocator_reset();
    definition_result r = parse(c.text);
    EXPECT_EQ(r.consumed, c.consumed) << c.text.substr(0, 40);
    EXPECT_EQ(r.entry, c.entry) << c.text.substr(0, 40);
    EXPECT_EQ(counting_allocator_stats().live, 0);
  }
}

TEST(ReferenceDefinition, SuccessiveDefinitionsFirstWins) {
  counting_allocator_reset();
  orvel_reference_map *map = reference_map_create(counting_allocator());
  std::string text = "[a]: /one\n[A]: /two 'x'\n[b]:\n  /three\nnot a definition\n";
  orvel_slice rest = slice_of(text);
  int definitions = 0;
  while (rest.length > 0 && rest.bytes[0] == '[') {
    int32_t n = parse_reference_definition(counting_allocator(), &rest, map);
    // Without this a rejected "[" would leave rest unchanged and the loop would never end.
    if (n == 0) break;
    definitions++;
    rest = orvel_slice_sub(rest, n, rest.length - n);
  }
  // The duplicate "[A]" is consumed and counted too, though it enters nothing.
  EXPECT_EQ(definitions, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(rest.bytes), rest.length), "not a definition\n");
  orvel_reference *a = reference_map_find(map, slice_of("a"));
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(reinterpret_cast<char *>(a->destination), "/one");
  // The second definition's title must not be added to the first either.
  EXPECT_EQ(a->link_title, nullptr);
  orvel_reference *b = reference_map_find(map, slice_of("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(reinterpret_cast<char *>(b->destination), "/three");
  reference_map_destroy(map);
  EXPECT_EQ(counting_allocator_stats().live, 0);
}

// Inputs that would make a careless scanner slow or walk off the end.
TEST(ReferenceDefinition, HostileInputs) {
  const std::string cases[] = {
      "[" + std::string(100000, '\\'),
      "[" + std::string(100000, 'a'),
      "[a]: " + std::string(100000, '(') + "\n",
      "[a]: <" + std::string(100000, '\\'),
      "[a]: /u '" + std::string(100000, '\\') + "\n",
      "[a]: /u (" + std::string(100000, ')') + "\n",
      "[a]:" + std::string(100000, ' '),
  };
  // Each text fails as a whole: for instance, the title in "(" plus many ")" closes at the first
  // one, and the rest of the line spoils the definition.
  for (const auto &text : cases) EXPECT_EQ(parse(text).consumed, 0) << text.substr(0, 12);
}

}  // namespace
