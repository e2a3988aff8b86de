// SPDX-License-Identifier: MIT
// Parser faults found against other engines, each pinned by the smallest
// document that showed it: list tightness around thematic breaks, 0.30
// declarations, the emphasis opener floors, escapes and references in link
// parts, definitions before "---", form feeds as text, positions of links
// over lines, ill-formed UTF-8 read as characters and repaired without
// losing text, the encoding of every code point, saturating line numbers and
// the data URLs let through by the safe filter. Ends with the property that
// every writer gives well-formed UTF-8.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "blocks/parser.h"
#include "orvel.h"
#include "support/markdown_generator.h"
#include "support/render.h"
#include "support/validated_utf8.h"

namespace {

const std::string fffd = "\xEF\xBF\xBD";

std::string html_of(const std::string &markdown, int options) {
  char *html = orvel_markdown_to_html(markdown.data(), markdown.size(), options);
  std::string out(html);
  orvel_get_default_mem_allocator()->release(html);
  return out;
}

char *xml_writer(orvel_node *root, int options, int) { return orvel_render_xml(root, options); }
char *html_writer(orvel_node *root, int options, int) { return orvel_render_html(root, options); }

struct html_case {
  const char *why;
  std::string markdown;
  int options;
  std::string html;
};

void expect_html(const html_case *cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    EXPECT_EQ(html_of(cases[i].markdown, cases[i].options), cases[i].html) << cases[i].why;
  }
}

TEST(ParserFaults, BlockStructure) {
  static const html_case cases[] = {
      {"a thematic break in an item leaves the blank line after it to the list", "- a\n- ***\n\n- b\n", 0,
       "<ul>\n<li>\n<p>a</p>\n</li>\n<li>\n<hr />\n</li>\n<li>\n<p>b</p>\n</li>\n</ul>\n"},
      {"the same inside one item", "- a\n  ***\n\n  b\n", 0, "<ul>\n<li>\n<p>a</p>\n<hr />\n<p>b</p>\n</li>\n</ul>\n"},
      {"an item ending in a definition after a blank line ends in no blank line",
       "- a\n  + b\n\n    [x]: /u\n- c\n", 0,
       "<ul>\n<li>a\n<ul>\n<li>\n<p>b</p>\n</li>\n</ul>\n</li>\n<li>c</li>\n</ul>\n"},
      {"a break at the end of a tight list stays tight", "- a\n- ***\n- b\n", 0,
       "<ul>\n<li>a</li>\n<li>\n<hr />\n</li>\n<li>b</li>\n</ul>\n"},
      {"definitions leave no text to underline: --- is a break", "[a]: /u\n---\n[a]\n", 0,
       "<hr />\n<p><a href=\"/u\">a</a></p>\n"},
      {"the same after several definitions", "[a]: /u\n[b]: /v\n- - -\n", 0, "<hr />\n"},
      {"=== after definitions stays paragraph text", "[a]: /u\n===\n", 0, "<p>===</p>\n"},
      {"-- after definitions is no break: paragraph text", "[a]: /u\n--\n", 0, "<p>--</p>\n"},
      {"text left after the definitions is still underlined", "[a]: /u\nb\n---\n", 0, "<h2>b</h2>\n"},
      {"a lazy line after a definition loses its indentation", ">[a]:a\n a\n", 0,
       "<blockquote>\n<p>a</p>\n</blockquote>\n"},
      {"lazy line in a list item", "- [a]:a\n\ta\n", 0, "<ul>\n<li>a</li>\n</ul>\n"},
      // A form feed or vertical tab is text, not a blank: only spaces and
      // tabs are stripped around lines and follow list markers.
      {"form feed before a line ending", "a\f\nb\n", 0, "<p>a\f\nb</p>\n"},
      {"a line of a form feed", "a\n\f\nb\n", 0, "<p>a\n\f\nb</p>\n"},
      {"vertical tab at the end of a paragraph", "a\v\n", 0, "<p>a\v</p>\n"},
      {"form feed at the end of a heading", "# a\f\n", 0, "<h1>a\f</h1>\n"},
      {"form feed after a list marker", "1.\fx\n-\fy\n", 0, "<p>1.\fx\n-\fy</p>\n"},
      {"a fence indented by a tab loses columns, not bytes, of its lines", "- x\n  \t```\n  \t  y\n", 0,
       "<ul>\n<li>x\n<pre><code>  y\n</code></pre>\n</li>\n</ul>\n"},
      {"a doctype in lower case starts an HTML block", "<!doctype html>\n", ORVEL_OPT_RAW_HTML, "<!doctype html>\n"},
      {"any ASCII letter after <! does", "<!x\ny>\nz\n", ORVEL_OPT_RAW_HTML, "<!x\ny>\n<p>z</p>\n"},
      {"a digit after <! does not", "<!1>\n", ORVEL_OPT_RAW_HTML, "<p>&lt;!1&gt;</p>\n"},
  };
  expect_html(cases, sizeof cases / sizeof cases[0]);

  // A fence longer than 255 is closed only by a run at least as long.
  const std::string open(300, '`'), inner(256, '`');
  const std::string fenced = open + "\n" + inner + "\nx\n" + open + "\n";
  const html_case long_fence[] = {
      {"a long fence is not closed by a shorter run", fenced, 0, "<pre><code>" + inner + "\nx\n</code></pre>\n"}};
  expect_html(long_fence, 1);
}

