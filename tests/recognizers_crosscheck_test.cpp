// SPDX-License-Identifier: MIT
// Every recognizer against a slow reference built straight from its pattern.
//
// The reference is a small engine for the pattern notation the recognizers
// are written against (sets, `U[^...]`, `%name%` for a named sub-pattern,
// repetitions, groups, alternatives; blanks separate parts). It computes the
// set of every position at which a match can end (starting at byte 0), so
// "longest match" is simply the highest such position. Inputs end at their
// first NUL, and `U[^...]` is one byte other than NUL and those listed: a
// byte from 0x80 is a character whether or not it belongs to well-formed
// UTF-8, so ill-formed input never changes how the text around it is
// read. Random inputs over an alphabet of each
// pattern's significant pieces, blanks, line ends, NUL and valid and
// ill-formed UTF-8 are fed to both; the seed is fixed so that a failure
// reproduces.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "recognizers/recognizers.h"

using namespace orvel;

namespace {

// ---- reference engine -------------------------------------------------------

typedef unsigned __int128 positions;  // bit p: a match can end at byte p
// Must stay below 128: an input of n bytes has end positions 0 to n, and each needs its own bit in
// `positions`. At 120 the highest bit used is 120.
const int longest_input = 120;

positions bit(int p) { return (positions)1 << p; }

// One node of the parsed tree. Kids are indices into the owning pattern's node list, not pointers,
// because that list reallocates as it grows. A SET uses `set` and has no kids; a REP has exactly
// one kid.
struct pattern_node {
  enum kind_t { SET, SEQ, ALT, REP } kind;
  std::bitset<256> set;
  std::vector<int> kids;
  int min = 0, max = -1;  // REP; max -1 is unbounded
};

// Sub-patterns are substituted while a pattern is being parsed, so an entry has to be here before
// a pattern that mentions it is constructed. Entries may name each other in any order, but not in
// a cycle, since expansion would then never end.
std::map<std::string, std::string> &named_patterns() {
  static std::map<std::string, std::string> names;
  return names;
}

class pattern {
 public:
  // Parsing stops early at a `)` that has no opening partner; the check on the leftover text turns
  // such a mistake into a test failure instead of a silently shorter pattern.
  explicit pattern(const std::string &text) : text_(text) {
    root_ = parse_alt();
    if (pos_ != text_.size()) ADD_FAILURE() << "trailing text in pattern " << text_;
    flatten();
  }

  // Every end position of a match that starts at one of `starts`.
  positions ends(positions starts, const unsigned char *s, int n) const {
    // A new stamp makes the masks of the previous input stale without clearing them. Stamps start
    // at 0 and the first call uses 1, so 0 never counts as current; when the counter wraps, the
    // stamps are reset so that an old one cannot equal a reused number.
    if (++stamp_ == 0) std::fill(stamps_.begin(), stamps_.end(), 0), stamp_ = 1;
    // The initialisers follow the field order of run_state. The mask and stamp pointers are
    // written during evaluation, which is why those vectors are mutable although `ends` is const.
    run_state r{flat_.data(), kid_list_.data(), members_.data(), masks_.data(), stamps_.data(), stamp_, s, n};
    return eval(r, root_, starts);
  }

 private:
  // The text being read right now; parse_named swaps it for the text of a sub-pattern and puts it
  // back afterwards.
  std::string text_;
  size_t pos_ = 0;
  std::vector<pattern_node> nodes_;
  int root_;

  int add(pattern_node node) {
    nodes_.push_back(std::move(node));
    return (int)nodes_.size() - 1;
  }
  // '\0' stands for the end of the text, and parse_seq stops on it.
  char peek() { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // Called only between the parts of a sequence. A blank inside a set is therefore a member, as in
  // `[ \t]`, and a blank before `*` detaches it, so that the `*` is read as a literal byte.
  void skip_blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') pos_++;
  }

  // Alternatives bind loosest. A lone alternative is returned as its sequence node, without an ALT
  // around it.
  int parse_alt() {
    pattern_node alt{pattern_node::ALT, {}, {}};
    alt.kids.push_back(parse_seq());
    while (peek() == '|') {
      pos_++;
      alt.kids.push_back(parse_seq());
    }
    return alt.kids.size() == 1 ? alt.kids[0] : add(alt);
  }

