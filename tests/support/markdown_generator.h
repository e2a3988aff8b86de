// SPDX-License-Identifier: MIT
// A seeded generator of random Markdown documents built from the fragments
// that make Markdown hard: container markers of every kind, fences, headings,
// setext underlines, indented code, HTML block starts and ends, link
// reference definitions, emphasis and link punctuation, code spans, entities,
// backslashes, autolinks, raw HTML, tabs, every line ending, NUL bytes, valid
// and ill-formed UTF-8, and the occasional very long line.
//
// The same seed gives the same bytes on every platform (own PRNG, no
// standard distributions). Header-only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Builds documents by drawing fragments from fixed tables with a private random number generator.
// document calls line repeatedly; line writes indentation, container markers and one kind of
// content, mostly through inline_line and inline_piece, then a line ending. Nothing tracks what is
// open, so fences, brackets and tags may stay unmatched. All randomness comes from state_, which
// each draw advances, so the output depends on the seed and on the exact order of calls. Adding a
// draw or resizing a table changes what existing seeds produce.
class markdown_generator {
 public:
  // The multiplier is odd, so different seeds give different starting states even after
  // wraparound.
  explicit markdown_generator(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 0x243F6A8885A308D3ULL) {}

  // splitmix64
  uint64_t next() {
    // Only the addition is stored in state_; the mixing works on the copy. Unsigned wraparound is
    // defined, which keeps the sequence the same on every platform.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  // 0 never succeeds and 100 always does, but both still use up a draw.
  bool chance(uint32_t percent) { return below(100) < percent; }

  // A document of roughly `lines` lines.
  std::string document(int lines) {
    std::string out;
    if (chance(3)) out += "\xEF\xBB\xBF";  // byte-order mark
    // The count is approximate because a line ending may be two newlines and some fragments
    // contain newlines themselves.
    for (int i = 0; i < lines; i++) line(out);
    // Lets a document end in the middle of a line, without a final newline.
    if (chance(30)) out += trailing_piece();
    return out;
  }

  // Inline-heavy text of about `pieces` fragments, without line structure.
  std::string inline_text(int pieces) {
    std::string out;
    // Some fragments, such as the code span with a newline in it, still bring line breaks into the
    // result.
    for (int i = 0; i < pieces; i++) inline_piece(out);
    return out;
  }

 private:
  // Taking the array by reference lets N follow the table's size, so the index stays in range when
  // entries are added or removed.
  template <size_t N>
  const char *pick(const char *const (&table)[N]) {
    return table[below(N)];
  }

  void line(std::string &out) {
    if (chance(15)) {  // blank line, sometimes holding whitespace or prefixes
      out += pick(blank_lines);
      out += line_ending();
      return;
    }
    indentation(out);
    int containers = chance(40) ? static_cast<int>(below(4)) + 1 : 0;
    // Replaces the count drawn above rather than adding to it, and gives 0 to 59 markers.
    if (chance(2)) containers = static_cast<int>(below(60));  // deep nesting
    for (int i = 0; i < containers; i++) {
      out += pick(container_markers);
      if (chance(20)) indentation(out);
    }
    // One draw is compared with rising bounds, so the gap between two bounds is the percentage for
    // that kind: 60 to 67 picks a definition, which is 8 in 100. A new kind must take its share
    // from the others.
    uint32_t kind = below(100);
    if (kind < 35) {
      inline_line(out);
    } else if (kind < 50) {
      out += pick(block_starts);
      if (chance(70)) inline_line(out);
    } else if (kind < 60) {
      out += pick(html_lines);
      if (chance(30)) inline_line(out);
    } else if (kind < 68) {
      out += pick(definitions);
    } else if (kind < 76) {
      out += pick(fences);
    } else if (kind < 82) {
      out += pick(underlines);
    } else if (kind < 88) {
      out += pick(table_lines);
    } else if (kind < 92) {
      out += pick(odd_bytes);
      inline_line(out);
    } else if (kind < 94) {
      long_line(out);
    } else {
      inline_line(out);
      // Comes directly before the line ending, since trailing spaces or a backslash make a hard
      // break only there.
      out += pick(hard_break_ends);
    }
    out += line_ending();
  }

  void indentation(std::string &out) {
    // Repeated entries act as weights: three of the thirteen are empty. Indents of four columns or
    // more can turn a line into indented code.
    static const char *const indents[] = {"", "", "", " ", "  ", "   ", "    ", "     ", "\t", " \t", "  \t", "\t\t", "        "};
    out += pick(indents);
  }

  const char *line_ending() {
    uint32_t r = below(100);
    if (r < 80) return "\n";
    if (r < 90) return "\r\n";
    if (r < 97) return "\r";
    // The second newline adds a blank line, which ends an open paragraph.
    return "\n\n";
  }

  std::string trailing_piece() {
    std::string out;
    if (chance(50)) {
      out += pick(block_starts);
    }
    inline_line(out);
    if (chance(20)) out += "\r";  // CR as the very last byte
    // Uses push_back because appending "\0" as a C string would add nothing.
    if (chance(10)) out.push_back('\0');
    return out;
  }

  void inline_line(std::string &out) {
    int pieces = static_cast<int>(below(8)) + 1;
    for (int i = 0; i < pieces; i++) inline_piece(out);
  }

  // Fragments are joined without separators so that neighbours can form new constructs: "[", "foo"
  // and "](/u" followed by ")" make a link. The bounds work as in line, giving words 25 in 100 and
  // delimiters 20.
  void inline_piece(std::string &out) {
    uint32_t r = below(100);
    if (r < 25) {
      out += pick(words);
    } else if (r < 45) {
      out += pick(delimiters);
    } else if (r < 60) {
      out += pick(link_pieces);
    } else if (r < 70) {
      out += pick(raw_html_pieces);
    } else if (r < 78) {
      out += pick(entity_pieces);
    } else if (r < 84) {
      out += pick(code_pieces);
    } else if (r < 90) {
      out += pick(utf8_pieces);
    } else if (r < 94) {
      if (chance(25)) {
        out.push_back('\0');
      } else {
        out += pick(odd_bytes);
      }
    } else {
      out += pick(spaces);
    }
  }

  void long_line(std::string &out) {
    // Long lines: a repeated fragment or a run of random pieces.
    if (chance(50)) {
      std::string unit = pick(long_units);
      // Usually 50 to 449 copies, but one time in ten 20000, which with units of at most three
      // bytes is up to 60000 bytes on one line.
      int count = chance(10) ? 20000 : static_cast<int>(below(400)) + 50;
      for (int i = 0; i < count; i++) out += unit;
    } else {
      out += inline_text(static_cast<int>(below(300)) + 100);
    }
  }

  uint64_t state_;

  // Entries are C strings and would end at an embedded NUL, so NUL bytes are pushed separately by
  // the methods above.
  static constexpr const char *blank_lines[] = {"", "", " ", "\t", "   \t ", ">", "> ", ">>", "-", "*", "1.", "\f"};
  // CommonMark allows at most nine digits in an ordered list marker, so the two long numbers fall
  // on either side of that limit. "- " and "> " are listed twice to come up more often.
  static constexpr const char *container_markers[] = {
      ">", "> ", ">\t", "- ", "* ", "+ ", "-\t", "1. ", "1) ", "2. ", "0) ", "123456789. ", "1234567890. ",
      "-    ", "*     ", "1.     ", "- ", "> ", "-", "1.", "  > ", "   - "};
  // Near misses sit beside real markers: seven hashes, or a hash followed directly by a digit, do
  // not make a heading.
  static constexpr const char *block_starts[] = {
      "# ", "## ", "###### ", "####### ", "#", "#\t", "### x ###", "#5 ", "    ", "\t", "        ",
      "- ", "* ", "+ ", "1. ", "2) ", "> ", "*** ", "- - -", "___", " * * * ", "-- ", "\\# ", "[]",
      "# # #", "#   #", "##\\#", "- [ ] ", "* [x]", "1. [X]\t"};
  static constexpr const char *html_lines[] = {
      "<script>", "<script type=\"x\">", "</script>", "<pre>", "</pre>", "<style", "</style>", "<textarea>",
      "</textarea>", "<!--", "<!-- c -->", "-->", "<?php", "?>", "<!DOCTYPE html>", "<!D", ">", "<![CDATA[",
      "]]>", "<div>", "</div>", "<DIV class=\"a\"", "<table><tr><td>", "</td></tr></table>", "<p/>",
      "<a href=\"x\">", "</a>", "<custom-tag attr='v'>", "<x-y>", "<h7>", "<img src=x />", "<del>", "</ins>",
      "<!---->", "<!--->", "<?", "<!A", "<!a", "<iframe>", "<address", "<body>"};
  // The labels pair up with references in link_pieces, so change both together or the references
  // stop resolving. foo is defined more than once to exercise the rule that the first definition
  // wins. Entries with newlines do not repeat the container markers on their later lines.
  static constexpr const char *definitions[] = {
      "[foo]: /url \"title\"", "[^a]: note", "[^b]:", "[^ A ]: *n*", "[Foo Bar]: <a b> 'it''s'", "[foo]:", "[x]: /u (t)", "[ẞ]: /ss",
      "[a\\]b]: /e", "[]: /empty", "[ ]: /blank", "[bar]:\n/u\n\"t\"", "[baz]: <>", "[q]: /u 'unterminated",
      "[r]: /u \"t\" junk", "[s]: /u?a=1&amp;b=2", "[t]: javascript:alert(1)", "[u]: /u\n'multi\nline'",
      "[v]:\n\n/x", "[w]: ((((a))))", "[F\xC3\xB6\xC3\xB6]: /f", "[foo]: /second", "[*]: /star"};
  // A backtick fence may not have a backtick in its info string but a tilde fence may, hence the
  // a`b pair. Two backticks are too few to open a fence.
  static constexpr const char *fences[] = {
      "```", "````", "~~~", "~~~~~", "``` lang", "```rust extra", "~~~ a`b", "``` a`b", "``", "~~",
      "   ```", "    ```", "```\t", "`````````````````", "~~~\r"};
  static constexpr const char *underlines[] = {"===", "---", "= =", "-- -", "   ===   ", "=", "-", "----------", "====\t"};
  static constexpr const char *table_lines[] = {"| a | b |", "|---|:--:|", "a | b", "|", "||", "| `x|y` | [a|b] |",
                                                "| \\| |"};
  static constexpr const char *hard_break_ends[] = {"  ", "\\", "   \t", "\t"};
  static constexpr const char *words[] = {
      "foo", "bar", "a", "b", "hello world", "x", "it's", "don't", "1.", "2)", "a1", "snake_case_word",
      "http://example.com", "www.x.y", "foo@bar.com", "a.b", "--", "---", "...", "  ", "1", "99999999999",
      // Special to the man and LaTeX writers.
      "\\end{verbatim}", ".TH", "'x", "\\fB", "%", "$", "{}", "^", "\\\\", "|!+=@;:,./?-_#$&^~`'\"<>()[]0123456789"};
  static constexpr const char *delimiters[] = {
      "*", "**", "***", "_", "__", "___", "*a*", "_a_", "**a**", "__a__", "*(", ")*", "_.", "._", " * ", " _ ",
      "\"", "'", "\"a\"", "'a'", "a*b", "a_b", "****", "*_*_", "~", "~~"};
  static constexpr const char *link_pieces[] = {
      "[", "]", "](", ")", "![", "[foo]", "[foo][]", "[foo][bar]", "[Foo Bar]", "[a](/u)", "[a](/u \"t\")",
      "[a](<b c>)", "[a]()", "![i](/p.png 'alt')", "[a](javascript:x)", "[a](VBSCRIPT:x)", "[a](data:image/png;x)",
      "[a](data:text/html;x)", "[a](/u(v))", "[a](\\))", "][", "[[a]]", "[a]: not def", "[q]", "[ẞ]", "[ss]",
      "[x][", "](/u", "[a](/u 't)", "[t]", "[u]", "[*]", "[bar]", "[baz]", "[^a]", "[^b]", "[^a", "[^c]"};
  static constexpr const char *raw_html_pieces[] = {
      "<", ">", "<span>", "</span>", "<a b='c'>", "<a b=\"c>", "<!-- c -->", "<!--", "-->", "<?x?>", "<?x",
      "<!X y>", "<!X", "<![CDATA[x]]>", "<![CDATA[", "<http://a.b/c>", "<a@b.c>", "<mailto:x@y>",
      "<javascript:alert(1)>", "<irc:x>", "<ab:c d>", "</a >", "<a/>", "<script>", "<SCRIPT>", "<a\nb>",
      "<img src=\"javascript:x\">"};
  static constexpr const char *entity_pieces[] = {
      "&", "&amp;", "&amp", "&AMP;", "&copy;", "&#35;", "&#x22;", "&#0;", "&#xD800;", "&#x110000;",
      "&#9999999;", "&#99999999;", "&nonsense;", "&NewLine;", "&ngE;", "&CounterClockwiseContourIntegral;",
      "&#;", "&x;", "& amp;", "&&amp;"};
  static constexpr const char *code_pieces[] = {"`", "``", "```", "`a`", "`` a ``", "` `", "`\\`", "``a`", "````",
                                                "`a\nb`"};
  static constexpr const char *utf8_pieces[] = {
      "\xC3\xA9", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xF0\x9F\x98\x80", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xE1\xBA\x9E",
      "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\xA8", "\xE2\x80\x94", "\xCE\xA3", "\xE2\x80\xBC", "\xEF\xBB\xBF"};
  // line puts inline text straight after one of these, so a cut-off sequence runs into ordinary
  // bytes.
  static constexpr const char *odd_bytes[] = {
      "\xFF", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF0\x9F", "\xF4\x90\x80\x80", "\x80", "\xE2\x80",
      "\x01", "\x7F", "\v", "\f", "\x1B[0m", "\xFE\xFF"};
  static constexpr const char *spaces[] = {" ", "  ", "\t", " \t ", "    "};
  // Units without a space build one unbroken word or delimiter run; those with a space build many
  // short words or, with "> " and "- ", very deep nesting.
  static constexpr const char *long_units[] = {"a ", "*", "[", "*a ", "_a_", "`", "<", "&", "\\", "x", "> ", "- ",
                                               "![", "a\t", "\xC3\xA9 ", "\xFF"};
};