TEST(ParserFaults, Inlines) {
  static const html_case cases[] = {
      {"declarations: any letter, then anything but >", "x <!A> x <!a b> <!doctype html>", ORVEL_OPT_RAW_HTML,
       "<p>x <!A> x <!a b> <!doctype html></p>\n"},
      {"declarations need a letter first", "x <! a> <!1>", ORVEL_OPT_RAW_HTML, "<p>x &lt;! a&gt; &lt;!1&gt;</p>\n"},
      {"opener floors per closer length modulo 3", "__!_!__", 0, "<p><strong>!_!</strong></p>\n"},
      {"opener floors per whether the closer can open", "_*__*_*", 0, "<p><em><em>__</em></em>*</p>\n"},
      {"an escaped & starts no reference in a destination or title", "[a](\\&ouml; \"\\&ouml;\")", 0,
       "<p><a href=\"&amp;ouml;\" title=\"&amp;ouml;\">a</a></p>\n"},
      {"a decoded backslash escapes nothing", "[a](&#92;&#42;)", 0, "<p><a href=\"%5C*\">a</a></p>\n"},
      {"the same in a definition", "[a]: \\&ouml; '&#92;&#42;'\n\n[a]", 0,
       "<p><a href=\"&amp;ouml;\" title=\"\\*\">a</a></p>\n"},
      {"an escaped & cannot make a javascript: URL", "[x](javascript\\&#58;alert(1))", ORVEL_OPT_RAW_HTML,
       "<p><a href=\"javascript&amp;#58;alert(1)\">x</a></p>\n"},
      {"blanks inside <...> belong to the destination", "[x](< a b >)", 0,
       "<p><a href=\"%20a%20b%20\">x</a></p>\n"},
      {"and in a definition", "[x]: < a >\n\n[x]", 0, "<p><a href=\"%20a%20\">x</a></p>\n"},
      {"numeric references to noncharacters are their UTF-8", "&#xFFFF;&#xFFFE;", 0,
       "<p>\xEF\xBF\xBF\xEF\xBF\xBE</p>\n"},
      {"also with UTF-8 checking", "&#xFFFF;", ORVEL_OPT_CHECK_UTF8, "<p>\xEF\xBF\xBF</p>\n"},
  };
  expect_html(cases, sizeof cases / sizeof cases[0]);
}

TEST(ParserFaults, EscapesAndReferencesInInfoStrings) {
  static const html_case cases[] = {
      {"escaped &", "``` \\&ouml;\nx\n```\n", 0, "<pre><code class=\"language-&amp;ouml;\">x\n</code></pre>\n"},
      {"decoded backslash", "``` &#92;&#42;\nx\n```\n", 0, "<pre><code class=\"language-\\*\">x\n</code></pre>\n"},
  };
  expect_html(cases, sizeof cases / sizeof cases[0]);
  // Trimmed before decoding: a blank made by a reference stays.
  orvel_node *document = orvel_parse_document("~~~ a&#32; \n~~~\n", 16, 0);
  EXPECT_STREQ(orvel_node_get_fence_info(orvel_node_first_child(document)), "a ");
  orvel_node_free(document);
}