  // Leaves the `|` or `)` that ended it for the caller to consume. An empty sequence is valid:
  // evaluating it returns its starts unchanged, so it matches the empty text.
  int parse_seq() {
    pattern_node seq{pattern_node::SEQ, {}, {}};
    for (;;) {
      skip_blanks();
      char c = peek();
      if (c == '\0' || c == '|' || c == ')') break;
      seq.kids.push_back(parse_repeat());
    }
    return add(seq);
  }

  // Suffixes stack: each further one wraps the node built so far, so `a{2}?` is an optional pair
  // and not a lazy repetition.
  int parse_repeat() {
    int atom = parse_atom();
    for (;;) {
      char c = peek();
      int min, max;
      if (c == '*') min = 0, max = -1;
      else if (c == '+') min = 1, max = -1;
      else if (c == '?') min = 0, max = 1;
      else if (c == '{') {
        size_t close = text_.find('}', pos_);
        // The three forms: `{0,61}` gives min 0 and max 61; `{3,}` has nothing after the comma and
        // gives min 3 and max -1; `{3}` has no comma, so max equals min.
        std::string body = text_.substr(pos_ + 1, close - pos_ - 1);
        size_t comma = body.find(',');
        min = std::stoi(body.substr(0, comma));
        max = comma == std::string::npos ? min : (comma + 1 == body.size() ? -1 : std::stoi(body.substr(comma + 1)));
        // Stops on the closing brace itself, because the shared step below moves past one
        // character, as it does for `*`, `+` and `?`.
        pos_ = close;
      } else {
        return atom;
      }
      pos_++;
      pattern_node rep{pattern_node::REP, {}, {atom}};
      rep.min = min;
      rep.max = max;
      atom = add(rep);
    }
  }

  // One byte written in the notation: \xNN, \t and friends, \c, or itself.
  int parse_byte() {
    char c = text_[pos_++];
    // The cast keeps bytes from 0x80 up non-negative where char is signed; the result is used as
    // an index into a 256-bit set.
    if (c != '\\') return (unsigned char)c;
    char e = text_[pos_++];
    switch (e) {
      case 'x': {
        // Takes exactly two hex digits, so `\x60{3,}` is byte 96 followed by a repetition.
        int v = std::stoi(text_.substr(pos_, 2), nullptr, 16);
        pos_ += 2;
        return v;
      }
      case 't': return '\t';
      case 'n': return '\n';
      case 'v': return '\v';
      case 'f': return '\f';
      case 'r': return '\r';
      default: return (unsigned char)e;
    }
  }

  // A `^` has no special meaning here; negation is done by the `U[^` branch of parse_atom. An
  // escaped `\]` does not end the set, because parse_byte consumes the backslash and the bracket
  // together.
  std::bitset<256> parse_set() {  // after "[" or "[^"
    std::bitset<256> set;
    while (peek() != ']') {
      int lo = parse_byte();
      int hi = lo;
      // A `-` right before the closing bracket is a member and not a range, so `[a-z-]` holds the
      // letters and the dash.
      if (peek() == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] != ']') {
        pos_++;
        hi = parse_byte();
      }
      for (int b = lo; b <= hi; ++b) set.set(b);
    }
    pos_++;
    return set;
  }

  // Parses the sub-pattern into the same node list, giving each use its own nodes. The result is a
  // single node, so a sub-pattern with alternatives, such as `%attr_value%`, behaves as if it were
  // in parentheses.
  int parse_named(const std::string &name) {
    auto it = named_patterns().find(name);
    if (it == named_patterns().end()) {
      ADD_FAILURE() << "unknown sub-pattern " << name;
      // An empty sequence lets parsing carry on after the failure has been recorded.
      return add({pattern_node::SEQ, {}, {}});
    }
    // Saved in locals, so that sub-patterns which name further sub-patterns nest correctly.
    std::string saved_text = text_;
    size_t saved_pos = pos_;
    text_ = it->second;
    pos_ = 0;
    int node = parse_alt();
    text_ = saved_text;
    pos_ = saved_pos;
    return node;
  }

