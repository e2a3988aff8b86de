// SPDX-License-Identifier: MIT
// HTML text and URL attribute escaping, checked for every byte value.
#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "core/strbuf.h"
#include "escape/escape.h"

using namespace orvel;

namespace {

std::string escape_text(const std::string &in, int strict) {
  orvel_strbuf buf;
  orvel_strbuf_setup(&default_mem_allocator, &buf, 0);
  EXPECT_EQ(escape_html_text(&buf, reinterpret_cast<const unsigned char *>(in.data()), (int32_t)in.size(), strict), 1);
  std::string out(reinterpret_cast<char *>(buf.bytes), buf.length);
  orvel_strbuf_release(&buf);
  return out;
}

std::string escape_url(const std::string &in) {
  orvel_strbuf buf;
  orvel_strbuf_setup(&default_mem_allocator, &buf, 0);
  EXPECT_EQ(escape_url_attribute(&buf, reinterpret_cast<const unsigned char *>(in.data()), (int32_t)in.size()), 1);
  std::string out(reinterpret_cast<char *>(buf.bytes), buf.length);
  orvel_strbuf_release(&buf);
  return out;
}

std::string expected_html(unsigned char c, bool strict) {
  switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\'': return strict ? "&#39;" : "'";
    case '/': return strict ? "&#47;" : "/";
    default: return std::string(1, (char)c);
  }
}

std::string expected_url(unsigned char c) {
  static const std::string safe =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%()*+,-./:;=?@_~";
  if (safe.find((char)c) != std::string::npos) return std::string(1, (char)c);
  if (c == '&') return "&amp;";
  if (c == '\'') return "&#x27;";
  char hex[4];
  snprintf(hex, sizeof hex, "%%%02X", c);
  return hex;
}

TEST(EscapeHtml, EveryByteAloneAndBetweenText) {
  for (int strict = 0; strict <= 1; strict++) {
    for (int b = 0; b < 256; b++) {
      std::string byte(1, (char)b);
      std::string e = expected_html((unsigned char)b, strict);
      EXPECT_EQ(escape_text(byte, strict), e) << "byte " << b << " strict " << strict;
      EXPECT_EQ(escape_text("ab" + byte + byte + "cd", strict), "ab" + e + e + "cd") << "byte " << b;
    }
  }
}

TEST(EscapeHtml, MixedTextAndLimits) {
  EXPECT_EQ(escape_text("&&", 0), "&amp;&amp;");
  EXPECT_EQ(escape_text(std::string("<a\0b>\xC3\xA9", 7), 0), std::string("&lt;a\0b&gt;\xC3\xA9", 13));
  EXPECT_EQ(escape_text("it's a/b", 0), "it's a/b");
  EXPECT_EQ(escape_text("it's a/b", 1), "it&#39;s a&#47;b");

  // Empty or negative lengths append nothing and keep what is there.
  orvel_strbuf buf;
  orvel_strbuf_setup(&default_mem_allocator, &buf, 0);
  orvel_strbuf_append_cstr(&buf, "x");
  escape_html_text(&buf, reinterpret_cast<const unsigned char *>("<"), 0, 0);
  escape_html_text(&buf, reinterpret_cast<const unsigned char *>("<"), -1, 1);
  escape_url_attribute(&buf, reinterpret_cast<const unsigned char *>(" "), 0);
  escape_url_attribute(&buf, reinterpret_cast<const unsigned char *>(" "), -5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.bytes), buf.length), "x");
  orvel_strbuf_release(&buf);
}

TEST(EscapeUrl, EveryByteAloneAndBetweenText) {
  int safe_count = 0;
  for (int b = 0; b < 256; b++) {
    std::string byte(1, (char)b);
    std::string e = expected_url((unsigned char)b);
    if (e == byte) safe_count++;
    EXPECT_EQ(escape_url(byte), e) << "byte " << b;
    EXPECT_EQ(escape_url("a" + byte + byte + "z"), "a" + e + e + "z") << "byte " << b;
  }
  EXPECT_EQ(safe_count, 81);
}

TEST(EscapeUrl, Examples) {
  const struct {
    const char *in;
    const char *out;
  } cases[] = {
      {"a%20b", "a%20b"},  // already encoded: not encoded twice
      {"100%", "100%"},
      {"/caf\xC3\xA9?q=\"x\"&y=[1]", "/caf%C3%A9?q=%22x%22&amp;y=%5B1%5D"},
      {"a b\nc\\d'e", "a%20b%0Ac%5Cd&#x27;e"},
      {"https://example.com/path_(x)~#frag", "https://example.com/path_(x)~#frag"},
  };
  for (const auto &c : cases) EXPECT_EQ(escape_url(c.in), c.out) << c.in;
}

}  // namespace
