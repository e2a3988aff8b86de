// SPDX-License-Identifier: MIT
// libFuzzer target: the tree API driven by input bytes. Each operation byte
// picks a call (make, set a field, link, unlink, replace, free,
// consolidate, walk, render) and the bytes after it its nodes and values.
// Afterwards no link may be broken, writers must leave the trees as they
// were, and freeing every root must give back every block.
#include <algorithm>
#include <vector>

#include "fuzz_input.h"
#include "support/counting_allocator.h"
#include "support/tree_snapshot.h"

namespace {

struct forest {
  std::vector<orvel_node *> roots;  // nodes without a parent; we free them at the end

  // The n-th node, counting every root's subtree in document order; NULL if
  // there are none.
  orvel_node *pick(size_t n) const {
    size_t count = 0;
    for (orvel_node *root : roots) count += snapshot_tree(root).size();
    if (count == 0) return nullptr;
    n %= count;
    for (orvel_node *root : roots) {
      std::vector<node_snapshot> nodes = snapshot_tree(root);
      if (n < nodes.size()) return const_cast<orvel_node *>(nodes[n].address);
      n -= nodes.size();
    }
    return nullptr;
  }

  // After an edit: touched nodes that lost their parent become roots, roots
  // that gained one stop being roots.
  void settle(std::initializer_list<orvel_node *> touched) {
    for (orvel_node *node : touched) {
      if (node != nullptr && std::find(roots.begin(), roots.end(), node) == roots.end()) roots.push_back(node);
    }
    std::erase_if(roots, [](orvel_node *root) { return orvel_node_parent(root) != nullptr; });
  }
};

std::string string_from(fuzz::input_bytes *in) {
  size_t length = in->byte() % 12;
  std::string s;
  for (size_t i = 0; i < length; i++) s.push_back(static_cast<char>(in->byte()));
  return s;
}

void set_field(orvel_node *node, fuzz::input_bytes *in) {
  uint8_t which = in->byte();
  std::string value = string_from(in);
  const char *text = (which & 0x80) ? nullptr : value.c_str();
  switch (which % 10) {
    case 0: orvel_node_set_literal(node, text); break;
    case 1: orvel_node_set_url(node, text); break;
    case 2: orvel_node_set_title(node, text); break;
    case 3: orvel_node_set_fence_info(node, text); break;
    case 4: orvel_node_set_on_enter(node, text); break;
    case 5: orvel_node_set_on_exit(node, text); break;
    case 6: orvel_node_set_heading_level(node, static_cast<int8_t>(in->byte())); break;
    case 7: orvel_node_set_list_type(node, static_cast<orvel_list_type>(in->byte() % 4)); break;
    case 8: orvel_node_set_list_delim(node, static_cast<orvel_delim_type>(in->byte() % 4)); break;
    default: orvel_node_set_list_start(node, static_cast<int8_t>(in->byte())); break;
  }
}

void render_untouched(orvel_node *node, fuzz::input_bytes *in) {
  int options = fuzz::options_from(in->byte());
  int width = in->byte() % 20;
  // Rendering any node must leave its whole tree alone.
  orvel_node *top = node;
  while (orvel_node_parent(top) != nullptr) top = orvel_node_parent(top);
  const std::vector<node_snapshot> before = snapshot_tree(top);
  fuzz::take(orvel_render_html(node, options), counting_allocator());
  fuzz::take(orvel_render_xml(node, options), counting_allocator());
  fuzz::take(orvel_render_commonmark(node, options, width), counting_allocator());
  fuzz::take(orvel_render_man(node, options, width), counting_allocator());
  fuzz::take(orvel_render_latex(node, options, width), counting_allocator());
  if (!(snapshot_tree(top) == before)) fuzz::fault("a writer changed the tree", "", "");
}

// Walks the subtree, skipping the children of some containers by a reset.
void walk(orvel_node *node, fuzz::input_bytes *in) {
  uint8_t skip = in->byte() | 1;
  orvel_iter *iter = orvel_iter_new(node);
  size_t step = 0;
  while (orvel_iter_next(iter) != ORVEL_ITER_DONE) {
    if (++step % skip == 0 && orvel_iter_get_event_type(iter) == ORVEL_ITER_ENTER) {
      orvel_iter_reset(iter, orvel_iter_get_node(iter), ORVEL_ITER_EXIT);
    }
  }
  orvel_iter_free(iter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  counting_allocator_reset();
  fuzz::input_bytes in{data, size};
  forest trees;
  while (in.size > 0) {
    uint8_t op = in.byte();
    if (op % 12 == 0) {
      // Types past the last one are refused with NULL.
      orvel_node *node = orvel_node_new_with_mem(static_cast<orvel_node_type>(in.byte() % 24), counting_allocator());
      if (node != nullptr) trees.roots.push_back(node);
      continue;
    }
    orvel_node *a = trees.pick(in.byte());
    orvel_node *b = trees.pick(in.byte());
    if (a == nullptr) continue;
    switch (op % 12) {
      case 1: set_field(a, &in); break;
      case 2: orvel_node_append_child(a, b); trees.settle({a, b}); break;
      case 3: orvel_node_prepend_child(a, b); trees.settle({a, b}); break;
      case 4: orvel_node_insert_before(a, b); trees.settle({a, b}); break;
      case 5: orvel_node_insert_after(a, b); trees.settle({a, b}); break;
      case 6: orvel_node_replace(a, b); trees.settle({a, b}); break;
      case 7: orvel_node_unlink(a); trees.settle({a}); break;
      case 8:
        std::erase(trees.roots, a);
        orvel_node_free(a);
        break;
      case 9: orvel_consolidate_text_nodes(a); break;
      case 10: walk(a, &in); break;
      default: render_untouched(a, &in); break;
    }
  }
  for (orvel_node *root : trees.roots) {
    int repairs = orvel_node_check(root, nullptr);
    if (repairs != 0) fuzz::fault("the tree API left broken links", "0 repairs", std::to_string(repairs));
    orvel_node_free(root);
  }
  counting_allocator_counts counts = counting_allocator_stats();
  if (counts.live != 0 || counts.foreign != 0) {
    fuzz::fault("blocks leaked or released twice", "0 live, 0 foreign",
                std::to_string(counts.live) + " live, " + std::to_string(counts.foreign) + " foreign");
  }
  return 0;
}