  int parse_atom() {
    char c = peek();
    if (c == '(') {
      pos_++;
      int inner = parse_alt();
      pos_++;  // ")"
      return inner;
    }
    if (c == '[') {
      pos_++;
      return add({pattern_node::SET, parse_set(), {}});
    }
    // A `U` not followed by `[^` falls through to the literal case at the end.
    if (c == 'U' && text_.compare(pos_, 3, "U[^") == 0) {
      // One character: any byte but NUL and those listed.
      pos_ += 3;
      std::bitset<256> listed = parse_set();
      std::bitset<256> other;
      // Starts at 1, so NUL stays out whatever is listed. Bytes from 0x80 count singly: a two-byte
      // character takes two matches of this set.
      for (int b = 1; b < 0x100; ++b) other.set(b, !listed[b]);
      return add({pattern_node::SET, other, {}});
    }
    if (c == '%') {
      size_t close = text_.find('%', pos_ + 1);
      std::string name = text_.substr(pos_ + 1, close - pos_ - 1);
      // Must come before parse_named, which saves this position and resumes from it.
      pos_ = close + 1;
      return parse_named(name);
    }
    // Whatever is left stands for itself. There is no wildcard: a `.` matches a dot.
    std::bitset<256> one;
    one.set(parse_byte());
    return add({pattern_node::SET, one, {}});
  }

  // The tree flattened into plain arrays, so that evaluation stays quick in
  // unoptimised and sanitizer builds too.
  struct flat_node {
    // The kids of a node are the kid_count entries of the kid list that begin at first_kid.
    int kind, first_kid, kid_count, min, max;
  };
  struct run_state {
    const flat_node *nodes;
    const int *kids;
    const unsigned char *members;  // 256 per node
    positions *masks;              // per SET node: positions holding a member
    uint32_t *stamps;              // masks[id] is current when stamps[id] == stamp
    uint32_t stamp;
    const unsigned char *s;
    int n;
  };
  std::vector<flat_node> flat_;
  std::vector<int> kid_list_;
  std::vector<unsigned char> members_;
  mutable std::vector<positions> masks_;
  mutable std::vector<uint32_t> stamps_;
  mutable uint32_t stamp_ = 0;

  // Node ids carry over unchanged, so the flat nodes, masks and stamps are indexed by the same id,
  // and the members of node id begin at 256 * id.
  void flatten() {
    for (const pattern_node &node : nodes_) {
      // Reads the size of the kid list as first_kid, so this has to run before the node's kids are
      // appended.
      flat_.push_back({node.kind, (int)kid_list_.size(), (int)node.kids.size(), node.min, node.max});
      kid_list_.insert(kid_list_.end(), node.kids.begin(), node.kids.end());
      for (int b = 0; b < 256; ++b) members_.push_back(node.set[b]);
    }
    // One spare entry keeps the list non-empty, so first_kid of a childless node still points
    // inside it.
    kid_list_.push_back(0);
    masks_.assign(flat_.size(), 0);
    stamps_.assign(flat_.size(), 0);
  }

  // Takes a whole set of start positions and returns all the end positions reachable from them, so
  // there is no backtracking and no preference between alternatives.
  static positions eval(run_state &r, int id, positions starts) {
    if (!starts) return 0;
    const flat_node node = r.nodes[id];
    const int *kids = r.kids + node.first_kid;
    switch (node.kind) {
      case pattern_node::SET: {
        // The mask depends on the input only, not on the starts, so it is computed once per input
        // however often a repetition comes back to this node.
        if (r.stamps[id] != r.stamp) {
          const unsigned char *member = r.members + 256 * id;
          positions found = 0;
          for (int p = 0; p < r.n; ++p)
            if (member[r.s[p]]) found |= bit(p);
          r.masks[id] = found;
          r.stamps[id] = r.stamp;
        }
        // A member at p moves a match from p to p + 1. On "aab" the set `[a]` has mask 011; starts
        // 0 and 2 (101) leave 001, which shifts to 010: one match, ending at 1.
        return (starts & r.masks[id]) << 1;
      }
      case pattern_node::SEQ:
        // The ends of one part are the starts of the next; once they run out, the remaining calls
        // return 0 at once.
        for (int i = 0; i < node.kid_count; ++i) starts = eval(r, kids[i], starts);
        return starts;
      case pattern_node::ALT: {
        positions out = 0;
        for (int i = 0; i < node.kid_count; ++i) out |= eval(r, kids[i], starts);
        return out;
      }
      case pattern_node::REP: {
        positions current = starts;
        // The compulsory rounds. Their intermediate ends are dropped, since fewer than min
        // repetitions is no match.
        for (int k = 0; k < node.min; ++k) current = eval(r, kids[0], current);
        positions reached = current;
        positions frontier = current;
        for (int k = node.min; node.max < 0 || k < node.max; ++k) {
          // Matching is distributive over start positions, so only the
          // positions not reached before need another round.
          positions next = eval(r, kids[0], frontier);
          // An unbounded repetition stops when a round adds no new position, which must happen
          // because positions are finite, even if the kid matches the empty text. A bounded one is
          // limited by k: `a{1,2}` on "aaa" has 1 after the compulsory round, adds 2, and stops
          // with ends 1 and 2.
          frontier = node.max < 0 ? next & ~reached : next;
          reached |= next;
          if (!frontier) break;
        }
        return reached;
      }
    }
    return 0;
  }
};

