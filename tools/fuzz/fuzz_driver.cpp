// SPDX-License-Identifier: MIT
// Standalone fuzzing driver for long campaigns over generated documents
// (not run in CI; the libFuzzer targets beside it are).
//
//   fuzz_driver FILE...                 check each file, report faults
//   fuzz_driver --campaign SEED COUNT   check COUNT generated documents
//   fuzz_driver --reduce IN OUT         shrink a failing input, keeping its fault
//
// A fault is: a different tree when the input is fed in two pieces or byte by
// byte, links that orvel_node_check repairs, a node under a parent the
// containment rule forbids, blocks left live or released twice. Crashes and
// memory errors are left to the sanitizers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "orvel.h"
#include "support/counting_allocator.h"
#include "support/markdown_generator.h"
#include "tree/node.h"

using namespace orvel;

namespace {

// Set per check: plain, then with every option that changes the tree.
int parser_options = ORVEL_OPT_SOURCE_POS;

std::string take(char *text) {
  std::string out(text);
  counting_allocator()->release(text);
  return out;
}

orvel_node *parse_split(const std::string &input, const size_t *cuts, int count) {
  orvel_parser *parser = orvel_parser_new_with_mem(parser_options, counting_allocator());
  size_t pos = 0;
  for (int i = 0; i < count; i++) {
    orvel_parser_feed(parser, input.data() + pos, cuts[i] - pos);
    pos = cuts[i];
  }
  orvel_parser_feed(parser, input.data() + pos, input.size() - pos);
  orvel_node *document = orvel_parser_finish(parser);
  orvel_parser_free(parser);
  return document;
}

std::string tree_of(orvel_node *document) {
  std::string xml = take(orvel_render_xml(document, ORVEL_OPT_SOURCE_POS));
  orvel_node_free(document);
  return xml;
}

bool bom_at(const std::string &s, size_t pos) { return s.compare(pos, 3, "\xEF\xBB\xBF") == 0; }

std::string containment_fault(orvel_node *root) {
  orvel_node *cur = root;
  while (cur != nullptr) {
    for (orvel_node *c = cur->first_child; c != nullptr; c = c->next) {
      if (!node_can_contain(cur, c)) return "containment";
    }
    if (cur->first_child != nullptr) {
      cur = cur->first_child;
      continue;
    }
    while (cur != root && cur->next == nullptr) cur = cur->parent;
    cur = (cur == root) ? nullptr : cur->next;
  }
  return "";
}

// A short name of the first fault found, or "".
std::string check_input_with(const std::string &input) {
  counting_allocator_reset();
  orvel_node *document = parse_split(input, nullptr, 0);
  if (orvel_node_check(document, nullptr) != 0) return "links";
  std::string fault = containment_fault(document);
  if (!fault.empty()) return fault;
  for (int width : {0, 7}) {
    take(orvel_render_html(document, ORVEL_OPT_SOURCE_POS | (width ? ORVEL_OPT_RAW_HTML : 0)));
    take(orvel_render_xml(document, ORVEL_OPT_SOURCE_POS));
    int writer_options = width ? ORVEL_OPT_HARD_BREAKS | ORVEL_OPT_SMART_PUNCT : ORVEL_OPT_NO_BREAKS;
    take(orvel_render_commonmark(document, writer_options, width));
    take(orvel_render_man(document, writer_options, width));
    take(orvel_render_latex(document, writer_options, width));
  }
  std::string whole = tree_of(document);

  // Two pieces at every cut (every 7th for long inputs), then byte by byte.
  size_t step = input.size() > 2000 ? 7 : 1;
  for (size_t cut = 1; cut < input.size(); cut += step) {
    if (bom_at(input, cut) || (cut < 3 && bom_at(input, 0))) continue;  // known: marks split or at a feed start
    if (tree_of(parse_split(input, &cut, 1)) != whole) return "split at " + std::to_string(cut);
  }
  if (input.size() < 5000u) {
    orvel_parser *parser = orvel_parser_new_with_mem(parser_options, counting_allocator());
    size_t i = 0;
    if (bom_at(input, 0)) {
      orvel_parser_feed(parser, input.data(), 3);
      i = 3;
    }
    for (; i < input.size(); i++) {
      size_t n = (i + 3 < input.size() && bom_at(input, i + 1)) ? 4 : 1;
      orvel_parser_feed(parser, input.data() + i, n);
      i += n - 1;
    }
    orvel_node *bytewise = orvel_parser_finish(parser);
    orvel_parser_free(parser);
    if (tree_of(bytewise) != whole) return "bytewise";
  }
  if (counting_allocator_stats().live != 0) return "leak";
  if (counting_allocator_stats().foreign != 0) return "foreign release";
  return "";
}

std::string check_input(const std::string &input) {
  for (int options : {ORVEL_OPT_SOURCE_POS, ORVEL_OPT_SOURCE_POS | ORVEL_OPT_CHECK_UTF8 | ORVEL_OPT_SMART_PUNCT}) {
    parser_options = options;
    std::string fault = check_input_with(input);
    if (!fault.empty()) return fault + (options == ORVEL_OPT_SOURCE_POS ? "" : " (all options)");
  }
  return "";
}

std::string read_file(const char *path) {
  std::string out;
  FILE *f = fopen(path, "rb");
  if (f == nullptr) {
    perror(path);
    exit(2);
  }
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

void write_file(const char *path, const std::string &bytes) {
  FILE *f = fopen(path, "wb");
  if (f == nullptr) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Fault class without its position, so that reduction may move the cut.
std::string fault_kind(const std::string &fault) { return fault.substr(0, fault.find(' ')); }

// Delta debugging over lines, then bytes: drop chunks while the same kind
// of fault remains.
std::string reduce(std::string input) {
  std::string kind = fault_kind(check_input(input));
  if (kind.empty()) return input;
  for (size_t chunk = input.size() / 2; chunk >= 1; chunk /= 2) {
    bool progress = true;
    while (progress) {
      progress = false;
      for (size_t start = 0; start < input.size();) {
        std::string candidate = input.substr(0, start) + input.substr(std::min(input.size(), start + chunk));
        if (fault_kind(check_input(candidate)) == kind) {
          input = candidate;
          progress = true;
        } else {
          start += chunk;
        }
      }
    }
    if (chunk == 1) break;
  }
  return input;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[1], "--campaign") == 0) {
    uint64_t first = strtoull(argv[2], nullptr, 10);
    uint64_t count = strtoull(argv[3], nullptr, 10);
    int faults = 0;
    for (uint64_t seed = first; seed < first + count; seed++) {
      markdown_generator generator(seed);
      std::string input = seed % 3 == 0 ? generator.inline_text(static_cast<int>(generator.below(200)) + 1)
                                        : generator.document(static_cast<int>(generator.below(40)) + 1);
      std::string fault = check_input(input);
      if (!fault.empty()) {
        std::string name = "fault-" + std::to_string(seed) + ".md";
        write_file(name.c_str(), input);
        printf("seed %llu: %s (%s)\n", static_cast<unsigned long long>(seed), fault.c_str(), name.c_str());
        faults++;
      }
    }
    printf("%d faults in %llu documents\n", faults, static_cast<unsigned long long>(count));
    return faults == 0 ? 0 : 1;
  }
  if (argc == 4 && strcmp(argv[1], "--reduce") == 0) {
    std::string reduced = reduce(read_file(argv[2]));
    write_file(argv[3], reduced);
    printf("%zu bytes: %s\n", reduced.size(), check_input(reduced).c_str());
    return 0;
  }
  int faults = 0;
  for (int i = 1; i < argc; i++) {
    std::string fault = check_input(read_file(argv[i]));
    printf("%s: %s\n", argv[i], fault.empty() ? "ok" : fault.c_str());
    faults += !fault.empty();
  }
  return faults == 0 ? 0 : 1;
}
