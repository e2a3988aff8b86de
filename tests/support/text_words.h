// SPDX-License-Identifier: MIT
// Checks that a writer loses no text: every word of the text a parsed tree
// holds must be found in what a consumer shows, as often as the tree has
// it. A word is a run of ASCII letters and digits; everything else
// separates words, so escapes, markup and replacement characters do not
// matter and extra words in the output (URLs, markers) are allowed. Markup
// may join words (TeX sets "\\emph{a}b" as "ab") or split them (man shows a
// link's URL after its text), so the tree's text is split at links, images,
// struck text and breaks, and its words are found as parts of the output's
// words.
// Header-only.
#pragma once

#include <map>
#include <string>

#include "orvel.h"

inline bool is_word_byte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The tree's text, code spans and code blocks, blocks on lines of their
// own. Footnote definitions are left out (only referenced ones are written,
// and elsewhere), and so are image descriptions when the writer may show
// the image instead.
inline std::string tree_text(orvel_node *root, bool with_image_descriptions) {
  std::string text;
  orvel_iter *iter = orvel_iter_new(root);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    orvel_node_type type = orvel_node_get_type(node);
    if (event == ORVEL_ITER_ENTER && (type == ORVEL_NODE_FOOTNOTE_DEFINITION ||
                                      (type == ORVEL_NODE_IMAGE && !with_image_descriptions))) {
      orvel_iter_reset(iter, node, ORVEL_ITER_EXIT);
      text += " ";
      continue;
    }
    const char *literal = orvel_node_get_literal(node);
    switch (type) {
      case ORVEL_NODE_TEXT:
      case ORVEL_NODE_CODE:
        if (literal) text += literal;
        break;
      case ORVEL_NODE_CODE_BLOCK:
        if (literal) text += "\n" + std::string(literal) + "\n";
        break;
      case ORVEL_NODE_SOFTBREAK:
      case ORVEL_NODE_LINEBREAK:
      case ORVEL_NODE_LINK:
      case ORVEL_NODE_IMAGE:
      case ORVEL_NODE_FOOTNOTE_REFERENCE:
      case ORVEL_NODE_STRIKETHROUGH:
        text += " ";
        break;
      default:
        if ((type < ORVEL_NODE_TEXT || type > ORVEL_NODE_IMAGE) && type < ORVEL_NODE_STRIKETHROUGH) text += "\n";
        break;
    }
  }
  orvel_iter_free(iter);
  return text;
}

// The words of the text the output lacks or holds fewer times than the
// tree's text, with the counts; "" when none.
inline std::string missing_words(const std::string &tree, const std::string &output) {
  std::map<std::string, int> expected;
  for (size_t i = 0; i < tree.size();) {
    if (!is_word_byte(static_cast<unsigned char>(tree[i]))) {
      i++;
      continue;
    }
    size_t start = i;
    while (i < tree.size() && is_word_byte(static_cast<unsigned char>(tree[i]))) i++;
    expected[tree.substr(start, i - start)]++;
  }
  std::string words = output;
  for (char &c : words) c = is_word_byte(static_cast<unsigned char>(c)) ? c : ' ';
  std::string missing;
  for (const auto &[word, count] : expected) {
    int have = 0;
    for (size_t at = words.find(word); at != std::string::npos && have < count; at = words.find(word, at + word.size())) {
      have++;
    }
    if (have < count) missing += word.substr(0, 40) + " (" + std::to_string(have) + " of " + std::to_string(count) + ") ";
  }
  return missing;
}