// A literal whose ASCII letters match in either case.
std::string caseless(const std::string &literal) {
  // "h1" becomes `[Hh]1`. Letters take the first branch and never get a backslash, so none of them
  // can turn into an escape such as `\t` or `\x`.
  std::string out;
  for (char c : literal) {
    if (isalpha((unsigned char)c)) out += std::string("[") + (char)toupper(c) + (char)tolower(c) + "]";
    else if (isalnum((unsigned char)c) || c == '<' || c == '>' || c == '/' || c == ':' || c == '!' || c == '=') out += c;
    else out += std::string("\\") + c;
  }
  return out;
}

std::string caseless_list(const std::vector<std::string> &names) {
  // The parentheses keep the alternatives together when the list is placed inside a longer
  // pattern.
  std::string out = "(";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += '|';
    out += caseless(names[i]);
  }
  return out + ")";
}

// Must share no name with block_names: "<pre>" would then fit two classes of HTML block start,
// which classify reports as a failure.
const std::vector<std::string> raw_text_names = {"pre", "script", "style", "textarea"};
// Order does not matter to the reference, even where one name begins another: for "colgroup" both
// the end of "col" and that of the full name are kept, and what follows decides.
const std::vector<std::string> block_names = {
    "address", "article", "aside", "base", "basefont", "blockquote", "body", "caption", "center", "col", "colgroup",
    "dd", "details", "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
    "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hr", "html", "iframe", "legend",
    "li", "link", "main", "menu", "menuitem", "nav", "noframes", "ol", "optgroup", "option", "p", "param",
    "section", "source", "summary", "table", "tbody", "td", "tfoot", "th", "thead", "title", "tr", "track", "ul"};

// The tests call this first because their patterns are parsed as arguments, before the body of
// cross_check runs. Repeated calls do nothing.
void define_named_patterns() {
  auto &n = named_patterns();
  if (!n.empty()) return;
  n["space_byte"] = "[ \\t\\n\\v\\f\\r]";
  n["element_name"] = "[A-Za-z][A-Za-z0-9-]*";
  n["attr_key"] = "[A-Za-z_:][A-Za-z0-9_.:-]*";
  n["attr_bare"] = "U[^ \\t\\n\\v\\f\\r\"'=<>\\x60]+";
  n["attr_single"] = "'U[^']*'";
  n["attr_double"] = "\"U[^\"]*\"";
  n["attr_value"] = "%attr_bare% | %attr_single% | %attr_double%";
  n["attr"] = "%space_byte%+ %attr_key% (%space_byte%* = %space_byte%* %attr_value%)?";
  // Neither tag pattern includes the opening `<`; a pattern that needs it adds it in front.
  n["start_tag"] = "%element_name% %attr%* %space_byte%* /? >";
  n["end_tag"] = "/ %element_name% %space_byte%* >";
  n["mime_token"] = "[!#$%&'*+.^_\\x60{|}~0-9A-Za-z-]+";
  // One letter and 1 to 31 more characters, so 2 to 32 in all.
  n["uri_scheme_name"] = "[A-Za-z][A-Za-z0-9+.-]{1,31}";
  // 1 to 63 characters: a first one, up to 61 in the middle, and a last one that cannot be a dash.
  n["host_label"] = "[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?";
  n["raw_text_name"] = caseless_list(raw_text_names);
  n["block_name"] = caseless_list(block_names);
}

// Input cut at its first NUL, as every recognizer sees it.
struct subject {
  // Points into the caller's string, which must outlive it.
  const unsigned char *s;
  int n;
};

subject view(const std::string &input) {
  return {reinterpret_cast<const unsigned char *>(input.c_str()), (int)strlen(input.c_str())};
}

