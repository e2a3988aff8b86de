// SPDX-License-Identifier: MIT
// Markdown documents that use every extension, for the writers' consumer
// checks and the round trip: the places where writers most easily go
// wrong, and text that must not turn into extension syntax when written
// back. Header-only.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> &gfm_documents() {
  static const std::vector<std::string> documents = {
      // tables
      "| a | b |\n|:-:|--:|\n| c |\n",
      "| a | `b \\| c` | d \\| e |\n|---|:--|---|\n| \\| | *x \\| y* | [l\\|m](/u) |\n| `|` | ~~s~~ | |\n",
      "para\n| a | b |\n| - | - |\n| c | d |\nnot a row? yes a row\n\nafter\n",
      "| only header |\n| --- |\n",
      "a | b\n--|--\n1 | 2\n",
      "- | a | b |\n  | - | - |\n  | c | d |\n- x\n\n> | q | r |\n> |:--|--:|\n> | 1 | 2 |\n",
      "| *a* | **b** | <span>c</span> | ![i](/j) | `k` |\n|---|---|---|---|---|\n| \\* | \\_ | & | &amp; | \\\\ |\n",
      "|a|\n|-|\n|- not a list|\n|# not a heading|\n|> not a quote|\n|    indented|\n|1. no|\n",
      // strikethrough
      "~~Hi~~ Hello, ~there~ world! ~~~not~~~\n",
      "~~*a*~~ *~b~* **~~c~~** ~~a *b* c~~ a~~b~~c ~~ x ~~ ~a ~~b~~ c~\n",
      "# ~~head~~\n\n> ~~quote~~\n\n- ~~item~~\n",
      // task items
      "- [ ] todo\n- [x] done\n- [X] also done\n",
      "1. [ ] one\n2. [x] two\n\nbetween\n\n* [ ] loose\n\n* [x] list\n",
      "- [ ] a\n  - [x] nested\n\n  more\n- [ ]\n- [x]   spaced\n- not [ ] a task\n- \\[ ] escaped\n",
      // extended autolinks
      "Visit www.example.com/a_b?x=1. Or https://example.org/(foo)) and mail a.b+c@example.com.\n",
      "(www.a.com) *www.b.com* _http://c.d/e_ ~www.f.com~ x@y.z. www.g.com&amp; http://h.i/j&quot;\n",
      "`www.code.com` [www.in-link.com](/x) <http://angle.com> www.x_y.com www.a.b_c\n",
      // footnotes
      "Text[^note].\n\n[^note]: A *note*.\n",
      "Ref[^1] and [^Long  Label] and again[^1].\n\n[^1]: One.\n\n    Second paragraph.\n\n        code\n\n    - item\n"
      "[^long label]: Long.\n",
      "# Heading[^h]\n\n| t[^t] |\n|---|\n| c[^h] |\n\n> quote[^q] ~~s[^q]~~\n\n[^h]: In a heading.\n[^t]: In a "
      "table.\n[^q]: Refers to [^h] and [^t].\n",
      "[^a] [^unused-ref]\n\n[^a]: a\n[^b]: never referenced\n",
      "[^a]\\: not a definition\na [^a]\\: nor this\n[^a]\\:\n\n[^a]: a\n",
      // text that must stay text
      "a \\| b | c\n\n\\~\\~not struck\\~\\~ \\~x\\~\n\n\\[^x] [^x\\]\n\n&#119;ww.example.com\n",
      "\\- \\[ ] x\n\n- \\[x] y\n",
  };
  return documents;
}
