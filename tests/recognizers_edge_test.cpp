// SPDX-License-Identifier: MIT
// Known answers of every recognizer on the inputs that pin down its pattern,
// plus the contract of match_at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognizers/recognizers.h"

using namespace orvel;

namespace {

// Compares what each recognizer returns for a given input with a number known beforehand. The
// tables go to check_all, which runs an entry twice: directly on NUL-terminated bytes, then
// through run_on_slice, where match_at sees a slice with other bytes behind it. Both runs must
// give the same number, so a recognizer may not depend on what follows the slice. The last test
// takes match_at alone, with offsets inside, at and outside the slice's bounds.
struct known_answer {
  const char *name;
  // Called with a pointer and no length, so a recognizer can tell where its input ends only from
  // the bytes themselves.
  orvel_recognizer recognizer;
  // A std::string so that entries can be built with + and so that size() gives the slice length. A
  // NUL inside a literal would cut the input short there.
  std::string input;
  // The meaning depends on the recognizer: a byte count for match_atx_marker, a kind for the
  // classify functions, and the text before the closer for match_instruction_rest. 0 mostly means
  // no match, but "?>" also gives 0 there, for empty content.
  int32_t expected;
};

// Fills both name and recognizer from one token, so a failure message cannot name another function
// than the one that ran. {R(f), "x", 1} thus supplies all four members in order.
#define R(f) #f, f

// Runs the recognizer through match_at on a slice followed by a non-NUL
// byte, which must be ignored and restored.
int32_t run_on_slice(orvel_recognizer recognizer, const std::string &input) {
  // A local, writable copy, since the byte behind the slice may change during the call. For empty
  // input that byte is storage[0].
  std::string storage = input + "\x01" "more";
  orvel_slice slice{reinterpret_cast<const unsigned char *>(storage.data()), (int32_t)input.size()};
  int32_t result = match_at(recognizer, &slice, 0);
  // Checked here because storage is gone once the function returns; check_all sees only the
  // result.
  EXPECT_EQ(storage[input.size()], '\x01');
  return result;
}

// Uses EXPECT rather than ASSERT, so one wrong entry does not hide the ones after it.
void check_all(const std::vector<known_answer> &cases) {
  for (const known_answer &c : cases) {
    // c_str() supplies the NUL that ends the input for a direct call.
    EXPECT_EQ(c.recognizer(reinterpret_cast<const unsigned char *>(c.input.c_str())), c.expected)
        << c.name << " on \"" << c.input << "\"";
    EXPECT_EQ(run_on_slice(c.recognizer, c.input), c.expected) << c.name << " through match_at on \"" << c.input << "\"";
  }
}

// A std::string because two literals cannot be joined with +. bt3 + "`\n" is a run of four
// backticks, hence the result 4.
const std::string bt3 = "```";

// The heading marker is one to six "#" plus the blanks after them: "#  \t x" gives 1 + 4 = 5, and
// a seventh "#" gives 0. At a line ending just one byte is added, so "#\r\n" gives 2, not 3. For
// underlines the result is the heading level, 1 for "=" and 2 for "-", whatever the length of the
// run.
TEST(RecognizersBlock, KnownAnswers) {
  // Fence results count only the run of fence characters, not the info text or blanks behind it. A
  // backtick fence with a backtick in its info text is refused, while a tilde fence accepts one. A
  // closing fence allows nothing but blanks after the run.
  check_all({
      {R(match_atx_marker), "#\n", 2},
      {R(match_atx_marker), "#\r\n", 2},
      {R(match_atx_marker), "#  \t x", 5},
      {R(match_atx_marker), "#\t\t\n", 3},
      {R(match_atx_marker), "###### x", 7},
      {R(match_atx_marker), "####### x", 0},
      {R(match_atx_marker), "#x", 0},
      {R(match_atx_marker), "#", 0},
      {R(match_atx_marker), "#\v", 0},
      {R(classify_setext_underline), "===\n", 1},
      {R(classify_setext_underline), "-- \t\n", 2},
      {R(classify_setext_underline), "=-=\n", 0},
      {R(classify_setext_underline), "= =\n", 0},
      {R(classify_setext_underline), "===", 0},
      {R(match_fence_open), bt3 + "\n", 3},
      {R(match_fence_open), bt3 + "`\n", 4},
      {R(match_fence_open), "~~~~ a`b~\n", 4},
      {R(match_fence_open), bt3 + " a`b\n", 0},
      {R(match_fence_open), "``\n", 0},
      // Ill-formed bytes are characters like any other.
      {R(match_fence_open), bt3 + "\xC3\n", 3},
      {R(match_fence_open), bt3 + "\xC3\xA9\n", 3},
      {R(match_fence_open), "~~~\xED\xA0\x80\n", 3},  // a surrogate
      {R(match_fence_open), "~~~ \xFF\n", 3},
      {R(match_fence_open), "~~~ x", 0},                // no line end
      {R(match_fence_close), bt3 + "` \t\n", 4},
      {R(match_fence_close), "~~~\r", 3},
      {R(match_fence_close), bt3 + " x\n", 0},
      {R(match_fence_close), "~~~`\n", 0},
  });
}

// The start classifier returns a block kind from 1 to 6, not a length, and ignores case in tag
// names. Kind 7 comes from match_html_block_tag_line, which wants one complete tag with only
// blanks up to the line ending; "\f" counts as such a blank and "\v" does not.
TEST(RecognizersHtmlBlock, KnownAnswers) {
  // The end finders return the offset just past the last closer on the line: "-->-->" gives 6, not
  // 3. A "\n" stops the search but a lone "\r" does not, so "x\r-->" gives 5.
  check_all({
      {R(classify_html_block_start), "<SCRIPT>", 1},
      {R(classify_html_block_start), "<textarea\n", 1},
      {R(classify_html_block_start), "<pre/>", 0},
      {R(classify_html_block_start), "</pre>", 0},
      {R(classify_html_block_start), "<scripts>", 0},
      {R(classify_html_block_start), "<!--", 2},
      {R(classify_html_block_start), "<!-", 0},
      {R(classify_html_block_start), "<?", 3},
      {R(classify_html_block_start), "<!A", 4},
      {R(classify_html_block_start), "<!a", 4},
      {R(classify_html_block_start), "<!1", 0},
      {R(classify_html_block_start), "<![cdata[", 5},
      {R(classify_html_block_start), "<![CDATA", 0},
      {R(classify_html_block_start), "<Div>", 6},
      {R(classify_html_block_start), "</div/>", 6},
      {R(classify_html_block_start), "<div/x", 0},
      {R(classify_html_block_start), "<divx", 0},
      {R(classify_html_block_start), "<h7>", 0},
      {R(classify_html_block_start), "<H6 ", 6},
      {R(classify_html_block_start), "<div\v", 6},
      {R(classify_html_block_start), "<blockquote>", 6},
      {R(classify_html_block_start), "<blockquotes>", 0},
      {R(match_html_block_tag_line), "<a>\n", 7},
      {R(match_html_block_tag_line), "</script>\n", 7},
      {R(match_html_block_tag_line), "<pre/>\n", 7},
      {R(match_html_block_tag_line), "<a href=\"x\">  \n", 7},
      {R(match_html_block_tag_line), "<a>\f\n", 7},
      {R(match_html_block_tag_line), "<a>\v\n", 0},
      {R(match_html_block_tag_line), "<a / >\n", 0},
      {R(match_html_block_tag_line), "<a b='\xC3'>\n", 7},
      {R(match_html_block_tag_line), "<a> x\n", 0},
      {R(find_html_block_end_2), "-->-->", 6},
      {R(find_html_block_end_2), "x-->", 4},
      {R(find_html_block_end_2), "a\n-->", 0},
      {R(find_html_block_end_2), "\xFF-->", 4},
      {R(find_html_block_end_2), "-->\xFF-->", 7},
      {R(find_html_block_end_2), "x\r-->", 5},
      {R(find_html_block_end_1), "x</SCRIPT>", 10},
      {R(find_html_block_end_1), "</script >", 0},
      {R(find_html_block_end_1), "</pre></pre>", 12},
      {R(find_html_block_end_1), "</style></x>", 8},
      {R(find_html_block_end_3), "?>x?>", 5},
      {R(find_html_block_end_4), ">>", 2},
      {R(find_html_block_end_5), "]]>]>", 3},
  });
  // The table is zero-based while the kinds start at 1, so the finder for kind 1 sits at index 0
  // and the one for kind 5 at index 4.
  EXPECT_EQ(html_block_end_table[0], find_html_block_end_1);
  EXPECT_EQ(html_block_end_table[4], find_html_block_end_5);
}

// Inputs for the tag-like recognizers begin after the "<", or after "<!", "<?" and the like.
// Comment and tag results include the closer, but instruction, declaration and CDATA results stop
// before it: "x?>" gives 1. They also succeed with no closer at all ("a?" gives 2), so a caller
// must check for it itself.
TEST(RecognizersInline, KnownAnswers) {
  // Pairs on either side of a limit. A scheme may have 32 characters, giving 33 with its colon,
  // and a domain label 63, giving 2 + 63 + 1 = 66 with "a@" and ">".
  const std::string a32(32, 'a'), a33(33, 'a'), label63(63, 'b'), label64(64, 'b');
  // A title takes the longest reading in which its inner delimiters are escaped, but an escaped
  // delimiter may still close it if no other does: "(a\)b\)(" gives 7. For match_unsafe_url a
  // nonzero result means the URL is unsafe, and 0 means it is not; a listed image type passes only
  // once the comma before its data is found.
  check_all({
      {R(match_uri_scheme), "abcd:", 5},
      {R(match_uri_scheme), "ab:", 3},
      {R(match_uri_scheme), "a:", 0},
      {R(match_uri_scheme), a32 + ":", 33},
      {R(match_uri_scheme), a33 + ":", 0},
      {R(match_uri_scheme), "1ab:", 0},
      {R(match_uri_scheme), "a_b:", 0},
      {R(match_uri_scheme), "ab", 0},
      {R(match_uri_autolink), "abcd:/x/y>", 10},
      {R(match_uri_autolink), "ab:>", 4},
      {R(match_uri_autolink), "ab:x y>", 0},
      {R(match_uri_autolink), "ab:<>", 0},
      {R(match_uri_autolink), "ab:x", 0},
      {R(match_uri_autolink), "a:x>", 0},
      {R(match_uri_autolink), "ab:\x7F>", 5},
      {R(match_uri_autolink), "ab:\xC3\xA9>", 6},
      {R(match_uri_autolink), "ab:\xC3>", 5},
      {R(match_email_autolink), "a@b>", 4},
      {R(match_email_autolink), "a@b.c>", 6},
      {R(match_email_autolink), ".@b>", 4},
      {R(match_email_autolink), "a@b.>", 0},
      {R(match_email_autolink), "a@-b>", 0},
      {R(match_email_autolink), "a@b->", 0},
      {R(match_email_autolink), "a@b..c>", 0},
      {R(match_email_autolink), "@b>", 0},
      {R(match_email_autolink), "a@b", 0},
      {R(match_email_autolink), "a@" + label63 + ">", 66},
      {R(match_email_autolink), "a@" + label64 + ">", 0},
      {R(match_element_tag), "a>", 2},
      {R(match_element_tag), "/a >", 4},
      {R(match_element_tag), "a/>", 3},
      {R(match_element_tag), "a href=\"x\">", 11},
      {R(match_element_tag), "a b=c d>", 8},
      {R(match_element_tag), "a\n/>", 4},
      {R(match_element_tag), "/a b>", 0},
      {R(match_element_tag), "1a>", 0},
      {R(match_element_tag), "!-- x -->", 0},
      {R(match_element_tag), "a b=\"\xC3\">", 8},
      {R(match_element_tag), "a b=\xFF>", 6},
      {R(match_element_tag), "a b='>' c = d/>", 15},
      {R(match_element_tag), "a b=\"x\"c>", 0},
      {R(match_comment_rest), "- x -->", 7},
      {R(match_comment_rest), "--->", 4},
      {R(match_comment_rest), "-x-->", 5},
      {R(match_comment_rest), "-- x -->", 8},
      {R(match_comment_rest), "-a->b-->", 8},
      {R(match_comment_rest), "-->", 0},
      {R(match_comment_rest), "->", 0},
      {R(match_comment_rest), "-a--b-->", 0},
      {R(match_comment_rest), "-a---->", 0},
      {R(match_instruction_rest), "x?>", 1},
      {R(match_instruction_rest), "?>", 0},
      {R(match_instruction_rest), "abc ?> d", 4},
      {R(match_instruction_rest), "?" "?>", 1},
      {R(match_instruction_rest), "a?> b ?>", 1},
      {R(match_instruction_rest), ">x", 2},
      {R(match_instruction_rest), "a?", 2},
      {R(match_instruction_rest), "a\xFF", 2},
      {R(match_comment_rest), "-\xFF-->", 5},
      {R(match_declaration_rest), "DOCTYPE html>", 12},
      {R(match_declaration_rest), "doctype html>", 12},
      {R(match_declaration_rest), "A x>", 3},
      {R(match_declaration_rest), "AB\tC>", 4},
      {R(match_declaration_rest), "A>", 1},
      {R(match_declaration_rest), "a b>", 3},
      {R(match_declaration_rest), "a\xFF>", 2},
      {R(match_declaration_rest), " a>", 0},
      {R(match_declaration_rest), "1>", 0},
      {R(match_cdata_rest), "CDATA[x]]>", 7},
      {R(match_cdata_rest), "cdata[x", 7},
      {R(match_cdata_rest), "CDATA[", 6},
      {R(match_cdata_rest), "CDATA[a]b]]>", 9},
      {R(match_cdata_rest), "CDATA[x]]]>", 8},
      {R(match_cdata_rest), "CDATA[a]]> b ]]>", 7},
      {R(match_cdata_rest), "[CDATA[x]]>", 0},
      {R(match_whitespace_run), " \t\n\v\f\rx", 6},
      {R(match_whitespace_run), "x", 0},
      {R(match_whitespace_run), "", 0},
      {R(match_link_title), "\"abc\"", 5},
      {R(match_link_title), "\"a\\\"b\"", 6},
      {R(match_link_title), "\"a\\\"", 4},
      {R(match_link_title), "'a\\'b'", 6},
      {R(match_link_title), "(a\\(b)", 6},
      {R(match_link_title), "(a)b)", 3},
      {R(match_link_title), "(a(b)", 0},
      {R(match_link_title), "\"a\nb\"", 5},
      {R(match_link_title), "\"\"", 2},
      {R(match_link_title), "()", 2},
      {R(match_link_title), "\"a\"b\"", 3},
      {R(match_link_title), "\"\\", 0},
      {R(match_link_title), "\"\xC3\"", 3},
      {R(match_link_title), "(a\\)b\\)(", 7},
      {R(match_unsafe_url), "JaVaScRiPt:alert", 11},
      {R(match_unsafe_url), "vbscript:", 9},
      {R(match_unsafe_url), "file:", 5},
      {R(match_unsafe_url), "data:", 5},
      {R(match_unsafe_url), "data:image/svg+xml", 5},
      {R(match_unsafe_url), "data:image/pn", 5},
      // Exactly the listed image types, their parameters, then the data.
      {R(match_unsafe_url), "DATA:IMAGE/PNG;BASE64,AA", 0},
      {R(match_unsafe_url), "data:image/gif,x", 0},
      {R(match_unsafe_url), "data:image/jpeg;q=1;base64,x", 0},
      {R(match_unsafe_url), "data:image/png;base64", 5},
      {R(match_unsafe_url), "data:image/pngx", 5},
      {R(match_unsafe_url), "data:image/pngx;base64,x", 5},
      {R(match_unsafe_url), "data:image/gif+svg+xml;base64,x", 5},
      {R(match_unsafe_url), "data:image/png/../../text/html;base64,x", 5},
      {R(match_unsafe_url), "data:image/webp;text/html;base64,x", 5},
      {R(match_unsafe_url), "data:image/png;base64;x=y,x", 5},
      {R(match_unsafe_url), "data:image/png;=y,x", 5},
      {R(match_unsafe_url), "javascript", 0},
      {R(match_unsafe_url), "ab:", 0},
      {R(match_unsafe_url), " javascript:", 0},
  });
}

TEST(RecognizersMatchAt, OffsetsAndTheByteAfterTheSlice) {
  // An array rather than a pointer to a literal, because the byte after the slice may be written
  // for a moment and literals must not be modified.
  unsigned char storage[] = "x# a\nZ";
  orvel_slice slice{storage, 5};  // "x# a\n", followed by 'Z'
  // The result counts from the offset, not from the start of the slice: "#" and the blank make 2.
  EXPECT_EQ(match_at(match_atx_marker, &slice, 1), 2);
  EXPECT_EQ(match_at(match_atx_marker, &slice, 0), 0);
  // An offset equal to the length is still valid and leaves an empty rest.
  EXPECT_EQ(match_at(match_whitespace_run, &slice, 5), 0);  // empty rest
  EXPECT_EQ(storage[5], 'Z');

  // Past the end, or before the start: nothing is read or written.
  unsigned char guarded[] = "ab:";
  // Covers "ab" only, so 2 is the last valid offset and 3 the first one beyond it.
  orvel_slice short_slice{guarded, 2};
  // Replaces the colon with a value that is neither NUL nor part of a scheme, so a stray write
  // would show.
  guarded[2] = 0xEE;
  EXPECT_EQ(match_at(match_uri_scheme, &short_slice, 3), 0);
  EXPECT_EQ(match_at(match_uri_scheme, &short_slice, -1), 0);
  EXPECT_EQ(guarded[2], 0xEE);

  // With a null pointer there is no byte behind the slice to set and restore, so the answer must
  // come without touching memory.
  orvel_slice empty{nullptr, 0};
  EXPECT_EQ(match_at(match_whitespace_run, &empty, 0), 0);
}

}  // namespace