int highest(positions set) {
  // The builtin is undefined for 0, so each half is tested before use. With bits 0 and 70 set, the
  // high half is 1 << 6, which has 57 leading zeros, and 127 - 57 = 70.
  uint64_t high = (uint64_t)(set >> 64), low = (uint64_t)set;
  if (high) return 127 - __builtin_clzll(high);
  return low ? 63 - __builtin_clzll(low) : -1;
}

// Length of the longest match, 0 when there is none.
std::function<int32_t(const std::string &)> longest(const std::string &text) {
  // Parsed once and held by shared pointer, so copies of the returned function use the same
  // pattern.
  auto p = std::make_shared<pattern>(text);
  return [p](const std::string &input) {
    subject x = view(input);
    // An empty match and no match both come out as 0.
    return std::max(0, highest(p->ends(bit(0), x.s, x.n)));
  };
}

// True also for an empty match, which `longest` cannot tell from none. The match need not reach
// the end of the input.
bool matches(const pattern &p, const std::string &input) {
  subject x = view(input);
  return p.ends(bit(0), x.s, x.n) != 0;
}

// The number of the first of the patterns that matches, 0 for none; more than
// one matching is itself a failure.
std::function<int32_t(const std::string &)> classify(const std::vector<std::string> &texts) {
  auto ps = std::make_shared<std::vector<pattern>>();
  for (const std::string &t : texts) ps->emplace_back(t);
  return [ps](const std::string &input) {
    int32_t found = 0;
    for (size_t i = 0; i < ps->size(); ++i) {
      if (!matches((*ps)[i], input)) continue;
      EXPECT_EQ(found, 0) << "two classes match";
      found = (int32_t)i + 1;
    }
    return found;
  };
}

// For `(group) rest`: the length of the longest group after which the rest
// matches, 0 when there is none.
std::function<int32_t(const std::string &)> group_length(const std::string &group, const std::string &rest) {
  auto g = std::make_shared<pattern>(group);
  auto r = std::make_shared<pattern>(rest);
  return [g, r](const std::string &input) {
    subject x = view(input);
    // Each end of the group is tried separately as a start for the rest, because the length of the
    // whole match would not show where the group ended. For "~~~~\n" as an opening fence the group
    // can end at 3 or 4 and the rest matches from both, so the answer is 4.
    positions group_ends = g->ends(bit(0), x.s, x.n);
    int best = 0;
    for (int p = 0; p <= x.n; ++p)
      if ((group_ends >> p) & 1 && r->ends(bit(p), x.s, x.n)) best = p;
    return best;
  };
}

// ---- random inputs ----------------------------------------------------------

const std::vector<std::string> noise = {
    " ", "\t", "\n", "\r", "\v", "\f", std::string(1, '\0'), "x", "Q", "7", "\x01", "\x7F",
    "\xC3\xA9",          // é
    "\xE2\x80\x9C",      // “
    "\xF0\x9F\x98\x80",  // a four-byte character
    "\xC3",              // cut short
    "\x80",              // stray continuation
    "\xFF",              // never valid
    "\xC0\xAF",          // overlong
    "\xE0\x80\xAF",      // overlong
    "\xED\xA0\x80",      // surrogate
    "\xF4\x90\x80\x80",  // above U+10FFFF
    "\xE2\x80",          // cut short
};

struct generator {
  std::mt19937 rng;
  std::vector<std::string> tokens;
  std::vector<std::string> heads;  // often put first
  std::vector<std::string> tails;  // often put last
  int max_tokens;

  // The order and number of draws fix the inputs that a seed produces; changing them changes what
  // every cross-check is fed.
  void next(std::string &out) {
    out.clear();
    // Three inputs in four begin with a head, so that patterns with a demanding start match often
    // enough.
    if (!heads.empty() && rng() % 4 != 0) out += heads[rng() % heads.size()];
    int count = (int)(rng() % (max_tokens + 1));
    for (int i = 0; i < count; ++i) {
      out += rng() % 5 == 0 ? noise[rng() % noise.size()] : tokens[rng() % tokens.size()];
    }
    if (!tails.empty() && rng() % 2 != 0) out += tails[rng() % tails.size()];
    // Needed to keep positions within their bits: eight tokens of 31 bytes would already make 248.
    // The cut may drop the tail or split a character.
    if (out.size() > (size_t)longest_input) out.resize(longest_input);
  }
};

