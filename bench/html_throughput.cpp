// SPDX-License-Identifier: MIT
// Markdown -> HTML in one process, orvel against md4c on the same input.
// For each file the two engines run alternately, round after round, so that
// both see the same machine load; the figure reported is the median of the
// per-round ratios orvel/md4c (above 1: orvel is faster). Time is the
// thread's CPU time (page faults included), not wall time: on a shared
// machine a conversion may wait for a core far longer than it runs. Heap allocations
// per MB of input are counted for one conversion by each engine.
//
//   html_throughput [--runs N] FILE...
//   html_throughput --once orvel|md4c FILE   one conversion, for callgrind
//
// md4c is only called through its public header, as an independent point of
// comparison; without it the program reports orvel's figures alone.
#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orvel.h"

#ifdef ORVEL_BENCH_WITH_MD4C
#include <md4c-html.h>
#endif

// Every heap allocation of the process, whoever makes it, goes through
// these: the count shows what one conversion costs in calls to malloc.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);
static std::atomic<unsigned long> allocation_count{0};
extern "C" void *malloc(size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void *realloc(void *block, size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
extern "C" void free(void *block) { __libc_free(block); }

namespace {

double thread_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Output bytes are kept so that no conversion can be optimised away and
// both engines are seen to produce output of similar size.
size_t convert_orvel(const std::string &input) {
  char *html = orvel_markdown_to_html(input.data(), input.size(), ORVEL_OPT_NONE);
  size_t n = std::strlen(html);
  orvel_get_default_mem_allocator()->release(html);
  return n;
}

#ifdef ORVEL_BENCH_WITH_MD4C
void collect_md4c_output(const MD_CHAR *text, MD_SIZE size, void *userdata) {
  static_cast<std::string *>(userdata)->append(text, size);
}

size_t convert_md4c(const std::string &input) {
  std::string html;
  // Output gathered into one string, as orvel_markdown_to_html returns it.
  html.reserve(input.size() + input.size() / 4 + 64);
  md_html(input.data(), static_cast<MD_SIZE>(input.size()), collect_md4c_output, &html, 0, 0);
  return html.size();
}
#endif

template <typename F>
double seconds_of(F convert, const std::string &input, size_t *output_bytes) {
  double start = thread_seconds();
  *output_bytes = convert(input);
  return thread_seconds() - start;
}

template <typename F>
unsigned long allocations_of(F convert, const std::string &input) {
  unsigned long before = allocation_count.load();
  convert(input);
  return allocation_count.load() - before;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool read_file(const char *path, std::string *content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  *content = buf.str();
  return true;
}

int run_once(const char *engine, const char *path) {
  std::string input;
  if (!read_file(path, &input)) return std::fprintf(stderr, "cannot read %s\n", path), 1;
  if (std::strcmp(engine, "orvel") == 0) return convert_orvel(input) == 0 && !input.empty();
#ifdef ORVEL_BENCH_WITH_MD4C
  if (std::strcmp(engine, "md4c") == 0) return convert_md4c(input) == 0 && !input.empty();
#endif
  return std::fprintf(stderr, "unknown engine %s\n", engine), 1;
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 11;
  std::vector<const char *> files;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--once") == 0 && i + 2 < argc) {
      return run_once(argv[i + 1], argv[i + 2]);
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--runs N] FILE...\n(bench/make_corpus.py writes sample inputs)\n", argv[0]);
    return 1;
  }

  std::printf("orvel %s, %d alternated rounds, medians\n", orvel_version_string(), runs);
  std::printf("%-28s %8s %9s %9s %8s %10s %10s\n", "input", "MB", "orvel MB/s", "md4c MB/s", "ratio", "orvel al/MB",
              "md4c al/MB");
  for (const char *path : files) {
    std::string input;
    if (!read_file(path, &input)) return std::fprintf(stderr, "cannot read %s\n", path), 1;
    double mb = input.size() / 1e6;
    size_t orvel_out = 0, md4c_out = 0;
    std::vector<double> orvel_rates, md4c_rates, ratios;
    double orvel_allocs = allocations_of(convert_orvel, input) / mb;  // also warms caches
    double md4c_allocs = 0;
#ifdef ORVEL_BENCH_WITH_MD4C
    md4c_allocs = allocations_of(convert_md4c, input) / mb;
#endif
    for (int round = 0; round < runs; round++) {
      // Which engine goes first alternates too.
      double orvel_s = 0, md4c_s = 0;
      for (int turn = 0; turn < 2; turn++) {
        if ((turn + round) % 2 == 0) {
          orvel_s = seconds_of(convert_orvel, input, &orvel_out);
        } else {
#ifdef ORVEL_BENCH_WITH_MD4C
          md4c_s = seconds_of(convert_md4c, input, &md4c_out);
#endif
        }
      }
      orvel_rates.push_back(mb / orvel_s);
      if (md4c_s > 0) {
        md4c_rates.push_back(mb / md4c_s);
        ratios.push_back(md4c_s / orvel_s);
      }
    }
    const char *name = std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path;
    std::printf("%-28s %8.2f %9.1f %9.1f %8.2f %10.0f %10.0f\n", name, mb, median(orvel_rates),
                md4c_rates.empty() ? 0.0 : median(md4c_rates), ratios.empty() ? 0.0 : median(ratios), orvel_allocs,
                md4c_allocs);
    if (md4c_out > 0 && (orvel_out > md4c_out * 2 || md4c_out > orvel_out * 2))
      std::printf("  (output sizes differ widely: orvel %zu, md4c %zu bytes)\n", orvel_out, md4c_out);
  }
  return 0;
}
