// SPDX-License-Identifier: MIT
// libFuzzer target: every writer on a parsed document and on one of its
// subtrees, with fuzzed options and width. Writers must not crash, must
// return text, and must leave the tree exactly as it was; the conversion
// written a block at a time must give the whole-tree writers' bytes.
// Input: an options byte, a width byte, a subtree byte, then the Markdown.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "support/tree_snapshot.h"

namespace {

// The writers' output for root, by format.
std::vector<std::string> render_all(orvel_node *root, int options, int width) {
  return {fuzz::take(orvel_render_html(root, options)), fuzz::take(orvel_render_xml(root, options)),
          fuzz::take(orvel_render_commonmark(root, options, width)), fuzz::take(orvel_render_man(root, options, width)),
          fuzz::take(orvel_render_latex(root, options, width))};
}

int append_output(const char *bytes, size_t length, void *context) {
  static_cast<std::string *>(context)->append(bytes, length);
  return 0;
}

// The n-th node in document order, wrapping around.
orvel_node *nth_node(orvel_node *root, size_t n) {
  std::vector<orvel_node *> nodes;
  orvel_iter *iter = orvel_iter_new(root);
  while (orvel_iter_next(iter) != ORVEL_ITER_DONE) {
    if (orvel_iter_get_event_type(iter) == ORVEL_ITER_ENTER) nodes.push_back(orvel_iter_get_node(iter));
  }
  orvel_iter_free(iter);
  return nodes[n % nodes.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::input_bytes in{data, size};
  int options = fuzz::options_from(in.byte());
  int width = in.byte() % 40;
  size_t subtree = in.byte();
  const std::string text = in.rest();

  orvel_node *document = orvel_parse_document(text.data(), text.size(), options);
  const std::vector<node_snapshot> before = snapshot_tree(document);
  const std::vector<std::string> whole = render_all(document, options, width);
  render_all(nth_node(document, subtree), options, width);
  const orvel_format formats[] = {ORVEL_FORMAT_HTML, ORVEL_FORMAT_XML, ORVEL_FORMAT_COMMONMARK, ORVEL_FORMAT_MAN,
                                  ORVEL_FORMAT_LATEX};
  for (size_t i = 0; i < whole.size(); i++) {
    std::string streamed;
    orvel_convert(text.data(), text.size(), formats[i], options, width, append_output, &streamed);
    if (streamed != whole[i]) fuzz::fault("streamed output differs from the writer's", whole[i], streamed);
  }
  if (!(snapshot_tree(document) == before)) fuzz::fault("a writer changed the tree", "", "");
  orvel_node_free(document);
  return 0;
}