std::string shown(const std::string &input) {
  std::string out;
  char hex[8];
  for (unsigned char c : input) {
    // The backslash is escaped too, so an escape in the message cannot be confused with input
    // text.
    if (c >= 0x20 && c < 0x7F && c != '\\') out += (char)c;
    else snprintf(hex, sizeof hex, "\\x%02X", c), out += hex;
  }
  return out;
}

const int rounds = 100000;

// Bodies that end at the first terminator: after the head pattern, the
// characters (`U*`) up to the first occurrence of the terminator,
// or all of them when it never occurs. 0 when the head does not match.
std::function<int32_t(const std::string &)> body_before_first(const std::string &head, const std::string &terminator) {
  auto head_length = longest(head);
  // The two alternatives together cover every byte but NUL, so this measures the text up to the
  // first NUL.
  auto chars = longest("(U[^a]|a)*");
  return [=](const std::string &input) -> int32_t {
    // An empty head is handled apart, because its match length of 0 would look like a failed
    // match.
    int32_t h = head.empty() ? 0 : head_length(input);
    if (!head.empty() && h == 0) return 0;
    std::string rest = input.substr(h);
    size_t w = (size_t)chars(rest);
    // May find a terminator beyond the NUL, or none at all; either way the value is at least w, so
    // w is used. With terminator `?>`, "a ?>x" gives 2 and "a" gives 1: the terminator itself is
    // not counted.
    size_t first = rest.find(terminator);
    return h + (int32_t)(first < w ? first : w);
  };
}

void cross_check(const char *name, orvel_recognizer fast, const std::function<int32_t(const std::string &)> &slow,
                 std::vector<std::string> tokens, std::vector<std::string> heads = {}, int max_tokens = 10,
                 std::vector<std::string> tails = {}) {
  define_named_patterns();
  // Each call seeds its own generator, so the inputs for one recognizer do not depend on which
  // other checks ran.
  generator gen{std::mt19937(20240601u), std::move(tokens), std::move(heads), std::move(tails), max_tokens};
  int failures = 0, matched = 0;
  std::string input;
  // Ten mismatches end the loop early. The count of matches may then be below its limit as well,
  // so that second failure can be a mere consequence of the first.
  for (int i = 0; i < rounds && failures < 10; ++i) {
    gen.next(input);
    int32_t want = slow(input);
    // An exactly sized copy up to the first NUL, so that a read past the NUL
    // shows up under AddressSanitizer.
    size_t n = strlen(input.c_str());
    std::unique_ptr<unsigned char[]> exact(new unsigned char[n + 1]);
    memcpy(exact.get(), input.c_str(), n + 1);
    int32_t got = fast(exact.get());
    if (got != want) {
      ADD_FAILURE() << name << " on \"" << shown(input) << "\": " << got << ", reference " << want;
      failures++;
    }
    // Counts by the reference's answer, so a recognizer that returns 0 throughout still shows up
    // as mismatches.
    matched += want != 0;
  }
  // The inputs must exercise the matching side too.
  EXPECT_GT(matched, rounds / 50) << name << " matched too rarely to be checked";
  // Prints the match rate, which helps when choosing tokens, heads and tails for a new check.
  if (getenv("SHOW_MATCHED")) printf("%s: %d of %d matched\n", name, matched, rounds);
}

// Expands to two arguments, the printed name and the function, matching the first two parameters
// of cross_check.
#define CROSS(f) #f, f

const std::vector<std::string> tag_tokens = {"<", ">", "/", "/>", "=", "\"", "'", "`", "a", "B", "1", "-", "_",
                                             ":", ".", " ", "\n", "div", "x=\"", "' ", " y"};

// ---- the recognizers --------------------------------------------------------

