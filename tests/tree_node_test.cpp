// SPDX-License-Identifier: MIT
// Node creation and the exported accessors.
#include <gtest/gtest.h>

#include <string>

#include "orvel.h"
#include "tree/node.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"

using namespace orvel;

namespace {

// Checks node accessors: what getters give by default, on a null node and on the wrong type, and
// which values setters take. Setters return 1 when the value goes in and 0 when it is refused, and
// reading back shows that a refusal kept the old value. Tables of getter and setter pointers let
// one loop run the same steps over many fields. Tests that count blocks reset the shared counting
// allocator first and check at the end that every block came back.
TEST(NodeAccessors, TypeStrings) {
  EXPECT_STREQ(orvel_node_get_type_string(nullptr), "NONE");
  struct {
    orvel_node_type type;
    const char *name;
  } cases[] = {{ORVEL_NODE_DOCUMENT, "document"},
               {ORVEL_NODE_HEADING, "heading"},
               {ORVEL_NODE_THEMATIC_BREAK, "thematic_break"},
               {ORVEL_NODE_HTML_INLINE, "html_inline"},
               {ORVEL_NODE_IMAGE, "image"},
               {ORVEL_NODE_TABLE, "table"},
               {ORVEL_NODE_FOOTNOTE_DEFINITION, "footnote_definition"},
               {ORVEL_NODE_FOOTNOTE_REFERENCE, "footnote_reference"}};
  for (auto c : cases) {
    orvel_node *node = orvel_node_new(c.type);
    EXPECT_EQ(orvel_node_get_type(node), c.type);
    EXPECT_STREQ(orvel_node_get_type_string(node), c.name);
    orvel_node_free(node);
  }
  // The API makes no node of an unknown type; one in the record still names safely.
  orvel_node *node = orvel_node_new(ORVEL_NODE_TEXT);
  // Written straight into the record to get a type outside the known ones. It is put back below so
  // that the free sees a real type.
  node->type = 0xFFFF;
  EXPECT_STREQ(orvel_node_get_type_string(node), "<unknown>");
  node->type = ORVEL_NODE_TEXT;
  orvel_node_free(node);
}

// Getters answer with a neutral value (none, null or 0) and setters with 0. Free and unlink return
// nothing, so for them the test is only that the calls come back.
TEST(NodeAccessors, NullNodeIsHarmless) {
  EXPECT_EQ(orvel_node_get_type(nullptr), ORVEL_NODE_NONE);
  EXPECT_EQ(orvel_node_next(nullptr), nullptr);
  EXPECT_EQ(orvel_node_parent(nullptr), nullptr);
  EXPECT_EQ(orvel_node_first_child(nullptr), nullptr);
  EXPECT_EQ(orvel_node_get_user_data(nullptr), nullptr);
  EXPECT_EQ(orvel_node_set_user_data(nullptr, nullptr), 0);
  EXPECT_EQ(orvel_node_get_start_line(nullptr), 0);
  EXPECT_EQ(orvel_node_get_literal(nullptr), nullptr);
  EXPECT_EQ(orvel_node_set_literal(nullptr, "x"), 0);
  EXPECT_EQ(orvel_node_get_list_tight(nullptr), 0);
  EXPECT_EQ(orvel_node_set_heading_level(nullptr, 2), 0);
  EXPECT_EQ(orvel_node_set_url(nullptr, "x"), 0);
  orvel_node_free(nullptr);
  orvel_node_unlink(nullptr);
}

TEST(NodeAccessors, Defaults) {
  orvel_node *heading = orvel_node_new(ORVEL_NODE_HEADING);
  orvel_node *list = orvel_node_new(ORVEL_NODE_LIST);
  // A new heading starts at level 1, not 0, and so is within the range its setter accepts.
  EXPECT_EQ(orvel_node_get_heading_level(heading), 1);
  EXPECT_EQ(orvel_node_get_list_type(list), ORVEL_LIST_BULLET);
  EXPECT_EQ(orvel_node_get_list_start(list), 0);
  EXPECT_EQ(orvel_node_get_list_tight(list), 0);
  EXPECT_EQ(orvel_node_get_list_delim(list), ORVEL_DELIM_NONE);
  // Nodes made through the API have no source position, which reads as 0.
  EXPECT_EQ(orvel_node_get_start_line(list), 0);
  EXPECT_EQ(orvel_node_get_end_column(list), 0);
  orvel_node_free(heading);
  orvel_node_free(list);
}

// Integer setters: the value goes in only on the right type and in range.
TEST(NodeAccessors, IntegerSettersCheckRangeAndType) {
  orvel_node *heading = orvel_node_new(ORVEL_NODE_HEADING);
  orvel_node *list = orvel_node_new(ORVEL_NODE_LIST);
  orvel_node *para = orvel_node_new(ORVEL_NODE_PARAGRAPH);

  // Applied in order; each row: setter, value, its result, the value read back.
  struct {
    // Rows share their nodes, so read_back depends on the rows above. Levels 0 and 7 lie just
    // outside 1 to 6 and leave the default 1 in place; then 6 goes in. In the same way, -1 leaves
    // the list start at 0 before 42 replaces it.
    orvel_node *node;
    int (*set)(orvel_node *, int);
    int (*get)(orvel_node *);
    int value, result, read_back;
  } cases[] = {
      {heading, orvel_node_set_heading_level, orvel_node_get_heading_level, 0, 0, 1},
      {heading, orvel_node_set_heading_level, orvel_node_get_heading_level, 7, 0, 1},
      {heading, orvel_node_set_heading_level, orvel_node_get_heading_level, 6, 1, 6},
      {list, orvel_node_set_list_start, orvel_node_get_list_start, -1, 0, 0},
      {list, orvel_node_set_list_start, orvel_node_get_list_start, 42, 1, 42},
      {list, orvel_node_set_list_tight, orvel_node_get_list_tight, 1, 1, 1},
      {list, orvel_node_set_list_tight, orvel_node_get_list_tight, 2, 1, 0},  // only 1 means tight
      {list, orvel_node_set_list_tight, orvel_node_get_list_tight, -1, 1, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.set(c.node, c.value), c.result) << c.value;
    EXPECT_EQ(c.get(c.node), c.read_back) << c.value;
  }

  // None is a value the getter can return but not one that can be set.
  EXPECT_EQ(orvel_node_set_list_type(list, ORVEL_LIST_NONE), 0);
  EXPECT_EQ(orvel_node_set_list_type(list, (orvel_list_type)3), 0);
  EXPECT_EQ(orvel_node_set_list_type(list, ORVEL_LIST_ORDERED), 1);
  EXPECT_EQ(orvel_node_get_list_type(list), ORVEL_LIST_ORDERED);
  EXPECT_EQ(orvel_node_set_list_delim(list, ORVEL_DELIM_PAREN), 1);
  EXPECT_EQ(orvel_node_set_list_delim(list, ORVEL_DELIM_NONE), 0);
  // The refused none has not overwritten the earlier parenthesis.
  EXPECT_EQ(orvel_node_get_list_delim(list), ORVEL_DELIM_PAREN);

  // Wrong type: refused and read back as the neutral value.
  EXPECT_EQ(orvel_node_set_heading_level(para, 2), 0);
  EXPECT_EQ(orvel_node_set_list_start(heading, 3), 0);
  EXPECT_EQ(orvel_node_set_list_tight(heading, 1), 0);
  EXPECT_EQ(orvel_node_set_list_type(heading, ORVEL_LIST_BULLET), 0);
  // 0 can't be a real level, since the setter refuses it, so it marks the wrong type.
  EXPECT_EQ(orvel_node_get_heading_level(list), 0);
  EXPECT_EQ(orvel_node_get_list_type(heading), ORVEL_LIST_NONE);
  // Here 0 is also the default start of a real list, so a caller has to check the type to tell the
  // two apart.
  EXPECT_EQ(orvel_node_get_list_start(heading), 0);

  orvel_node_free(heading);
  orvel_node_free(list);
  orvel_node_free(para);
}

// One row per string field: its accessors and two node types that carry it, both put through the
// same steps.
struct StringField {
  const char *name;
  const char *(*get)(orvel_node *);
  int (*set)(orvel_node *, const char *);
  orvel_node_type owner;
  orvel_node_type other_owner;
};

// fence_info belongs to code blocks alone in this table, so its row names that type twice and the
// steps run twice on it.
const StringField string_fields[] = {
    {"literal", orvel_node_get_literal, orvel_node_set_literal, ORVEL_NODE_TEXT, ORVEL_NODE_CODE_BLOCK},
    {"fence_info", orvel_node_get_fence_info, orvel_node_set_fence_info, ORVEL_NODE_CODE_BLOCK, ORVEL_NODE_CODE_BLOCK},
    {"url", orvel_node_get_url, orvel_node_set_url, ORVEL_NODE_LINK, ORVEL_NODE_IMAGE},
    {"title", orvel_node_get_title, orvel_node_set_title, ORVEL_NODE_IMAGE, ORVEL_NODE_LINK},
    {"on_enter", orvel_node_get_on_enter, orvel_node_set_on_enter, ORVEL_NODE_CUSTOM_BLOCK, ORVEL_NODE_CUSTOM_INLINE},
    {"on_exit", orvel_node_get_on_exit, orvel_node_set_on_exit, ORVEL_NODE_CUSTOM_INLINE, ORVEL_NODE_CUSTOM_BLOCK},
    {"footnote_label", orvel_node_get_footnote_label, orvel_node_set_footnote_label, ORVEL_NODE_FOOTNOTE_DEFINITION,
     ORVEL_NODE_FOOTNOTE_REFERENCE},
};

// Every string field: "" when unset, copies on set, empty clears, self-set
// is safe, wrong types refuse; and nothing leaks.
TEST(NodeAccessors, StringFields) {
  // The counts outlive a single test, so they are cleared before the first node is made.
  counting_allocator_reset();
  for (const StringField &f : string_fields) {
    for (orvel_node_type type : {f.owner, f.other_owner}) {
      orvel_node *node = orvel_node_new_with_mem(type, counting_allocator());
      EXPECT_STREQ(f.get(node), "") << f.name;

      std::string source = "value of " + std::string(f.name);
      EXPECT_EQ(f.set(node, source.c_str()), 1) << f.name;
      source[0] = 'X';  // the node holds its own copy
      EXPECT_EQ(std::string(f.get(node)), "value of " + std::string(f.name));

      // The argument points into the string being replaced, so the setter must copy it before
      // releasing the old one.
      EXPECT_EQ(f.set(node, f.get(node)), 1) << f.name;  // from its own storage
      EXPECT_EQ(std::string(f.get(node)), "value of " + std::string(f.name));

      EXPECT_EQ(f.set(node, ""), 1);
      EXPECT_STREQ(f.get(node), "");
      // Setting after a clear leaves the node owning a string again, so the free below has one to
      // return.
      EXPECT_EQ(f.set(node, "again"), 1);
      orvel_node_free(node);  // frees the string too
    }
    orvel_node *paragraph = orvel_node_new_with_mem(ORVEL_NODE_PARAGRAPH, counting_allocator());
    // Null, not "", tells a type without the field from a field that is unset.
    EXPECT_EQ(f.get(paragraph), nullptr) << f.name;
    EXPECT_EQ(f.set(paragraph, "x"), 0) << f.name;
    orvel_node_free(paragraph);
  }
  EXPECT_ALL_BLOCKS_RETURNED();
}

// Parsed links keep their url and title beside the record: replacing one,
// also from the other's storage, and freeing the link apart from its
// document must still work and return every block.
TEST(NodeAccessors, ParsedLinkStringsCanBeReplaced) {
  counting_allocator_reset();
  orvel_parser *parser = orvel_parser_new_with_mem(ORVEL_OPT_NONE, counting_allocator());
  // The link has its url and title inline. The image gets its url through the reference r and has
  // no title, so both ways of filling the strings are covered.
  const std::string text = "[a](/u 't') ![b][r]\n\n[r]: /img\n";
  orvel_parser_feed(parser, text.data(), text.size());
  orvel_node *document = orvel_parser_finish(parser);
  // The parser goes first; the finished document must not depend on it.
  orvel_parser_free(parser);
  // Document, then paragraph, then link. The space between link and image is a text node, hence
  // two steps to the image.
  orvel_node *link = orvel_node_first_child(orvel_node_first_child(document));
  orvel_node *image = orvel_node_next(orvel_node_next(link));
  ASSERT_EQ(orvel_node_get_type(link), ORVEL_NODE_LINK);
  ASSERT_EQ(orvel_node_get_type(image), ORVEL_NODE_IMAGE);

  // The source is the url's own storage, so the title needs a copy that survives later changes to
  // the url.
  EXPECT_EQ(orvel_node_set_title(link, orvel_node_get_url(link)), 1);
  EXPECT_STREQ(orvel_node_get_title(link), "/u");
  // Now the other way round, from the title's storage. Both read "/u" here, and the next call
  // changes the url alone.
  EXPECT_EQ(orvel_node_set_url(link, orvel_node_get_title(link)), 1);
  EXPECT_EQ(orvel_node_set_url(link, "/v"), 1);
  EXPECT_STREQ(orvel_node_get_url(link), "/v");
  EXPECT_STREQ(orvel_node_get_title(link), "/u");
  EXPECT_EQ(orvel_node_set_title(image, "t2"), 1);
  // Giving the image a title leaves its parsed url intact.
  EXPECT_STREQ(orvel_node_get_url(image), "/img");
  EXPECT_STREQ(orvel_node_get_title(image), "t2");

  // Once unlinked, the link is not freed with the document and becomes the caller's to free. Its
  // strings must stay readable after the document is gone.
  orvel_node_unlink(link);
  orvel_node_free(document);
  EXPECT_STREQ(orvel_node_get_url(link), "/v");
  orvel_node_free(link);
  EXPECT_ALL_BLOCKS_RETURNED();
}

TEST(NodeAccessors, LiteralLengthFollowsSetter) {
  orvel_node *code = orvel_node_new(ORVEL_NODE_CODE);
  orvel_node_set_literal(code, "abc");
  EXPECT_STREQ(orvel_node_get_literal(code), "abc");
  EXPECT_EQ(code->literal_length, 3);
  orvel_node_set_literal(code, "");
  // An empty literal is stored as a null pointer with length 0, and the getter turns that back
  // into "".
  EXPECT_EQ(code->literal, nullptr);
  EXPECT_EQ(code->literal_length, 0);
  EXPECT_STREQ(orvel_node_get_literal(code), "");
  // The HTML types also carry a literal but are not in the string_fields table, so they are tried
  // here.
  for (orvel_node_type type : {ORVEL_NODE_HTML_BLOCK, ORVEL_NODE_HTML_INLINE}) {
    orvel_node *node = orvel_node_new(type);
    EXPECT_EQ(orvel_node_set_literal(node, "<b>"), 1);
    EXPECT_STREQ(orvel_node_get_literal(node), "<b>");
    orvel_node_free(node);
  }
  orvel_node_free(code);
}

TEST(NodeAccessors, UserDataIsStoredNotOwned) {
  int marker = 0;
  orvel_node *node = orvel_node_new(ORVEL_NODE_EMPH);
  // Only the address is kept; marker lives on the stack.
  EXPECT_EQ(orvel_node_set_user_data(node, &marker), 1);
  EXPECT_EQ(orvel_node_get_user_data(node), &marker);
  orvel_node_free(node);  // must not free &marker
}

}  // namespace
