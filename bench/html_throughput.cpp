// SPDX-License-Identifier: MIT
// Markdown -> HTML throughput of orvel, in MB/s, for the files given on the
// command line: each file is converted several times in-process and the
// median run is reported. When built with md4c, md4c's figure on the same
// input in the same run is printed beside it, with the ratio.
//
//   html_throughput [--runs N] FILE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orvel.h"

#ifdef ORVEL_BENCH_WITH_MD4C
// md4c's public entry point (md4c-html.h), declared here so the benchmark
// needs only the library. Flags 0: plain CommonMark.
extern "C" int md_html(const char *input, unsigned input_size, void (*process_output)(const char *, unsigned, void *),
                       void *userdata, unsigned parser_flags, unsigned renderer_flags);
#endif

namespace {

using bench_clock = std::chrono::steady_clock;

// Output bytes are summed so that no conversion can be optimised away and
// both libraries are seen to produce output of similar size.
struct run_result {
  double seconds;
  size_t output_bytes;
};

run_result time_orvel(const std::string &input) {
  auto start = bench_clock::now();
  char *html = orvel_markdown_to_html(input.data(), input.size(), ORVEL_OPT_NONE);
  auto stop = bench_clock::now();
  size_t n = std::strlen(html);
  orvel_get_default_mem_allocator()->release(html);
  return {std::chrono::duration<double>(stop - start).count(), n};
}

#ifdef ORVEL_BENCH_WITH_MD4C
void collect_md4c_output(const char *text, unsigned size, void *userdata) {
  static_cast<std::string *>(userdata)->append(text, size);
}

run_result time_md4c(const std::string &input) {
  std::string html;
  auto start = bench_clock::now();
  md_html(input.data(), static_cast<unsigned>(input.size()), collect_md4c_output, &html, 0, 0);
  auto stop = bench_clock::now();
  return {std::chrono::duration<double>(stop - start).count(), html.size()};
}
#endif

template <typename F>
run_result median_run(const std::string &input, int runs, F convert) {
  convert(input);  // warm caches and the allocator
  std::vector<run_result> results;
  for (int i = 0; i < runs; i++) results.push_back(convert(input));
  std::sort(results.begin(), results.end(), [](const run_result &a, const run_result &b) { return a.seconds < b.seconds; });
  return results[results.size() / 2];
}

double megabytes_per_second(size_t bytes, double seconds) { return seconds > 0 ? bytes / 1e6 / seconds : 0; }

bool read_file(const char *path, std::string *content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  *content = buf.str();
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 11;
  std::vector<const char *> files;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--runs N] FILE...\n(bench/make_corpus.py writes sample inputs)\n", argv[0]);
    return 1;
  }

  std::printf("orvel %s, median of %d runs\n", orvel_version_string(), runs);
  for (const char *path : files) {
    std::string input;
    if (!read_file(path, &input)) {
      std::fprintf(stderr, "cannot read %s\n", path);
      return 1;
    }
    run_result orvel = median_run(input, runs, time_orvel);
    double orvel_rate = megabytes_per_second(input.size(), orvel.seconds);
    std::printf("%s (%.2f MB)\n  orvel: %8.1f MB/s  (%.2f ms, %zu bytes of HTML)\n", path, input.size() / 1e6,
                orvel_rate, orvel.seconds * 1e3, orvel.output_bytes);
#ifdef ORVEL_BENCH_WITH_MD4C
    run_result md4c = median_run(input, runs, time_md4c);
    double md4c_rate = megabytes_per_second(input.size(), md4c.seconds);
    std::printf("  md4c:  %8.1f MB/s  (%.2f ms, %zu bytes of HTML)\n  orvel/md4c: %.2f\n", md4c_rate,
                md4c.seconds * 1e3, md4c.output_bytes, md4c_rate > 0 ? orvel_rate / md4c_rate : 0.0);
#else
    std::printf("  (md4c not available: built without libmd4c-html)\n");
#endif
  }
  return 0;
}