TEST(RecognizersCrossCheck, LineStarts) {
  define_named_patterns();
  // The blanks count towards the length, but just one line-end byte does: "## x" gives 3, and
  // "#\r\n" gives 2.
  cross_check(CROSS(match_atx_marker), longest("#{1,6}([ \\t]+|\\r|\\n)"), {"#", "##", " ", "\t", "\n", "\r", "x"},
              {"#", "###", "######"}, 6);
  cross_check(CROSS(classify_setext_underline), classify({"=+[ \\t]*[\\r\\n]", "-+[ \\t]*[\\r\\n]"}),
              {"=", "-", "==", "--", " ", "\t", "\n", "\r"}, {"=", "-", "==="}, 6);
  // Text after backticks may not contain another backtick, while text after tildes may: "```a\n"
  // gives 3 and "```a`\n" gives 0. The first byte rules out one of the two patterns, so the
  // maximum picks the one that applies.
  cross_check(CROSS(match_fence_open),
              [ok_tilde = group_length("~{3,}", "U[^\\r\\n]*[\\r\\n]"),
               ok_tick = group_length("\\x60{3,}", "U[^\\r\\n\\x60]*[\\r\\n]")](const std::string &s) {
                return std::max(ok_tilde(s), ok_tick(s));
              },
              {"`", "~", "```", "~~~", " ", "a", "\n", "\r", "\t"}, {"```", "~~~", "``", "~~~~"}, 6);
  // Only blanks may stand between the fence and the line end, so "~~~ a\n" gives 0.
  cross_check(CROSS(match_fence_close), group_length("~{3,}|\\x60{3,}", "[ \\t]*[\\r\\n]"),
              {"`", "~", "```", "~~~", " ", "\t", "\n", "\r", "a"}, {"```", "~~~"}, 5);
}

TEST(RecognizersCrossCheck, HtmlBlockStarts) {
  define_named_patterns();
  std::vector<std::string> tokens = {"<", "/", ">", "/>", "!", "-", "--", "?", "[", "[CDATA[", "cdata[", "A", "a",
                                     "div", "DIV", "Pre", "script", "h1", "h7", "blockquote", "textarea", "x", " "};
  // Adds every block name in lower case, so that each can turn up in the inputs; "h7" above is a
  // near miss.
  for (const std::string &name : block_names) tokens.push_back(name);
  cross_check(CROSS(classify_html_block_start),
              classify({"< %raw_text_name% (%space_byte% | >)", "<!--", "<\\?", "<![A-Za-z]", "<!\\[" + caseless("CDATA") + "\\[",
                        "< /? %block_name% (%space_byte% | > | />)"}),
              tokens, {"<", "</", "<!"}, 3, {">", " ", "/>", "\n", "\v"});
  // A match is reported as 7, the number after the six classes checked above.
  cross_check(CROSS(match_html_block_tag_line),
              [p = std::make_shared<pattern>("< (%start_tag% | %end_tag%) [ \\t\\n\\f]* [\\r\\n]")](
                  const std::string &s) { return matches(*p, s) ? 7 : 0; },
              tag_tokens, {"<a", "</a", "<div ", "<a b='"}, 8, {">\n", "> \f\n\n", ">\r", "'>\n", "\">\n"});
}

TEST(RecognizersCrossCheck, HtmlBlockEnds) {
  define_named_patterns();
  const std::vector<std::string> tokens = {"</", "<", "/", ">", "-->", "--", "-", "?>", "?", "]]>", "]", "script",
                                           "STYLE", "pre", "textArea", "x", " ", "\n", "\r", "</script>", "</PRE>",
                                           "</sTyle", "</textarea>", "</pre"};
  const char *names[] = {"find_html_block_end_1", "find_html_block_end_2", "find_html_block_end_3",
                         "find_html_block_end_4", "find_html_block_end_5"};
  // With the longest match, the result is the end of the last marker on the line: "x-->y-->z"
  // gives 8 for the second kind.
  const std::string markers[] = {"</ %raw_text_name% >", "-->", "\\?>", ">", "\\]\\]>"};
  for (int kind = 0; kind < 5; ++kind)
    cross_check(names[kind], html_block_end_table[kind], longest("U[^\\n]* " + markers[kind]), tokens, {}, 10);
}

