// SPDX-License-Identifier: MIT
// Loads the CommonMark examples (markdown -> expected HTML) from the JSON file
// in the test data directory. Header-only, with a small JSON reader of its own
// so the tests need no JSON library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Turns JSON text into a vector of examples and keeps the result for one data file for the whole
// process. load_commonmark_examples reads the file into a string and hands it to
// parse_commonmark_examples, which walks the array and its objects with a json_reader. The
// reader's methods share a position and an ok flag: a failure clears the flag, nothing sets it
// again, and the loops test it to stop. A caller can therefore make several reads in a row and
// check ok() afterwards.
struct commonmark_example {
  int number = 0;
  std::string section;
  std::string markdown;
  std::string html;
};

namespace examples_detail {

// Holds a reference to the text, not a copy, so the string must outlive the reader.
class json_reader {
 public:
  explicit json_reader(const std::string &text) : s_(text) {}

  bool ok() const { return ok_; }

  void skip_space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
      ++pos_;
  }

  // A mismatch is no error here, which lets callers try alternatives such as a comma or a closing
  // bracket; expect is the variant that fails. Leading white space stays consumed either way.
  bool take(char c) {
    skip_space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool peek(char c) {
    skip_space();
    return pos_ < s_.size() && s_[pos_] == c;
  }

  void expect(char c) {
    if (!take(c)) ok_ = false;
  }

  // Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
  static void put_utf8(std::string &out, uint32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }

  uint32_t hex4() {
    if (pos_ + 4 > s_.size()) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f') v |= uint32_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= uint32_t(c - 'A' + 10);
      else ok_ = false;
    }
    return v;
  }

  std::string string() {
    std::string out;
    if (!take('"')) {
      ok_ = false;
      return out;
    }
    // Bytes other than a backslash are copied as they are, so UTF-8 in the file passes through
    // unchanged. The loop also stops at the end of the text, where the take after it finds no
    // quote and the read fails.
    while (ok_ && pos_ < s_.size() && s_[pos_] != '"') {
      char c = s_[pos_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) break;
      char e = s_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          uint32_t cp = hex4();
          // A code point above 0xFFFF is written as two escapes, a high and a low surrogate, each
          // carrying ten bits: D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            uint32_t low = hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          put_utf8(out, cp);
          break;
        }
        default: out += e; break;  // \" \\ \/
      }
    }
    if (!take('"')) ok_ = false;
    return out;
  }

  long number() {
    skip_space();
    size_t start = pos_;
    while (pos_ < s_.size() && (s_[pos_] == '-' || (s_[pos_] >= '0' && s_[pos_] <= '9'))) ++pos_;
    if (start == pos_) {
      ok_ = false;
      return 0;
    }
    return std::stol(s_.substr(start, pos_ - start));
  }

  // Skips any value; the examples only hold strings and numbers, but be lenient.
  void skip_value() {
    skip_space();
    // peek leaves the quote in place because string() takes it itself.
    if (peek('"')) {
      string();
    } else if (take('{')) {
      if (take('}')) return;
      do {
        string();
        expect(':');
        skip_value();
      } while (ok_ && take(','));
      expect('}');
    } else if (take('[')) {
      if (take(']')) return;
      do skip_value();
      while (ok_ && take(','));
      expect(']');
    } else {
      while (pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != '}' && s_[pos_] != ']') ++pos_;
    }
  }

 private:
  const std::string &s_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace examples_detail

// Parses the examples array; on a malformed file returns what was read so far
// and sets *error (when given).
inline std::vector<commonmark_example> parse_commonmark_examples(const std::string &json, bool *error = nullptr) {
  std::vector<commonmark_example> result;
  examples_detail::json_reader r(json);
  r.expect('[');
  if (r.ok() && !r.take(']')) {
    do {
      commonmark_example ex;
      r.expect('{');
      if (!r.take('}')) {
        do {
          std::string key = r.string();
          r.expect(':');
          if (key == "example") ex.number = int(r.number());
          else if (key == "section") ex.section = r.string();
          else if (key == "markdown") ex.markdown = r.string();
          else if (key == "html") ex.html = r.string();
          else r.skip_value();
        } while (r.ok() && r.take(','));
        r.expect('}');
      }
      // Leaving before the push drops an object that failed partway and keeps the earlier
      // examples. The expect after the loop cannot undo the failure.
      if (!r.ok()) break;
      result.push_back(std::move(ex));
    } while (r.take(','));
    r.expect(']');
  }
  if (error) *error = !r.ok();
  return result;
}

// All examples of the CommonMark 0.30 test data, in file order. Read once.
inline const std::vector<commonmark_example> &load_commonmark_examples() {
  static const std::vector<commonmark_example> examples = [] {
    std::ifstream in(ORVEL_TEST_DATA_DIR "/examples-0.30.json", std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    bool error = false;
    std::vector<commonmark_example> parsed = parse_commonmark_examples(buf.str(), &error);
    // A file that cannot be opened leaves buf empty, and the parser then fails on the missing '['.
    // The trouble is only printed, so callers get an empty or shortened vector.
    if (error || parsed.empty())
      std::fprintf(stderr, "examples.h: cannot read %s\n", ORVEL_TEST_DATA_DIR "/examples-0.30.json");
    return parsed;
  }();
  return examples;
}
