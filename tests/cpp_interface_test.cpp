// SPDX-License-Identifier: MIT
// The C++ interface: same results as the C calls it forwards to, ownership
// through moves without leaks or double frees, ranges that tolerate the
// edits the C walker allows, and nothing heavier than the C handles.
#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <type_traits>
#include <vector>

#include "orvel.hpp"
#include "support/counting_allocator.h"

namespace {

using orvel::event_type;
using orvel::node_type;
using orvel::option;

// Views and owners are exactly one pointer (two for those that remember an
// allocator), so passing them costs what passing the C handles costs.
static_assert(sizeof(orvel::node) == sizeof(void *) && std::is_trivially_copyable_v<orvel::node>);
// A walker is a single pointer, so moving one is a pointer handover and no iteration state sits in
// the C++ object itself.
static_assert(sizeof(orvel::walker) == sizeof(void *));
// A document owns its tree, so a copy would leave two owners for one set of nodes. Moves must
// exist and must not throw, so that handing a tree on cannot fail halfway.
static_assert(!std::is_copy_constructible_v<orvel::document> && std::is_nothrow_move_constructible_v<orvel::document>);
static_assert(!std::is_copy_constructible_v<orvel::parser> && !std::is_copy_constructible_v<orvel::walker>);
static_assert(!std::is_copy_constructible_v<orvel::text>);
// The parts are packed one byte apart: 1.2.3 would give 0x010203. Minor and patch have to stay
// below 256, or they would spill into the part above.
static_assert(ORVEL_VERSION == ((ORVEL_VERSION_MAJOR << 16) | (ORVEL_VERSION_MINOR << 8) | ORVEL_VERSION_PATCH));
// The enum values have to equal the C flags bit for bit, because the tests below pass int(opts)
// straight to C functions.
static_assert(int(option::smart_punct | option::raw_html) == (ORVEL_OPT_SMART_PUNCT | ORVEL_OPT_RAW_HTML));

TEST(CppInterface, OptionsCombineAndTest) {
  option o = option::source_pos;
  o |= option::hard_breaks;
  // The unqualified name is found through the argument's namespace, so callers need no using
  // declaration for it.
  EXPECT_TRUE(has(o, option::hard_breaks));
  EXPECT_FALSE(has(o, option::raw_html));
  EXPECT_EQ(o & ~option::source_pos, option::hard_breaks);
  EXPECT_EQ(orvel::version(), orvel_version());
  EXPECT_EQ(orvel::version_string(), ORVEL_VERSION_STRING);
}

TEST(CppInterface, RendersAsTheCApi) {
  const std::string md = "# T\n\nSome *text* <b>x</b> [l](javascript:x)\n";
  const option opts = option::source_pos | option::smart_punct;
  orvel::document doc = orvel::document::parse(md, opts);
  // The same bytes are parsed a second time into a separate tree, so the two interfaces are
  // compared from parse to output and share no nodes.
  orvel_node *c_doc = orvel_parse_document(md.data(), md.size(), int(opts));
  // The order here must match the array on the next line, since index i pairs a C writer with the
  // C++ result it is checked against.
  char *(*writers[])(orvel_node *, int) = {orvel_render_html, orvel_render_xml};
  std::string cpp[] = {doc.render_html(opts).str(), doc.render_xml(opts).str()};
  for (int i = 0; i < 2; ++i) {
    char *c = writers[i](c_doc, int(opts));
    EXPECT_EQ(cpp[i], c);
    // The C writers return a plain char pointer that no C++ object owns, so it goes back by hand
    // to the default allocator, which the C parse used too.
    orvel_get_default_mem_allocator()->release(c);
  }
  char *c = orvel_render_commonmark(c_doc, 0, 20);
  EXPECT_EQ(doc.render_commonmark(option::none, 20).view(), c);
  orvel_get_default_mem_allocator()->release(c);
  orvel_node_free(c_doc);
  EXPECT_EQ(orvel::markdown_to_html("*a*").view(), "<p><em>a</em></p>\n");
  EXPECT_FALSE(doc.render_man().empty());
  EXPECT_FALSE(doc.render_latex().empty());
}

TEST(CppInterface, ExtensionFieldsForwardToTheCApi) {
  orvel::document doc = orvel::document::parse("| a | b |\n|:-|-:|\n| c | d |\n\n- [x] done\n\nx[^n]\n\n[^n]: note\n",
                                               option::gfm);
  // Tree shape relied on here: the table's first child is the header row, whose children are the
  // cells. The table's next sibling is the list, and the list's first child is the task item.
  orvel::node table = doc.root().first_child();
  ASSERT_EQ(table.type(), node_type::table);
  orvel::node header = table.first_child();
  EXPECT_TRUE(header.row_header());
  EXPECT_EQ(header.first_child().cell_alignment(), orvel::table_align::left);
  EXPECT_EQ(header.first_child().next().cell_alignment(), orvel::table_align::right);
  orvel::node item = table.next().first_child();
  EXPECT_EQ(item.task(), orvel::task_state::checked);
  EXPECT_TRUE(item.set_task(orvel::task_state::unchecked));
  // The value was set through C++ and is read back through C on the same node, which shows that
  // the setter changed the tree and not a copy.
  EXPECT_EQ(orvel_node_get_task_state(item.get()), ORVEL_TASK_UNCHECKED);
  EXPECT_TRUE(header.first_child().set_cell_alignment(orvel::table_align::center));
  // A list item has no alignment, so the setter refuses it, while the same call on a header cell
  // succeeds.
  EXPECT_FALSE(item.set_cell_alignment(orvel::table_align::center));
  // Without this flag the test would pass even if the walk met no footnote reference, as the
  // checks inside the loop would not run.
  bool saw_reference = false;
  for (auto [event, n] : doc.walk()) {
    if (event == event_type::enter && n.type() == node_type::footnote_reference) {
      saw_reference = true;
      EXPECT_EQ(n.footnote_label(), "n");
      // The view covers one byte of a two-byte literal. A setter that read on to the terminating
      // NUL would store "m!" instead of "m".
      EXPECT_TRUE(n.set_footnote_label(std::string_view("m!", 1)));
      EXPECT_EQ(n.footnote_label(), "m");
    }
  }
  EXPECT_TRUE(saw_reference);
  // Both renders see the tree after the edits above, so the changed task, alignment and label have
  // to come out alike.
  char *c = orvel_render_html(doc.root().get(), ORVEL_OPT_GFM);
  EXPECT_EQ(doc.render_html(option::gfm).view(), c);
  orvel_get_default_mem_allocator()->release(c);
}

TEST(CppInterface, FedPiecesEqualOneParse) {
  orvel::parser p(option::none);
  // The first cut falls inside a "\r\n" pair and the second right after the text of a line, so the
  // parser has to carry an open line ending and an open line from one feed to the next.
  for (std::string_view piece : {"- a\r", "\n- b", "\n\n  c"}) p.feed(piece);
  orvel::document doc = p.finish();
  EXPECT_FALSE(p.finish());  // a second finish yields no document
  EXPECT_EQ(doc.render_html().view(), orvel::document::parse("- a\n- b\n\n  c").render_html().view());
}

// Sinks of each shape get the writer's bytes; false, a nonzero int or an
// exception stops the conversion, and the exception comes out of the call.
TEST(CppInterface, StreamingSinks) {
  const std::string markdown = "# t\n\n- *a*\n";
  // The string is built from a bare pointer, so it is read up to the NUL. The temporaries live
  // until the end of this statement, long enough for the copy.
  const std::string whole = orvel::document::parse(markdown).render_man(option::none, 20).view().data();
  std::string out;
  // A sink that returns nothing cannot ask to stop, so the conversion runs to its end and gives 0.
  // The options and the 20 match those used for the expected text.
  EXPECT_EQ(orvel::convert(markdown, orvel::format::man, [&](std::string_view piece) { out += piece; }, option::none, 20),
            0);
  EXPECT_EQ(out, whole);

  orvel::parser p;
  p.feed(markdown);
  out.clear();
  // The comma expression appends the piece and then yields true, which means go on.
  EXPECT_EQ(p.finish_to(orvel::format::html, 0, [&](std::string_view piece) { return out += piece, true; }), 0);
  EXPECT_EQ(out, orvel::markdown_to_html(markdown).view());
  EXPECT_EQ(p.finish_to(orvel::format::html, 0, [](std::string_view) {}), -1);  // finished already

  // A false from the sink comes back as 1, while a nonzero int, as in the next call, comes back
  // unchanged.
  EXPECT_EQ(orvel::convert(markdown, orvel::format::xml, [](std::string_view) { return false; }), 1);
  EXPECT_EQ(orvel::convert(markdown, orvel::format::xml, [](std::string_view) { return 9; }), 9);
  EXPECT_THROW(orvel::convert(markdown, orvel::format::latex, [](std::string_view) -> void { throw std::runtime_error("full"); }),
               std::runtime_error);
}

TEST(CppInterface, ChildrenAndWalkRanges) {
  orvel::document doc = orvel::document::parse("a *b*\n\n> q\n");
  std::vector<node_type> kids;
  for (orvel::node n : doc.children()) kids.push_back(n.type());
  EXPECT_EQ(kids, (std::vector<node_type>{node_type::paragraph, node_type::block_quote}));

  std::vector<std::pair<event_type, node_type>> steps;
  // The walk starts at the paragraph and ends with its exit, without going on to the block quote
  // beside it. Text nodes are leaves and give an enter event but no exit.
  for (auto [event, n] : doc.root().first_child().walk()) steps.emplace_back(event, n.type());
  const std::vector<std::pair<event_type, node_type>> expected = {
      {event_type::enter, node_type::paragraph}, {event_type::enter, node_type::text},
      {event_type::enter, node_type::emph},      {event_type::enter, node_type::text},
      {event_type::exit, node_type::emph},       {event_type::exit, node_type::paragraph},
  };
  EXPECT_EQ(steps, expected);

  // An empty view walks and iterates over nothing.
  orvel::node none;
  EXPECT_EQ(none.children().begin(), none.children().end());
  orvel::walker empty = none.walk();
  EXPECT_EQ(empty.next(), event_type::done);
}

TEST(CppInterface, EditsDuringIteration) {
  // The blank line before the first "---" matters: directly under "a" it would be a setext
  // underline and make a heading instead of a break.
  orvel::document doc = orvel::document::parse("a\n\n---\n\nb\n\n---\n");
  // The child range has already read the next sibling: freeing the yielded
  // child is allowed.
  for (orvel::node n : doc.children())
    if (n.type() == node_type::thematic_break) n.free();
  EXPECT_EQ(doc.render_html().view(), "<p>a</p>\n<p>b</p>\n");

  // The walker allows freeing a leaf after its enter event.
  for (auto [event, n] : doc.walk())
    if (n.type() == node_type::text && n.literal() == "a") n.free();
  // Only the text node was freed, so its paragraph stays in the tree and renders empty.
  EXPECT_EQ(doc.render_html().view(), "<p></p>\n<p>b</p>\n");
}

TEST(CppInterface, SettersTakeUnterminatedViewsAndReportRefusal) {
  // Nodes made here are plain views that free nothing when they go out of scope. They are linked
  // to each other and finally handed to a document below.
  orvel::node link = orvel::make_node(node_type::link);
  std::string_view source = "https://example.org/page trailing";
  // The first 24 bytes end right before " trailing", so the setter must go by the view's length,
  // as no NUL follows the URL.
  EXPECT_TRUE(link.set_url(source.substr(0, 24)));
  EXPECT_TRUE(link.set_title("t"));
  EXPECT_EQ(link.url(), "https://example.org/page");
  EXPECT_FALSE(link.set_heading_level(2));  // wrong type: refused as in C
  orvel::node text = orvel::make_node(node_type::text);
  EXPECT_TRUE(text.set_literal(std::string_view("go")));
  EXPECT_TRUE(link.append_child(text));
  EXPECT_FALSE(text.append_child(link));  // would make a cycle
  orvel::node para = orvel::make_node(node_type::paragraph);
  EXPECT_TRUE(para.append_child(link));
  // The root is a paragraph, not a document node, and the link and text hang below it. Rendering
  // therefore starts directly with the <p>.
  orvel::document doc(para.get());
  EXPECT_EQ(doc.render_html().view(), "<p><a href=\"https://example.org/page\" title=\"t\">go</a></p>\n");
}

TEST(CppInterface, OwnersFreeThroughTheirAllocatorAcrossMoves) {
  counting_allocator_reset();
  {
    // The inner braces end the life of the owners before the counters are read, as live blocks can
    // drop to zero only after the destructors have run.
    orvel::parser p(option::none, counting_allocator());
    p.feed("# head\n\n- [x](y)\n");
    orvel::parser moved = std::move(p);
    orvel::document doc = moved.finish();
    orvel::document other;
    // This goes through move assignment onto an empty document, where the other moves in this test
    // use move constructors.
    other = std::move(doc);
    EXPECT_EQ(other.allocator(), counting_allocator());
    orvel::text html = other.render_html();
    orvel::text kept = std::move(html);
    EXPECT_EQ(kept.view(), "<h1>head</h1>\n<ul>\n<li><a href=\"y\">x</a></li>\n</ul>\n");
    // Walkers are declared after the document, so they are destroyed before the tree they walk.
    orvel::walker w = other.walk();
    orvel::walker w2 = std::move(w);
    EXPECT_EQ(w2.next(), event_type::enter);
    EXPECT_EQ(w2.node(), other.root());
  }
  // Without this check the zero below would also hold if the counting allocator had not been used
  // at all.
  EXPECT_GT(counting_allocator_stats().allocations, 0);
  EXPECT_EQ(counting_allocator_stats().live, 0);
  EXPECT_EQ(counting_allocator_stats().foreign, 0);
}

}  // namespace
