// SPDX-License-Identifier: MIT
// A minimal command-line converter over md4c's HTML library: reads one file
// (or standard input) and writes HTML to standard output as md4c produces
// it. Debian ships md4c's library but not its md2html tool; this stands in
// for it when the orvel tool's speed and peak memory are compared.
//
//   md4c_html_cli [FILE]
#include <cstdio>
#include <string>
#include <vector>

#ifdef ORVEL_BENCH_WITH_MD4C
#include <md4c-html.h>

namespace {
void write_output(const MD_CHAR *text, MD_SIZE size, void *) { std::fwrite(text, 1, size, stdout); }
}  // namespace
#endif

int main(int argc, char **argv) {
#ifdef ORVEL_BENCH_WITH_MD4C
  FILE *in = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
  if (in == nullptr) return std::perror(argv[1]), 1;
  std::string input;
  std::vector<char> chunk(1 << 16);
  for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;) input.append(chunk.data(), n);
  if (in != stdin) std::fclose(in);
  int rc = md_html(input.data(), static_cast<MD_SIZE>(input.size()), write_output, nullptr, 0, 0);
  return rc != 0 || std::fflush(stdout) != 0;
#else
  (void)argc;
  (void)argv;
  std::fputs("built without md4c\n", stderr);
  return 1;
#endif
}