TEST(RecognizersCrossCheck, RawInlineHtml) {
  define_named_patterns();
  cross_check(CROSS(match_element_tag), longest("%start_tag% | %end_tag%"), tag_tokens, {"a", "/a", "div"}, 10);
  // The input starts at the second dash of `<!--`. The body may not begin with `>` or `->`,
  // contain `--` or end in a dash: "-a-->" gives 5, "-a--->" gives 0.
  cross_check(CROSS(match_comment_rest), longest("-((U[^>-]|-U[^>-])(U[^-]|-U[^-])*)?-->"),
              {"-", "--", ">", "->", "-->", "a", " "}, {"-", "--"}, 8);
  cross_check(CROSS(match_instruction_rest), body_before_first("", "?>"), {"?", ">", "?>", "??", "a", " "}, {}, 8);
  // Stops before the `>` and does not require one: "DOCTYPE x>" and "DOCTYPE x" both give 9.
  cross_check(CROSS(match_declaration_rest), longest("[A-Za-z] U[^>]*"), {"A", "DOCTYPE", "a", ">", " ", "\t", "x"},
              {"DOCTYPE", "A", "Ab", "doctype"}, 8);
  // The head counts towards the result, the terminator does not: "CDATA[a]]>" gives 6 + 1 = 7.
  cross_check(CROSS(match_cdata_rest), body_before_first(caseless("CDATA") + "\\[", "]]>"),
              {"]", "]]", ">", "]]>", "a", "[", " "}, {"CDATA[", "cdata[", "CData"}, 8);
}

TEST(RecognizersCrossCheck, AutolinksAndSchemes) {
  define_named_patterns();
  // Reaches the scheme limit in one token: "a" plus these 31 letters is a name of 32 and fits,
  // "ab" plus them is one too long.
  const std::string s31(31, 's');
  const std::vector<std::string> scheme_tokens = {"a", "Z", "1", "+", ".", "-", ":", "<", ">", "/", "_", "%", s31};
  cross_check(CROSS(match_uri_scheme), longest("%uri_scheme_name% :"), scheme_tokens, {"a", "ab", "1"}, 6, {":"});
  cross_check(CROSS(match_uri_autolink), longest("%uri_scheme_name% : U[^\\x01-\\x20<>]* >"), scheme_tokens,
              {"ab:", "http:", "a"}, 8);
  // Two of these plus three single characters make a host label of 63, the longest allowed, so
  // random inputs can land on both sides of the limit.
  const std::string label(30, 'c');
  cross_check(CROSS(match_email_autolink),
              longest("[A-Za-z0-9.!#$%&'*+/=?^_\\x60{|}~-]+ @ %host_label% (\\. %host_label%)* >"),
              {"a", ".", "@", "-", ">", "b", "!", "%", "_", label, "\xC3\xA9"}, {"a@", "x.y@b"}, 8, {">"});
}

TEST(RecognizersCrossCheck, LinkTailsAndUrls) {
  define_named_patterns();
  cross_check(CROSS(match_whitespace_run), longest("%space_byte%*"), {" ", "\t", "\n", "\v", "\f", "\r", "x"}, {},
              6);
  // A backslash is also an ordinary character here, so a quote after it may be escaped or closing,
  // and the longest match decides: `"a\"b"` gives 6, while `"a\"` alone gives 4.
  cross_check(CROSS(match_link_title),
              longest("\"(\\\\\"|U[^\"])*\" | '(\\\\'|U[^'])*' | \\((\\\\[()]|U[^()])*\\)"),
              {"\"", "'", "(", ")", "\\", "a", "\n", " "}, {"\"", "'", "("}, 8);
  // The result is the length of the scheme with its colon. Data URLs in one of the four image
  // types give 0, provided that the parameters are well formed and the comma is there:
  // "data:image/png;base64," gives 0, "data:image/png;" gives 5.
  cross_check(CROSS(match_unsafe_url),
              [js = std::make_shared<pattern>(caseless("javascript:")), vb = std::make_shared<pattern>(caseless("vbscript:")),
               file = std::make_shared<pattern>(caseless("file:")), data = std::make_shared<pattern>(caseless("data:")),
               image = std::make_shared<pattern>(
                   caseless("data:") + "(" + caseless_list({"image/png", "image/gif", "image/jpeg", "image/webp"}) +
                   ") (; %mime_token% = %mime_token%)* (;" + caseless("base64") + ")? ,")](
                  const std::string &s) -> int32_t {
                if (matches(*js, s)) return 11;
                if (matches(*vb, s)) return 9;
                if (matches(*file, s)) return 5;
                if (matches(*data, s)) return matches(*image, s) ? 0 : 5;
                return 0;
              },
              {"javascript:", "JavaScript", ":", "vbscript:", "file:", "data:", "DATA:", "image/", "png", "PNG", "gif",
               "jpeg", "webp", "svg", "x", " ", ";", ",", "=", "base64", "BASE64", "/", "+", "text/html", "a"},
              {"javascript:", "data:", "Data:image/", "file", "vbscript:", "data:image/png", "data:image/webp;"}, 6);
}

}  // namespace