// Wherever the grammar admits "any character except ...", an ill-formed byte
// is such a character; the document reads the same with or without UTF-8
// checking, which only repairs the bytes.
TEST(ParserFaults, IllFormedBytesAreCharacters) {
  const std::string shapes[] = {
      "~~~ \x01\nx\n~~~\n\n# Title\n\nrest\n",  // info string of a tilde fence
      "``` a\x01\nx\n```\n\nrest\n",            // of a backtick fence
      "<!--\x01-->\n\nrest\n",                   // HTML block end on the same line
      "<?a\x01?>\n\nrest\n",
      "<!A\x01>\n\nrest\n",
      "<![CDATA[\x01]]>\n\nrest\n",
      "<div>\x01</div>\n\nrest\n",
      "<a b='\x01'>\nrest\n",     // quoted attribute value of a tag line
      "<a b=\x01>\nrest\n",       // unquoted one
      "x <a b=\"\x01\"> y\n",     // raw inline HTML
      "x <!--\x01--> <?\x01?> <!A\x01> <![CDATA[\x01]]>\n",
      "x <ab:c\x01> y\n",         // URI autolink
      "[a](/u \"\x01\")\n",       // link titles
      "[a](/u '\x01')\n",
      "[a](/u (\x01))\n",
      "[a]: /u \"\x01\"\n\n[a]\n",
      "[a](<\x01>)\n",            // destinations
      "[a](\x01)\n",
      "a*\x01*b _\x01_ *a*\x01\n",  // flanking: an ordinary character
  };
  const std::string bad[] = {"\xFF", "\x80", "\xE2\x82", "\xF0\x9F\x98", "\xED\xA0\x80", "\xC0\x80"};
  for (const std::string &shape : shapes) {
    for (const std::string &b : bad) {
      std::string markdown = shape;
      for (size_t at; (at = markdown.find('\x01')) != std::string::npos;) markdown.replace(at, 1, b);
      EXPECT_EQ(html_of(markdown, ORVEL_OPT_CHECK_UTF8 | ORVEL_OPT_RAW_HTML),
                html_of(validated(markdown), ORVEL_OPT_RAW_HTML))
          << markdown;
    }
  }
  // The fence from the report: the code block ends where it should.
  EXPECT_EQ(html_of("~~~ \xFF\nx\n~~~\n\n# Title\n", 0),
            "<pre><code class=\"language-\xFF\">x\n</code></pre>\n<h1>Title</h1>\n");
}

// One U+FFFD per ill-formed sequence, and the byte that cuts a sequence short
// is kept: by the parser's check, the XML escaper and the text writers alike.
TEST(ParserFaults, RepairKeepsTheCharactersAfterABadSequence) {
  struct {
    std::string in, out;
  } cases[] = {
      {"Caf\xE9.", "Caf" + fffd + "."},
      {"a\xF0" "b", "a" + fffd + "b"},
      {"a\xF0\x9F\x98" "bc", "a" + fffd + "bc"},
      {"a\xE2\x82", "a" + fffd},
      {"a\xE2", "a" + fffd},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(html_of(c.in + "\n", ORVEL_OPT_CHECK_UTF8), "<p>" + c.out + "</p>\n") << c.in;
    // Without checking the tree keeps the bytes; the writers that must give
    // well-formed text repair them the same way.
    std::string xml = render_markdown(c.in, xml_writer);
    EXPECT_NE(xml.find(">" + c.out + "</text>"), std::string::npos) << xml;
    EXPECT_EQ(render_markdown(c.in, orvel_render_commonmark), c.out + "\n") << c.in;
    EXPECT_NE(render_markdown(c.in, orvel_render_man).find(c.out + "\n"), std::string::npos) << c.in;
    EXPECT_NE(render_markdown(c.in, orvel_render_latex).find(c.out + "\n"), std::string::npos) << c.in;
  }
}

TEST(ParserFaults, SourcePositions) {
  struct {
    const char *why;
    std::string markdown;
    std::string expected;
  } cases[] = {
      {"a link over two lines starts where its bracket is", "x [foo\nbar](/u)\n", "<link sourcepos=\"1:3-2:8\""},
      {"an image too", "x ![foo\nbar](/u)\n", "<image sourcepos=\"1:3-2:8\""},
      {"a thematic break in an item ends on its own line", "- a\n- ***\n\n- b\n",
       "<thematic_break sourcepos=\"2:3-2:5\" />"},
  };
  for (const auto &c : cases) {
    std::string xml = render_markdown(c.markdown, xml_writer, ORVEL_OPT_SOURCE_POS);
    EXPECT_NE(xml.find(c.expected), std::string::npos) << c.why << "\n" << xml;
  }
}

