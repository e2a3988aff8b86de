// SPDX-License-Identifier: MIT
// Differential test against two independent CommonMark engines used as
// black boxes: md4c's HTML library (called in process) and the
// pulldown-cmark program. Generated documents are rendered by all three;
// after normalizing the HTML, a document fails when both peers agree with
// each other and not with us, unless an allow-list entry matches it.
//
// Skipped when the peers are not installed (Debian: libmd4c-html0-dev,
// pulldown-cmark; .ci/run installs them).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "orvel.h"
#include "support/html_normalize.h"
#include "support/markdown_generator.h"

#ifdef ORVEL_DIFFERENTIAL_PEERS
// md4c's entry point (md4c-html.h), declared here so that the test needs
// only the library. Flags 0: plain CommonMark.
extern "C" int md_html(const char *input, unsigned input_size, void (*process_output)(const char *, unsigned, void *),
                       void *userdata, unsigned parser_flags, unsigned renderer_flags);
#endif

namespace {

// Documents that `applies` to are not held against us: `rule` is the
// CommonMark 0.30 rule the peers do not follow there.
struct allowance {
  const char *rule;
  bool (*applies)(const std::string &markdown, const std::string &ours, const std::string &peers);
};

// Normalized HTML without the spaces before tags and before raw HTML that
// the normalizer saw as text.
std::string without_space_before_tags(std::string html) {
  for (size_t at; (at = html.find(" <")) != std::string::npos;) html.erase(at, 1);
  for (size_t at; (at = html.find(" &lt;")) != std::string::npos;) html.erase(at, 1);
  return html;
}

const allowance allow_list[] = {
    {"Input: a byte-order mark starting the document is not content; it is left out of the text, "
     "both peers keep it as a character",
     [](const std::string &md, const std::string &, const std::string &) {
       return md.compare(0, 3, "\xEF\xBB\xBF") == 0;
     }},
    {"HTML blocks, start condition 4 and declarations: \"<!\" and an ASCII letter of either case (0.30); "
     "both peers follow 0.29, which asked for an upper-case letter",
     [](const std::string &md, const std::string &, const std::string &) {
       static const std::regex lower_declaration("<![a-z]");
       return std::regex_search(md, lower_declaration);
     }},
    {"Tight list items: a line break separates a tight paragraph's text from the block after it "
     "(examples 320, 321); both peers leave it out before an HTML block",
     [](const std::string &, const std::string &ours, const std::string &peers) {
       return without_space_before_tags(ours) == without_space_before_tags(peers);
     }},
    {"Emphasis, rule of 3: the sum is of the lengths of the whole delimiter runs, so what is left of "
     "\"**\" after \"**a*\" does not pair with a both-flanking \"*\"; both peers use what is left",
     [](const std::string &md, const std::string &, const std::string &) {
       static const std::regex shape("\\*\\*[^*\\s]+\\*[^*\\s][^]*[[:punct:]]\\*[[:punct:]]");
       return std::regex_search(md, shape);
     }},
};

// Faults of ours that the differential run found and that are being fixed
// (each is in the parser's queue with a minimal input). Matching documents
// are counted, not failed; remove an entry once its fix lands.
const allowance pending_faults[] = {
    {"Tabs: up to the fence's indentation is removed from a fenced code line counting a tab's columns "
     "(\"- x\\n  \\t```\\n  \\t  y\\n\" gives \"  y\")",
     [](const std::string &md, const std::string &, const std::string &) {
       return md.find("\t```") != std::string::npos || md.find("\t~~~") != std::string::npos;
     }},
};

constexpr uint64_t document_count = 2000;

// Plainer documents than the hostile generator's: CommonMark block shapes,
// nested in containers, holding inline shapes, separated by blank lines or
// not. Where block structure interacts (lists, lazy lines, setext, blank
// lines inside items) is where engines part.
[[maybe_unused]] std::string shaped_document(markdown_generator *g) {
  static const char *const containers[] = {"", "", "", "> ", "- ", "* ", "1. ", "2) ", "  - ", ">> ", "- > ", "> - "};
  static const char *const blocks[] = {
      "%", "# %", "### % ###", "%\n===", "%\n---", "***", "- - -", "```\n%\n```", "~~~ info\n%\n~~~",
      "    %", "<div>\n%\n</div>", "<!-- % -->", "[ref]: /url \"title\"\n%", "[ref]: /u\n---",
      "%\n    lazy %", "%  \n%", "%\\\n%", "- %\n- ***\n\n- %", "1. %\n\n   %", "> %\n%", "%\n\n    %",
      "<!doctype html>", "| a | b |\n|---|---|"};
  static const char *const inlines[] = {
      "word", "two words", "*em*", "**strong**", "_em_", "__strong__", "***both***", "*a **b** c*", "`code`",
      "`` a`b ``", "[link](/u)", "[link](/u \"t\")", "[ref]", "[ref][]", "[text][ref]", "![img](/i.png)",
      "<http://a.b>", "<a@b.c>", "&copy;", "&#35;", "&#x22;", "\\*", "<span>", "</span>", "*", "_", "[", "]",
      "a*b*c", "a_b_c", "**a*", "x [a](<b c>) y", "\"q\"", "it's", "__!_!__", "_*__*_*", "[a](\\&ouml;)",
      "x <!A> y", "x <!a b> y", "foo\\", "<a href=\"x\">"};
  std::string out;
  int count = static_cast<int>(g->below(5)) + 1;
  for (int b = 0; b < count; b++) {
    std::string prefix = containers[g->below(sizeof containers / sizeof *containers)];
    std::string block = blocks[g->below(sizeof blocks / sizeof *blocks)];
    std::string text;
    for (char c : block) {
      if (c != '%') {
        text.push_back(c);
        continue;
      }
      int n = static_cast<int>(g->below(4)) + 1;
      for (int i = 0; i < n; i++) {
        if (i > 0) text += g->chance(70) ? " " : "";
        text += inlines[g->below(sizeof inlines / sizeof *inlines)];
      }
    }
    // The container prefix goes on every line, or on the first only (lazy).
    bool lazy = g->chance(25);
    std::string line_prefix = prefix;
    for (size_t i = 0; i < prefix.size(); i++) {
      if (prefix[i] != '>' && prefix[i] != ' ') line_prefix[i] = ' ';
    }
    out += prefix;
    for (char c : text) {
      out.push_back(c);
      if (c == '\n' && !lazy) out += line_prefix;
    }
    out += g->chance(60) ? "\n\n" : "\n";
  }
  return out;
}

[[maybe_unused]] bool valid_utf8(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; k++) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

[[maybe_unused]] std::string ours(const std::string &markdown) {
  // The peers pass raw HTML through.
  char *html = orvel_markdown_to_html(markdown.data(), markdown.size(), ORVEL_OPT_RAW_HTML);
  std::string out(html);
  orvel_get_default_mem_allocator()->release(html);
  return out;
}

#ifdef ORVEL_DIFFERENTIAL_PEERS

void collect(const char *text, unsigned size, void *userdata) { static_cast<std::string *>(userdata)->append(text, size); }

std::string md4c(const std::string &markdown) {
  std::string out;
  md_html(markdown.data(), static_cast<unsigned>(markdown.size()), collect, &out, 0, 0);
  return out;
}

// Runs the pulldown-cmark program on the document; "" when it fails.
std::string pulldown(const std::string &markdown, const std::string &scratch) {
  FILE *f = fopen(scratch.c_str(), "wb");
  if (f == nullptr) return "";
  fwrite(markdown.data(), 1, markdown.size(), f);
  fclose(f);
  std::string command = std::string(ORVEL_PULLDOWN_CMARK) + " < '" + scratch + "' 2>/dev/null";
  FILE *p = popen(command.c_str(), "r");
  if (p == nullptr) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return pclose(p) == 0 ? out : "";
}

std::string printable(const std::string &s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

template <size_t N>
const allowance *matching(const allowance (&list)[N], const std::string &markdown, const std::string &ours,
                          const std::string &peers) {
  for (const allowance &a : list) {
    if (a.applies(markdown, ours, peers)) return &a;
  }
  return nullptr;
}

TEST(Differential, BothPeersNeverAgreeAgainstUs) {
  std::string scratch = "differential-" + std::to_string(getpid()) + ".md";
  int compared = 0, peers_disagree = 0, excused = 0, pending = 0;
  std::vector<std::string> failures;
  for (uint64_t seed = 1; seed <= document_count; seed++) {
    // Seeds spread apart: the generator's streams for neighbouring seeds overlap.
    markdown_generator generator(seed * 0x2545F4914F6CDD1DULL);
    std::string markdown = seed % 2 ? shaped_document(&generator)
                                    : generator.document(static_cast<int>(generator.below(8)) + 1);
    // pulldown-cmark reads UTF-8 text only; NUL bytes are replaced alike.
    if (!valid_utf8(markdown)) continue;
    compared++;
    std::string theirs = html_normalize::normalize(md4c(markdown));
    std::string mine = html_normalize::normalize(ours(markdown));
    // Only when md4c differs from us can both peers agree against us.
    if (mine == theirs) continue;
    std::string other = pulldown(markdown, scratch);
    if (other.empty() || html_normalize::normalize(other) != theirs) {
      peers_disagree++;
      continue;
    }
    if (matching(allow_list, markdown, mine, theirs)) {
      excused++;
      continue;
    }
    if (matching(pending_faults, markdown, mine, theirs)) {
      pending++;
      continue;
    }
    failures.push_back("seed " + std::to_string(seed) + "\n  input: " + printable(markdown) +
                       "\n  peers: " + printable(theirs) + "\n  orvel: " + printable(mine));
  }
  remove(scratch.c_str());
  printf("%d documents compared, %d where we differ from md4c and the peers differ, %d allowed, %d pending fixes, "
         "%zu against us\n", compared, peers_disagree, excused, pending, failures.size());
  for (size_t i = 0; i < failures.size() && i < 40; i++) ADD_FAILURE() << failures[i];
  EXPECT_GT(compared, static_cast<int>(document_count / 4));
}

#else

TEST(Differential, BothPeersNeverAgreeAgainstUs) { GTEST_SKIP() << "md4c-html or pulldown-cmark not installed"; }

#endif

// The normalizer itself: forms that mean the same compare equal.
TEST(Differential, NormalizerEquatesEquivalentHtml) {
  using html_normalize::normalize;
  EXPECT_EQ(normalize("<p>a<br />\nb</p>\n<hr />\n"), normalize("<p>a<br>\nb</p>\n<hr>"));
  EXPECT_EQ(normalize("<ul>\n<li><p>a</p>\n</li>\n</ul>"), normalize("<ul>\n<li>\n<p>a</p>\n</li>\n</ul>\n"));
  EXPECT_EQ(normalize("<img src=\"x\" alt=\"&quot;\" />"), normalize("<IMG alt='\"' src=x>"));
  EXPECT_EQ(normalize("<p>&#39;&#x27;&apos;'</p>"), normalize("<p>''''</p>"));
  EXPECT_EQ(normalize("<a href=\"%c3%a9\">x</a>"), normalize("<a href=\"%C3%A9\">x</a>"));
  EXPECT_NE(normalize("<pre><code>a  b\n</code></pre>"), normalize("<pre><code>a b\n</code></pre>"));
  EXPECT_NE(normalize("<p>a</p>"), normalize("<p><em>a</em></p>"));
  EXPECT_NE(normalize("<p>a b</p>"), normalize("<p>ab</p>"));
}

}  // namespace
