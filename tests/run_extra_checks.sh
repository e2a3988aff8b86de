#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that need clang-14 (installed with libclang-rt-14-dev by .ci/run):
# the threaded writer tests under ThreadSanitizer, where any report fails,
# and a short run of each libFuzzer target from the seed corpus, where a
# crash, a sanitizer report or a broken property fails. Run from
# tests/run_all.sh. FUZZ_SECONDS sets each target's run (default 15).
# FUZZ_SEED (default 1) fixes the fuzzer's random choices, so that runs
# mostly repeat one another (values it learns from comparisons and the
# order of equal-size seeds can still differ between machines);
# exploratory runs set another seed, or 0 for a random one, and run much
# longer.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
clang="-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORVEL_BUILD_BENCH=OFF"

echo "== ThreadSanitizer: writers and walks on shared documents"
tsan="-fsanitize=thread -Wno-unknown-warning-option"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $clang \
  -DCMAKE_C_FLAGS="$tsan" -DCMAKE_CXX_FLAGS="$tsan" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j"$jobs" --target writers_threads_test writers_readonly_test
for t in writers_threads_test writers_readonly_test; do
  TSAN_OPTIONS="halt_on_error=1 exitcode=66" "build-tsan/tests/$t"
done

echo "== libFuzzer targets, ${FUZZ_SECONDS:-15} s each"
fuzz="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -Wno-unknown-warning-option"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo $clang -DBUILD_TESTING=OFF -DORVEL_BUILD_FUZZ=ON \
  -DCMAKE_C_FLAGS="$fuzz" -DCMAKE_CXX_FLAGS="$fuzz" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
targets="fuzz_parse fuzz_writers fuzz_roundtrip fuzz_tree_api"
cmake --build build-fuzz -j"$jobs" --target $targets
for t in $targets; do
  # New inputs go to a scratch directory; the seed corpus stays as committed.
  work="build-fuzz/corpus-$t"
  mkdir -p "$work"
  echo "-- $t"
  "build-fuzz/tools/fuzz/$t" -max_total_time="${FUZZ_SECONDS:-15}" -seed="${FUZZ_SEED:-1}" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/$t-" "$work" tools/fuzz/corpus 2>"build-fuzz/$t.log" || {
    tail -n 60 "build-fuzz/$t.log"
    echo "$t failed; the input is in build-fuzz/$t-*"
    exit 1
  }
  grep -E "^stat::number_of_executed_units|round trip differs" "build-fuzz/$t.log" | sort | uniq -c || true
done