// Line numbers stop at INT32_MAX instead of overflowing. The parser is moved
// close to the limit rather than fed two billion lines.
TEST(ParserFaults, LineNumbersSaturate) {
  orvel_parser *parser = orvel_parser_new(ORVEL_OPT_SOURCE_POS);
  parser->line_counter = INT32_MAX - 2;
  const std::string text = "a\nb\n`c\nd`\ne\n\n# f\n";
  orvel_parser_feed(parser, text.data(), text.size());
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  orvel_node *heading = orvel_node_last_child(document);
  EXPECT_EQ(orvel_node_get_start_line(heading), INT32_MAX);
  orvel_node *paragraph = orvel_node_first_child(document);
  EXPECT_EQ(orvel_node_get_start_line(paragraph), INT32_MAX - 1);
  orvel_node *last_text = orvel_node_last_child(paragraph);
  EXPECT_EQ(orvel_node_get_start_line(last_text), INT32_MAX);
  orvel_node_free(document);
}

TEST(ParserFaults, SafeFilterAllowsExactlyTheImageTypes) {
  struct {
    const char *url;
    bool kept;
  } cases[] = {
      {"data:image/png;base64,AA", true},
      {"data:image/gif,AA", true},
      {"DATA:IMAGE/JPEG;charset=x;BASE64,AA", true},
      {"data:image/webp;base64,AA", true},
      {"data:image/gif+svg+xml;base64,AA", false},
      {"data:image/pngx;base64,AA", false},
      {"data:image/png/../../text/html;base64,AA", false},
      {"data:image/webp;text/html;base64,AA", false},
      {"data:image/png", false},
      {"data:text/html,AA", false},
  };
  for (const auto &c : cases) {
    std::string html = html_of(std::string("![i](") + c.url + ")", 0);
    EXPECT_EQ(html.find("src=\"\"") == std::string::npos, c.kept) << c.url << ": " << html;
  }
}

// An independent check of well-formed UTF-8 (no overlong forms, surrogates
// or values above U+10FFFF).
bool is_well_formed_utf8(const std::string &s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      i++;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    unsigned char second = s[i + 1];
    if (second < lo || second > hi) return false;
    for (size_t k = 2; k < n; k++) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// Valid UTF-8 in gives valid UTF-8 out of every writer; with UTF-8 checking
// any input does. Generated documents mix every block and inline shape with
// references to every kind of code point and ill-formed bytes.
TEST(ParserFaults, EveryWriterGivesWellFormedUtf8) {
  const text_writer writers[] = {html_writer, xml_writer, orvel_render_commonmark, orvel_render_man,
                                 orvel_render_latex};
  const char *names[] = {"html", "xml", "commonmark", "man", "latex"};
  const char *references[] = {"&#xFFFF;", "&#xFFFE;", "&#xD800;", "&#0;", "&#x10FFFF;", "&#x110000;", "&#128512;"};
  int failures = 0;
  for (uint64_t seed = 1; seed <= 1200 && failures < 5; seed++) {
    markdown_generator generator(seed);
    std::string raw = generator.document(6);
    raw += references[seed % 7];
    raw += "\n";
    const std::string valid = validated(raw);
    ASSERT_TRUE(is_well_formed_utf8(valid));
    struct {
      const std::string *input;
      int options;
    } runs[] = {{&valid, seed % 2 == 0 ? 0 : ORVEL_OPT_SMART_PUNCT | ORVEL_OPT_SOURCE_POS},
                {&raw, ORVEL_OPT_CHECK_UTF8}};
    for (const auto &run : runs) {
      for (size_t w = 0; w < 5; w++) {
        std::string out = render_markdown(*run.input, writers[w], run.options, seed % 3 == 0 ? 24 : 0);
        if (!is_well_formed_utf8(out)) {
          ADD_FAILURE() << names[w] << " options " << run.options << " seed " << seed << "\ninput:\n"
                        << *run.input << "\noutput:\n"
                        << out;
          failures++;
        }
      }
    }
  }
}

}  // namespace
