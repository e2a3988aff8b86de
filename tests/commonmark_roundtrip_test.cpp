// SPDX-License-Identifier: MIT
// Rendering to CommonMark and parsing the result again gives the same HTML,
// for every conformance example, without wrapping and at width 30, with no
// exception.
#include <gtest/gtest.h>

#include <string>

#include "core/strbuf.h"
#include "core/utf8.h"
#include "orvel.h"
#include "support/examples.h"
#include "support/gfm_documents.h"
#include "support/gfm_examples.h"
#include "support/roundtrip_property.h"
#include "support/validated_utf8.h"

using namespace orvel;

namespace {

const int options = ORVEL_OPT_RAW_HTML;

std::string take(char *text) {
  std::string result(text);
  orvel_get_default_mem_allocator()->release(text);
  return result;
}

// Wrapping moves line ends, so where width is set soft breaks are compared
// as the spaces they stand for.
std::string to_html(const std::string &markdown, int width = 0, int options = ::options) {
  orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
  std::string html = take(orvel_render_html(doc, width > 0 ? options | ORVEL_OPT_NO_BREAKS : options));
  orvel_node_free(doc);
  return html;
}

std::string to_commonmark(const std::string &markdown, int width, int options = ::options) {
  orvel_node *doc = orvel_parse_document(markdown.data(), markdown.size(), options);
  std::string text = take(orvel_render_commonmark(doc, options, width));
  orvel_node_free(doc);
  return text;
}

TEST(CommonMarkRoundTrip, ConformanceExamples) {
  int checked = 0;
  for (const commonmark_example &example : load_commonmark_examples()) {
    for (int width : {0, 30}) {
      std::string html = to_html(example.markdown, width);
      std::string written = to_commonmark(example.markdown, width);
      EXPECT_EQ(to_html(written, width), html) << "example " << example.number << " width " << width << "\nmarkdown:\n"
                                               << example.markdown << "\nwritten:\n" << written;
      checked++;
    }
  }
  EXPECT_EQ(checked, 2 * 652);
}

// Inputs whose trees were written so that they read back differently:
// escapes that became live, wrapping that started blocks, markers and
// delimiters that changed meaning. Each round-trips at every width.
TEST(CommonMarkRoundTrip, HostileInputs) {
  std::string every_backtick_run = "`````````````````````````````````` ";
  for (int n = 1; n <= 32; n++) every_backtick_run += std::string(static_cast<size_t>(n), '`') + " x ";
  every_backtick_run += "``````````````````````````````````";
  const std::string cases[] = {
      "[a](javascript&amp;#58;alert(1))",
      "[a](/u \"&amp;#58;\")",
      // An empty destination before a title (found by fuzzing).
      "[x](<> \"t\") ![i](<> '')",
      // An autolink inside a link's text, with a space or angle brackets
      // from references: written as a link, it ended the outer one.
      "[a <http://x&#32;y> b](u) [<http://x&#62;y&#60;>](v)",
      every_backtick_run + " <img src=x onerror=alert(1)>",
      "aaaa <script>x</script> bbbb <div> cc",
      "Use the flag -x - it helps a lot.",
      "aaaa = bbbbbbbb",
      "aa 1. bb 2) cc + dd ~~~ ee ``` ff # gg > hh *** ii ___ jj",
      "a `code  with   spaces  and words` b",
      "a\n    <div>\\<img src=x onerror=alert(1)//\\>",
      "a\n    <td>",
      "[`]:c\n<q>\f",
      "**_x_**",
      "_**x**_ *_x_* **__x__**",
      "a***b***c a**_b_**c",
      // Emphasis crowded inside emphasis: runs that touch, can both open
      // and close, merge, are kept apart by the rule of three, or take in
      // literal "*" or "_" text as bytes left unmatched.
      "***^*(*`*",
      "___*<*___",
      "****[*\u201d***",
      "***>***a******",
      "_***<*;*_",
      "**_._*a**",
      "***[_.1_  *a**_*",
      "__&5_***>a*b*_",
      "*)***a**_-_***",
      "__***'*_ `__",
      "*a**b** _c_*d*",
      // Crowded emphasis closing right before a hard break, and a literal
      // "*" that joins one run with runs of the other byte after it.
      "*)***a**_-_**  \n+",
      "**\v*_-_**_**_-_",
      // A form feed starting a line counts as whitespace next to a run.
      "*H\n\f*_-_**",
      // Paragraphs whose pairing takes a few thousand steps to replay.
      "**8*__ab_*8*_b_*8*__*8*__",
      "**8*__ab_*8*_9b_*8*__*8*__",
      "*8*__ab_*8c*_9b_*8*__*8*__",
      // Choices that only a much later run rejects, with many choices in
      // between that lead to the same state of the pairing.
      "**8*__ab_*<*_b_*sc8*__*8*_ab_*<*_b_*8*__*8*__",
      "*8*__b_*8*_9b_*8*__*6\n__a<**a\n*8*ac*_\n(*__",
      // A text of only "*" between runs that close and runs that open,
      // written as one run with them; and one before a hard break, which
      // is written as spaces so that its bytes cannot open.
      "**i*_*_******_**",
      "**a*_-_**  \n**b*_-_**",
      // Literal "**" after a closing run, of which only the first byte
      // may join it: the escaped one after lets the run close.
      "**a*_-_**\\*y",
      "__a_*-*__\\_b",
      // Literal "_" that joins a closing run, before a letter or symbol
      // that must then be written as a reference for the run to close.
      "__a_*<*__&uml;",
      "&uml;__*<*_a__",
      // Emphasis five and six deep: nine nodes opening at one boundary,
      // and a paragraph whose pairing takes some 30,000 steps to find.
      "(*_************x***********(*_*",
      "**********_*y*_*+***_z***w***",
      "*8*__\x01\x02*9*__a:_*\x03**__ab_ _9b_*__*__*__",
      // Crowded emphasis over lines, whose states of pairing differ mostly
      // in literal "*" and "_" left unmatched, which later runs cannot
      // tell apart: some 74,000 steps where 8 million did not suffice.
      "\x04***^*(*`**_._*a0N?$** sspan* ___*<*___NPN\x16N_**** ___*<*___N _*1*N_N__*<*___aN_**** "
      "___*<*___N _*1* sspan* ___*<*___N=N  a\r\n\x16N_**** ___*<*___N _*0*<*;*_*\n**_._*a** *>\n<m>",
      // A node of one byte whose opener holds more bytes (literal "*" that
      // joined it) and whose closing run would hold two: ruled out when it
      // opens, not after every choice in between has been tried.
      "\x04**pre(*`* ___*<*___N****_N ****<*;*_\n**_ ****_N ****<**\x19\x19\x19\x19\x19\x19\x19\x19<___"
      "N ****_\x0e **_b_N ****_\x19\x19<___N ****_\x0e **_b_N ****_N ****<*;*_\n**_._*\x19\x19\x19_\n_*"
      "_****<*;*_\n**_.*_\x19\x19\x19\x19\x19_\n_*_****<*;*_\n**_.*_\x19**\x19@\x19\x19" "aN)r\x1am>",
      // Crowded emphasis whose pairing fails late for a choice made early:
      // the search backs up past the boundaries in between, which played
      // no part: 2.4 million steps, where backing up one boundary at a
      // time took 16 million, past the budget.
      "*(***a*** *a ____\xef\xbf\xbd__**a *\x7f** ______\xef\xbf\xbd__)**a *\x7f** **a ____*a* "
      "__\xef\xbf\xbd___<* *_*\xef\xbf\xbd*;C____<_<_**_***",
      // Crowded emphasis that the first search order leaves unsettled
      // after 12.6 million steps, and the third (single runs first)
      // settles in 7,291: more than the 48 per run event it once had.
      "^*(*a*_*a*._*a** )**a ______*a*)**a *a**  ______*a* **a _* )**\xef\xbf\xbd "
      "______*a* \"______<* *_**\xef\xbf\xbd*;<____<__<_<* _**_***",
      // Crowded emphasis that every search order left unsettled within a
      // document's steps (18 million): from the source's bytes, with the
      // literal runs beside delimiter runs joined to them first, 156,195.
      "*?*___\xef\xbf\xbd**_\xef\xbf\xbd*__\xef\xbf\xbd _***_\xef\xbf\xbd_\n***\x01*__\xef\xbf\xbd_ "
      "_****\x01*<*;*_e*<*;*_*s_-_*)*_*_",
      // Crowded emphasis whose source's bytes are right where the edges
      // tried first are not: changing edges before bytes settles it in 41
      // steps; changing bytes first, no search did within the reserve.
      "___*<*___H _*********\xef\xbf\xbd *****\xef\xbf\xbd **************\xef\xbf\xbd\xef\xbf\xbd"
      "***************\xef\xbf\xbd***\x12**********<*;*_*_-_",
      // The same where the short look does not suffice (74 events): the
      // second look changes edges first too, and settles it in 274,594
      // steps, where no search did within the reserve.
      "_______________&uml;_____________________\xef\xbf\xbd_____*****************\xef\xbf\xbd"
      "*****************_____***_\x04*P*_*_*;*_\n_._*`*\xef\xbf\xbd*<*_________*<*_____________",
      // Crowded emphasis (62 events, found by fuzzing) that the source's
      // longest look settles in 2.55 million steps, which the reserve did
      // not reach when the first order's second look came before it.
      "*\x10""*2***s**\xef\xbf\xbd*******\xef\xbf\xbd********W\"**\xef\xbf\xbd+***a*)*****W\"******"
      "\xef\xbf\xbd*+****\xef\xbf\xbd*)*\xef\xbf\xbd*_**+\xef\xbf\xbd*\xef\xbf\xbd*\xef\xbf\xbd*"
      "\xef\xbf\xbd*_-_*_**_\xef\xbf\xbd*****\xef\xbf\xbd*\xef\xbf\xbd*\xef\xbf\xbd***",
      // A text of one "*" bridging the closing run of a node and the opening
      // run of two more: writing the tab before that run as a reference is
      // the only way, and the search took the state it led to for one that
      // it had found dead with the tab as it is.
      "_*{&#9;****__* a*_",
      // Literal stars between runs that close and runs that open, all of
      // one run in the source: the source's order tried them joined to the
      // closing runs first, which kept the opening runs from its bytes, and
      // spent the reserve before it came back (7.5 million steps for the
      // 64 events of the paragraph found by fuzzing; 83 now).
      "*\xef\xbf\xbd***************\xef\xbf\xbd*__*\xef\xbf\xbd* ***7*\xef\xbf\xbd* __****7*_*\xef\xbf\xbd\xef\xbf\xbd*__"
      "********\xef\xbf\xbd*_********_<____*<*!*****.*****",
      // The same where, in the source, such stars were part of the closing
      // runs only, and the opening runs begin with the other byte: tried
      // bridged first, it took the reserve (60 events).
      "*8**_8_*8**__6**__\xef\xbf\xbd""9***_8_*x**__a8**_8_*x**__b_*****_a1_**b*_8*_*8*8*__*"
      "\xef\xbf\xbd*_***_8_*_8*8*_*8*__*8*__*8*__*8*__",
      // Crowded emphasis (44 events, from a generator) that the first
      // order's second look settles (4.3 million steps in all) where the
      // source's longest look, taken first, used up the reserve.
      "\\____*___****\xef\xbf\xbd ******************b\t*_ *#&#9;******\xef\xbf\xbd`` *____`_\\\xef\xbf\xbd_*"
      "\\**\t**{*_***_**********************",
      // Crowded emphasis among literal runs (62 events, found by fuzzing)
      // that every search order settles only in 3 to 10 million steps; the
      // source's own choices for the literal runs beside each delimiter
      // run, tried first, settle it in 51.
      "___)\\____________a____[____0_\\_____________\xef\xbf\xbd_____\\______x_\\________y____\\______\xef"
      "\xbf\xbd\\__________________\xef\xbf\xbd__________________\\________[________\\______",
      // The same among long runs (44 events, from one found by fuzzing):
      // the source joined four bytes of a literal run to a delimiter run
      // and escaped the fifth. The other orders need 1.6 million steps or
      // more, the source's 3 million before it could join more than three
      // bytes of a run, 46 now.
      "\\******\xef\xbf\xbd\n******x***** ***a* *****\xef\xbf\xbd** ****"
      "\xef\xbf\xbd*a* ***\xef\xbf\xbd*a* *****\xef\xbf\xbd***yz**********%**(\n**_*<*_*",
      // Many nodes opening at one place among literal runs, past the byte
      // patterns tried in full: the first three search orders find
      // nothing, the bytes the parser read settle it.
      "****************__*********b_*********__**_a*************)********_a",
      "****************_****************a****************b_*******!**********_***a",
      // A byte-order mark beginning a line after the first is written as
      // it is: it counts as a letter next to a delimiter run.
      "___***` __-\n\xef\xbb\xbf_*_",
      "Heading\nwith a break\n===",
      "a\\\nb\n---",
      "a&#32;\\\nb",
      "\\\nfoo",
      "-  +\n\t\\\nU",
      "> <div>\n>\n> a",
      "- - a\n\n  b",
      "- - *",
      "- <div>\n  x",
      "-\n     </div>",
      "\\~~~\n\n\\```",
      "\f",
      "\f\na",
      "``` \\&amp; \\* \\`\nx\n```",
      "~~~ \\&amp;\nx\n~~~",
      // An info string beginning with a space: the parser trims the line.
      "``` &#32;\nx\n```",
      "~~~ &#32;a b&#32;\nx\n~~~",
      "*\n\n* a",
      "&#xFEFF;a",
      // A byte-order mark inside a line is written as it is: it counts as a
      // letter next to a delimiter run, where a reference would not.
      "__!_$_*|a*\xef\xbb\xbf_*",
      "*&ThickSpace;*",
      "[<mailto:>]()",
      // Character references are decoded in autolinks: an "&" that could
      // start one, and a control character, are written as references (an
      // autolink inside a link cannot become a link with brackets).
      "<tt:&amp;amp;> <http://a/?x=1&y=2>",
      "[<tp:&#3;>]()",
      // An email autolink that begins a line like a processing instruction
      // or a declaration would start an HTML block there.
      "a\n    <?a@b.c> x\n\t<!x@b.c>",
      // The same beginning a paragraph, after definitions.
      "[a]: u\n    <?a@b.c> x\n\n[b]: v\n    <!x@b.c>",
      "> - a\n>   \t<?p@b.c>",
      // A paragraph that starts with a link whose code holds "]:" must not
      // read as a link reference definition when its line ends early.
      "[a`b]:c`](a) e",
      "[a`b]:b` d`](x) e f g",
      "<http://x>y <a@b.c> [http://x](http://x \"t\")",
      "[](t \"\") ![a](b '') [http://x](http://x \"\")",
      // A title ending in a backslash: a quote after the link must not
      // read as the title's end.
      "[](; '\\')\"",
      "[a](b \"c\\\\\") d&quot;",
      "a\tb\t\n\tc",
      // A tab before a backslash hard break stays a tab: as a reference it
      // would count as punctuation next to the closing run before it.
      "*@\n*_-_**\t\\\ns",
      // A hard break after a closing run: a backslash there lets the run
      // open as well, which the pairing may need (the rule of three).
      "*a **_a*_-_*\\\nb",
      "a&#9;\n&#32;b",
      "- a\n- b\n\n<!-- -->\n\n- c",
      "1. a\n1. b\n\n<!-- -->\n\n1. c",
      // Raw HTML blocks: kinds 1 to 5 left open by the end of their item
      // take in any blank line after them; kind 6 ends at one.
      "2) <?\n5",
      "- <!A\n(\n\n- b",
      "- <script\n|",
      "<p\n\n-",
      "><!d\n\n>",
      // Raw HTML on a continuation line, as an item's lazy line or inside a
      // tag that spans lines, or alone on a line made by wrapping.
      "- 9\n      <textarea>",
      "1.   B\n\t<div>",
      "<X\n\t>",
      "<d> a",
      // A paragraph that starts with raw HTML alone on its line, and an
      // empty item opening a list inside a tight item, after a paragraph
      // line: both read back only behind a link reference definition.
      "[w]: x\n<e>",
      "[o]:\"\n    <SCRIPT>",
      "[f]:>\n<h> \n<",
      "[f]:/\n<m>\n*\n-",
      "-\n  \t<!A\nm",
      "> [w]: x\n> <!-- a --> b\n> c",
      "- a\n  1. [w]: x\n  2. b",
      "* '\n  - [o]: d\n* c",
      // The next item ends such a definition's paragraph whatever follows
      // the list.
      "- a\n  1) [x]: y\n  2) ***\n  b",
      // An HTML block indented past the content column of the item before.
      " 1) t\n   <!--",
      "<!A\n;>\n-",
      "  - a\n   <?x",
      // The same after an empty item, whose content column no spaces after
      // its marker move.
      "-\n   +\n\t<m>",
      "- a\n- b\n  -\n\t <m>",
      // An HTML block keeps its leading tab, which must stay below four
      // columns where the writer's containers put it: a quote marker moves
      // right, an item takes more spaces after its marker.
      "+\t> \t<q>",
      "-  > b\n   >\n   > \t<q>",
      "10.  a\n\n     \t<q>",
      // An item that begins with an indented HTML block starts blank: its
      // marker moves right instead of taking more spaces after it.
      "-\n   +\n\t\t<q>\n\t<q>",
      "-  +\n\t \t<q>",
      // The same where the content of the item before would take the moved
      // marker in: that item's content moves right too, or, past a list
      // already written, an unused definition after the marker lets the
      // spaces after it set the content column.
      "+\tx\n   +\n\t   \t<q>",
      " +\n  +\n   +\n\t   \t<q>",
      "-\t>\n   +\n\t   \t<q>",
      // An item whose first line holds only its marker because the list it
      // begins with moves its first marker down.
      "-  +\n\t\t+\n\t \t<q>",
      // An empty item whose marker must move right past the HTML block
      // after its list: the item before moves its own marker further.
      "-  +\n\t\t+\n\t\t+\n\t\t<q>",
      "-  +\n\t\t-\n\t\t+\n\t\t<q>",
      // Tabs that fit at some columns only carry a need back over more
      // items: the fourth item here moves the first one's content.
      "+\tx\n  +\n   +\n\t  \t<q>\n  +\n   +\n\t   \t<q>",
      // Such an item right after a paragraph of a tight item: a line with
      // only its marker would not interrupt the paragraph (or would
      // underline it), so an unused definition follows the marker.
      "- t\n  -  +\n\n\t\t<q>",
      "* \x01\n   +   +\n\t   \t<q>",
      "- \x02\n  +  +\n\n\t   \t<q>",
      // Where a paragraph of the list would show the blank line after such
      // a definition (the list would read back loose), the marker stays on
      // its line.
      "- *+\n\t-  +\n\t\t_",
      "- 1\n\t+\t+\n\t\t]",
      // So does the list that begins it where raw HTML after that list
      // would make the marker move: spaces after the marker keep the HTML
      // out of the empty item.
      "+\ta\n    +  +\n\t   \t<q>\n    + b",
      // The first item of such a list starts blank itself (its HTML block
      // begins the next line): the spaces after the outer marker place its
      // marker so that the block's tab fits (found by fuzzing).
      "-\n  + a\n\t-  +\n\t\t \t<q>\n\t- t",
      // An empty item that would hold an unused definition before a
      // heading written with setext lines: the heading's first line would
      // continue the definition's paragraph (found by fuzzing).
      "- +\n\n  + <script\n  + _\n  -\n  b\n_\n  -",
      // Outside items, an unused definition ends the list before, so the
      // marker may move past the content of its last item.
      "-   +\n   +\n\t   \t<q>\n+\tx",
      // A tight list whose item holds a list made loose by a definition.
      "- \xef\xbf\xbd\n  + [f]:8\n\n\t\xef\xbf\xbd\n-",
      // A loose list of one item holding one paragraph (a definition after
      // a blank line made it loose): an unused definition does the same.
      "+\tx\n\n\t[h]:r\n-",
      "> 1. a\n>\n>    [b]: c",
      // The same for the last item after items ending in raw HTML left
      // open, which no blank line may follow.
      "1) <?p\n1) [x]: y\n\n   b",
      "- <!-- a\n- <?p\n- [x]: y\n\n  b",
      // Or where the item's blocks before its paragraph do so.
      "10) * <!-- x\n    [x]: y\n\n    a",
      // The same list inside a tight item, before another block of the
      // item: one that interrupts the definition's paragraph may follow it.
      "- - a\n\n    [x]: y\n  + b",
      "- - a\n\n    [x]: y\n  > b\n  ***\n  <div>",
      "- - a\n\n    [x]: y\n  # h\n  - c\n\n    [x]: y\n  ```\n  d\n  ```",
      // Any list starts there, outside the definition's item, even one
      // that could not interrupt a paragraph.
      "- a\n- 1) b\n\n     [x]: y\n  2. c",
      // A quote ending in a paragraph inside a tight item, before another
      // block of the item.
      "- >b\n  >\n  c",
      "- + >a\n\t>\n   q",
      "- -\n\n\t- >b\n  >",
      // Two quotes of a tight item, kept apart by a definition: with no
      // blank line between them, the second would continue the first.
      "- >\n  [`]:b\n  >",
      "- > a\n  >\n  [x]: y\n  > b\n- c",
      "- > <div>\n  [x]: y\n  > b",
      // A paragraph that begins with a link whose code span holds "]:":
      // a line end after the span would end a definition.
      "[ab`d]:` c](a)\ncd`](a)",
      "[x<a title=']:'> y z](b)",
      "[<hp:b]:b> @](a))",
      // The same unwrapped, with the line ending right after the span.
      "[a`` ]:b ``\nx](y)",
      // A literal "[" before such a span, with a "]" after it: the two
      // are written unescaped, and a label holding "[" is none.
      "[[`]:`]\n]()",
      "[[<?]:E\n?>]]()",
      "[a [b] `]:`\n](u)",
      "[[a\n`]:`]\n]()",
      // The "]" after the "[" is followed by "(", written as a reference so
      // that it opens no destination: the code's "]:" ends its line.
      "[[[](`]:~ (`])\n]()",
      "[a[`]:`\nx](<\nx](y)",
      // Where no bare brackets help, a title in quotes begun after the
      // colon must end nowhere before a line end: the quotes of the text
      // are references. A ")" stays as it is: unmatched, it ends the
      // destination that the code's closing fence begins.
      "[`]:~ \"`&quot;\nb](u)",
      "[`]:~ \"`&quot;\nb](u)\n===",
      "[`]:`)  \n]()",
      // Where the text written still reads as a definition, the writer
      // tries again: a title in parentheses begun in the code needs its
      // ")" escaped, a title in quotes that raw HTML ends at a line end a
      // quote of the text as it is, or else a code span whose fence makes
      // the label too long.
      "[`]:~ (`\\)\nb)](u)",
      "[<x y=\"\n\"><a b='`]:~ \"`'>&#41;\">](u)<a b=\"\nc\">",
      // Raw HTML ends the label, and a title in parentheses at a line end:
      // a ")" of the text is written as a reference, or a "(" before the
      // ")" that fails the title.
      "> - [<a b='`]:~ (`'>&#41;\nb]()\ny)",
      "[<a b=\"]:~ (<a b='\\)\n\">&#40;`x`)](u)",
      "[`]:~ \"`\"x](u)<a b=\"\nc\">",
      "> [`]:~ (`\\)\n> b)](u)",
      // Where the two would name the unused definition the writer may
      // write, or a footnote, a byte between them is escaped.
      "+\tx\n\n\t[h]:r\n-\n\n[[//]`]:`\n]()",
      "[[ ^a`]:`]\n]()",
  };
  for (const std::string &markdown : cases) {
    for (int width : {0, 1, 5, 16, 30}) {
      std::string written = to_commonmark(markdown, width);
      EXPECT_EQ(to_html(written, width), to_html(markdown, width))
          << "width " << width << "\nmarkdown:\n" << markdown << "\nwritten:\n" << written;
    }
  }
}

// Deep containers: the lines of a paragraph after its first are lazy
// continuation lines, so that the output grows with the input, not with
// depth times lines.
TEST(CommonMarkRoundTrip, DeepContainersStayLinear) {
  const int depth = 20000;
  for (const char *marker : {">", "- ", "1. "}) {
    std::string markdown;
    for (int i = 0; i < depth; i++) markdown += marker;
    markdown += " a";
    for (int i = 0; i < depth; i++) markdown += "\nb";
    markdown += "\n";
    std::string written = to_commonmark(markdown, 0);
    EXPECT_LT(written.size(), 4 * markdown.size()) << marker;
  }
  // The lines of a setext heading are lazy too; only its underline needs
  // the prefix.
  std::string quotes(depth, '>');
  std::string heading = quotes + " a";
  for (int i = 0; i < depth; i++) heading += "\nb";
  heading += "\n" + quotes + " ===\n";
  EXPECT_LT(to_commonmark(heading, 0).size(), 4 * heading.size());
  std::string small;
  for (int i = 0; i < 50; i++) small += "> - ";
  small += "a\nb\nc\n";
  EXPECT_EQ(to_html(to_commonmark(small, 0)), to_html(small));
  EXPECT_EQ(to_html(to_commonmark(small, 3), 3), to_html(small, 3));
}

orvel_node *node_with(orvel_node_type type, std::initializer_list<orvel_node *> children, const char *literal = nullptr) {
  orvel_node *node = orvel_node_new(type);
  if (literal) orvel_node_set_literal(node, literal);
  for (orvel_node *child : children) orvel_node_append_child(node, child);
  return node;
}

// Trees that parsing never gives but the tree API can build, which no
// CommonMark text expresses: the check names them, and the output still
// adds no markup when it is read back.
TEST(CommonMarkRoundTrip, InexpressibleTreesAreNamed) {
  orvel_node *heading = node_with(ORVEL_NODE_HEADING, {node_with(ORVEL_NODE_TEXT, {}, "a"),
                                                       node_with(ORVEL_NODE_SOFTBREAK, {}),
                                                       node_with(ORVEL_NODE_TEXT, {}, "<b>")});
  orvel_node_set_heading_level(heading, 3);
  orvel_node *list = node_with(ORVEL_NODE_LIST, {node_with(ORVEL_NODE_ITEM, {})});
  orvel_node *outer = node_with(
      ORVEL_NODE_LIST, {node_with(ORVEL_NODE_ITEM, {node_with(ORVEL_NODE_PARAGRAPH, {node_with(ORVEL_NODE_TEXT, {}, "a")}),
                                                    list,
                                                    node_with(ORVEL_NODE_PARAGRAPH, {node_with(ORVEL_NODE_TEXT, {}, "<i>")})})});
  orvel_node_set_list_tight(outer, 1);
  for (orvel_node *block : {heading, outer}) {
    orvel_node *document = node_with(ORVEL_NODE_DOCUMENT, {block});
    EXPECT_NE(roundtrip::named_exception(document), nullptr);
    std::string written = roundtrip::take(orvel_render_commonmark(document, options, 0));
    orvel_node *again = orvel_parse_document(written.data(), written.size(), options);
    roundtrip::markup_count count = roundtrip::count_markup(again);
    EXPECT_EQ(count.links + count.images + count.raw_html, 0) << written;
    orvel_node_free(again);
    orvel_node_free(document);
  }
}

// A link beginning a paragraph whose code holds "]:", where the text reads
// as a definition whichever way its quotes and parentheses are written:
// the code span gets a fence longer than a label may be.
TEST(CommonMarkRoundTrip, LabelLikeLinkWithNoOtherWayOut) {
  orvel_node *link = node_with(ORVEL_NODE_LINK, {node_with(ORVEL_NODE_CODE, {}, "]:~ \"")});
  orvel_node_set_url(link, "u");
  orvel_node *document = node_with(
      ORVEL_NODE_DOCUMENT,
      {node_with(ORVEL_NODE_PARAGRAPH, {link, node_with(ORVEL_NODE_HTML_INLINE, {}, "<a b=\"\nc\">")})});
  std::string expected = roundtrip::take(orvel_render_html(document, options));
  std::string written = roundtrip::take(orvel_render_commonmark(document, options, 0));
  EXPECT_EQ(to_html(written), expected) << written;
  orvel_node_free(document);
}

// A loose list of one paragraph inside a tight item, followed by a block of
// that item that would continue the paragraph of the unused definition
// that shows the list loose (raw HTML that cannot interrupt a paragraph, a
// setext heading): a blank line ends that paragraph, as no item of the
// tight list holds a paragraph to show it.
TEST(CommonMarkRoundTrip, LooseListBeforeParagraphText) {
  orvel_node *heading = node_with(ORVEL_NODE_HEADING, {node_with(ORVEL_NODE_TEXT, {}, "d"),
                                                       node_with(ORVEL_NODE_SOFTBREAK, {}),
                                                       node_with(ORVEL_NODE_TEXT, {}, "e")});
  for (orvel_node *next : {node_with(ORVEL_NODE_HTML_BLOCK, {}, "<q>\n"), heading}) {
    orvel_node *inner = node_with(
        ORVEL_NODE_LIST, {node_with(ORVEL_NODE_ITEM, {node_with(ORVEL_NODE_PARAGRAPH, {node_with(ORVEL_NODE_TEXT, {}, "c")})})});
    orvel_node_set_list_tight(inner, 0);
    orvel_node *outer = node_with(ORVEL_NODE_LIST, {node_with(ORVEL_NODE_ITEM, {inner, next})});
    orvel_node_set_list_tight(outer, 1);
    orvel_node *document = node_with(ORVEL_NODE_DOCUMENT, {outer});
    std::string expected = roundtrip::take(orvel_render_html(document, options));
    std::string written = roundtrip::take(orvel_render_commonmark(document, options, 0));
    EXPECT_EQ(to_html(written), expected) << written;
    orvel_node_free(document);
  }
}

// With smart punctuation, a label-like link whose label raw HTML ends,
// and whose text holds the quote that ends a title in quotes early: the
// closing curly quote is written as the straight quote it came from.
TEST(CommonMarkRoundTrip, LabelLikeLinkWithSmartQuote) {
  const int smart = options | ORVEL_OPT_SMART_PUNCT;
  const std::string markdown = "[<a b='`(``]:~ \"`'><a b=\" <x y=\"\n\">](u)";
  for (int width : {0, 30}) {
    std::string written = to_commonmark(markdown, width, smart);
    EXPECT_EQ(to_html(written, width, smart), to_html(markdown, width, smart)) << written;
  }
}

// Ill-formed UTF-8 in the tree is written as U+FFFD and the text after it
// survives, so the round trip gives the HTML of the document with its
// ill-formed sequences replaced: an ill-formed byte reads as the character
// it is repaired to. U+FFFE and U+FFFF survive unchanged.
TEST(CommonMarkRoundTrip, IllFormedUtf8IsReplacedNotDropped) {
  const std::string bad[] = {
      "\xFF", "\xC0\x80", "\xE2x", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x90x\x80", "\xEF\xBF\xBF", "\xEF\xBF\xBE",
  };
  for (const std::string &b : bad) {
    // Each sequence is followed by two ASCII letters, so that it is cut the
    // same way in the whole HTML as in the node that holds it.
    std::string c = b + "yz";
    std::string markdown = "# h" + c + "\n\na" + c + " *e" + c + "* `c" + c + "` <span" + c + "> [l" + c + "](/u" +
                           c + " \"t" + c + "\") <a:b" + c + ">\n\n```i\nx" + c + "\n```\n\n    in" + c +
                           "\n\n> q" + c + "\n\n  - i" + c + "\n";
    for (int width : {0, 30}) {
      std::string expected = to_html(validated(markdown), width);
      std::string written = to_commonmark(markdown, width);
      EXPECT_EQ(to_html(written, width), expected) << "width " << width << "\nwritten:\n" << written;
    }
  }
}

// Documents using every extension read back the same with the same bits.
TEST(CommonMarkRoundTrip, ExtensionDocuments) {
  std::vector<std::pair<std::string, int>> documents;
  for (const std::string &markdown : gfm_documents()) documents.push_back({markdown, ORVEL_OPT_GFM | options});
  for (const gfm_example &example : load_gfm_examples()) documents.push_back({example.markdown, example.options});
  ASSERT_GT(documents.size(), 40u);
  for (const auto &[markdown, bits] : documents) {
    for (int width : {0, 30}) {
      std::string html = to_html(markdown, width, bits);
      std::string written = to_commonmark(markdown, width, bits);
      EXPECT_EQ(to_html(written, width, bits), html) << "options " << bits << " width " << width << "\nmarkdown:\n"
                                                      << markdown << "\nwritten:\n" << written;
    }
  }
}

}  // namespace
