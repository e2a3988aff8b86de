// SPDX-License-Identifier: MIT
// A C++ program outside the tree, built against the installed library.
#include <orvel.hpp>
#include <cstdio>

int main() {
  orvel::document doc = orvel::document::parse("# Hi\n");
  bool ok = doc.render_html().view() == "<h1>Hi</h1>\n" && orvel::version() == ORVEL_VERSION;
  std::puts(ok ? "ok" : "mismatch");
  return ok ? 0 : 1;
}
