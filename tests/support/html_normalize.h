// SPDX-License-Identifier: MIT
// Puts HTML from different CommonMark engines into one form so that only
// differences of meaning remain: tag names in lower case, attributes sorted
// with their values re-escaped, no self-closing slash, character
// references decoded and the text re-escaped one way, runs of whitespace
// made one space and dropped around block-level tags (kept as they are
// inside <pre>), and percent escapes in upper case. Header-only.
#pragma once

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace html_normalize {

// Brings an HTML string to canonical form in two passes. normalize first splits the input into
// tokens, with tags read by parse_tag and the bytes between them gathered as text, then joins the
// tokens while trimming whitespace according to the tags on either side. Text and attribute values
// both go through canonical_text, which decodes references with append_utf8 and escapes the result
// again, so different spellings of one character come out the same. Malformed markup raises no
// error: what does not parse as a tag is treated as text.
inline void append_utf8(std::string *out, uint32_t c) {
  // NUL, surrogates and values past the last code point all become U+FFFD, so &#0; and a literal
  // replacement character give the same three bytes.
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes the references writers emit (numeric ones and the five named
// escapes), then escapes &, <, > and, in attribute values, ".
inline std::string canonical_text(const std::string &in, bool attribute) {
  std::string decoded;
  for (size_t i = 0; i < in.size(); i++) {
    if (in[i] == '&') {
      size_t end = in.find(';', i);
      // Limits a reference to 11 bytes with its & and ;, so a stray & does not pair with a distant
      // semicolon. &#99999999; just fits; anything longer stays text and its & is escaped below.
      if (end != std::string::npos && end - i <= 10) {
        std::string name = in.substr(i + 1, end - i - 1);
        static const std::pair<const char *, const char *> named[] = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        bool done = false;
        for (auto &n : named) {
          if (name == n.first) {
            decoded += n.second;
            done = true;
          }
        }
        // The size test makes name[1] readable and leaves "&#;" as text.
        if (!done && name.size() > 1 && name[0] == '#') {
          bool hex = name[1] == 'x' || name[1] == 'X';
          const char *digits = name.c_str() + (hex ? 2 : 1);
          char *stop = nullptr;
          unsigned long c = strtoul(digits, &stop, hex ? 16 : 10);
          // Both ends are checked: "&#x;" has no digits after the prefix, and "&#12a;" stops
          // before the end, so both stay text.
          if (*digits && stop && *stop == '\0') {
            // 0x110000 is one past the last code point, so a clamped value is still invalid:
            // &#9999999; ends up as U+FFFD.
            append_utf8(&decoded, static_cast<uint32_t>(std::min(c, 0x110000UL)));
            done = true;
          }
        }
        if (done) {
          // Leaves i on the semicolon for the loop to step over. The decoded character is not
          // scanned again, so &amp;lt; decodes to the text &lt; and is written back as &amp;lt;.
          i = end;
          continue;
        }
      }
    }
    decoded.push_back(in[i]);
  }
  std::string out;
  for (size_t i = 0; i < decoded.size(); i++) {
    char c = decoded[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"' && attribute) {
      // Needed only in attributes, because parse_tag wraps their values in double quotes. In text,
      // &quot; and a bare quote both end up bare.
      out += "&quot;";
    } else if (c == '%' && attribute && i + 2 < decoded.size() && isxdigit(static_cast<unsigned char>(decoded[i + 1])) &&
               isxdigit(static_cast<unsigned char>(decoded[i + 2]))) {
      // %c3%a9 becomes %C3%A9; a percent sign without two hex digits after it is copied as it
      // stands.
      out.push_back('%');
      out.push_back(static_cast<char>(toupper(static_cast<unsigned char>(decoded[i + 1]))));
      out.push_back(static_cast<char>(toupper(static_cast<unsigned char>(decoded[i + 2]))));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Decides where normalize may drop a space entirely. The match is exact, so the name must already
// be in lower case, as parse_tag leaves it. Whitespace beside a tag not listed here shrinks to one
// space but stays.
inline bool is_block_tag(const std::string &name) {
  static const char *const blocks[] = {"p",  "li", "ul", "ol", "h1",  "h2",         "h3",    "h4",    "h5",
                                       "h6", "hr", "pre", "blockquote", "div", "table", "thead", "tbody", "tr",
                                       "th", "td", "br"};
  for (const char *b : blocks) {
    if (name == b) return true;
  }
  return false;
}

// A text token has an empty name. A comment is stored as a tag named "!", which matches neither
// "pre" nor a block tag.
struct token {
  bool is_tag;
  std::string text;  // canonical form
  std::string name;  // tag name without '/', lower case
  bool closing;
};

// Parses <name attr="v" attr='v' attr=v attr /> into canonical form; false
// when the bytes are no such tag (they are then text).
inline bool parse_tag(const std::string &html, size_t start, size_t *end, token *tok) {
  // tok is filled in before the tag is known to be well formed, so its contents count only when
  // the result is true; end is set only then.
  size_t i = start + 1;
  tok->is_tag = true;
  tok->closing = i < html.size() && html[i] == '/';
  if (tok->closing) i++;
  size_t name_start = i;
  while (i < html.size() && (isalnum(static_cast<unsigned char>(html[i])) || html[i] == '-')) i++;
  if (i == name_start || !isalpha(static_cast<unsigned char>(html[name_start]))) return false;
  tok->name = html.substr(name_start, i - name_start);
  for (char &c : tok->name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> attributes;
  for (;;) {
    while (i < html.size() && isspace(static_cast<unsigned char>(html[i]))) i++;
    if (i >= html.size()) return false;
    if (html[i] == '>') break;
    if (html[i] == '/' && i + 1 < html.size() && html[i + 1] == '>') {
      // Steps onto the '>', so both ways out of the loop leave i there and the slash is lost: <br
      // /> becomes <br>.
      i++;
      break;
    }
    size_t a = i;
    while (i < html.size() && !isspace(static_cast<unsigned char>(html[i])) && html[i] != '=' && html[i] != '>' &&
           html[i] != '/')
      i++;
    // No progress means a stray '/' or '=' where a name should start. Without this return the loop
    // would never advance.
    if (i == a) return false;
    std::string attribute = html.substr(a, i - a);
    for (char &c : attribute) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (i < html.size() && html[i] == '=') {
      i++;
      std::string value;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        // Searching for the matching quote lets a quoted value hold '>', spaces and the other kind
        // of quote.
        size_t close = html.find(html[i], i + 1);
        if (close == std::string::npos) return false;
        value = html.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        // An unquoted value runs to whitespace or '>', so a slash belongs to it: href=/u/> gives
        // "/u/".
        size_t v = i;
        while (i < html.size() && !isspace(static_cast<unsigned char>(html[i])) && html[i] != '>') i++;
        value = html.substr(v, i - v);
      }
      attribute += "=\"" + canonical_text(value, true) + "\"";
    }
    attributes.push_back(attribute);
  }
  // Sorts whole name="value" strings, so source order stops mattering. Duplicates are kept, and a
  // bare attribute stays distinct from one with an empty value.
  std::sort(attributes.begin(), attributes.end());
  tok->text = tok->closing ? "</" : "<";
  tok->text += tok->name;
  for (const std::string &attribute : attributes) tok->text += " " + attribute;
  tok->text += ">";
  *end = i + 1;
  return true;
}

inline std::string normalize(const std::string &html) {
  std::vector<token> tokens;
  std::string text;
  // Text is gathered up to the next tag before it is made canonical, so canonical_text sees each
  // run whole. Flushing before a tag is pushed keeps the tokens in source order.
  auto flush_text = [&] {
    if (!text.empty()) tokens.push_back({false, canonical_text(text, false), "", false});
    text.clear();
  };
  for (size_t i = 0; i < html.size();) {
    size_t end = 0;
    token tok;
    // The search starts after the opening four bytes, so "<!-->" does not close itself. A comment
    // with no end falls through to text.
    if (html[i] == '<' && html.compare(i, 4, "<!--") == 0 && html.find("-->", i + 4) != std::string::npos) {
      flush_text();
      end = html.find("-->", i + 4) + 3;
      tokens.push_back({true, html.substr(i, end - i), "!", false});
      i = end;
    } else if (html[i] == '<' && parse_tag(html, i, &end, &tok)) {
      flush_text();
      tokens.push_back(tok);
      i = end;
    } else {
      text.push_back(html[i++]);
    }
  }
  flush_text();

  std::string out;
  int in_pre = 0;
  // Starts true so that whitespace at the start of the input is dropped as if it followed a block
  // tag.
  bool after_block = true;
  for (size_t k = 0; k < tokens.size(); k++) {
    const token &tok = tokens[k];
    if (tok.is_tag) {
      if (tok.name == "pre") in_pre += tok.closing ? -1 : 1;
      out += tok.text;
      after_block = is_block_tag(tok.name);
      continue;
    }
    if (in_pre > 0) {
      out += tok.text;
      continue;
    }
    std::string collapsed;
    for (char c : tok.text) {
      bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      if (space) {
        // Only these four bytes collapse; a no-break space is kept as content.
        if (collapsed.empty() || collapsed.back() != ' ') collapsed.push_back(' ');
      } else {
        collapsed.push_back(c);
      }
    }
    bool before_block = k + 1 < tokens.size() && tokens[k + 1].is_tag && is_block_tag(tokens[k + 1].name);
    // For "</p>\n<p>" the text is a single space, removed here, and the empty() test on the next
    // line then protects back(). "<p> a \n b </p>" becomes "<p>a b</p>".
    if (after_block && !collapsed.empty() && collapsed.front() == ' ') collapsed.erase(0, 1);
    if ((before_block || k + 1 == tokens.size()) && !collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    out += collapsed;
    after_block = false;
  }
  return out;
}

}  // namespace html_normalize
