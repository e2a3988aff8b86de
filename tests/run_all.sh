#!/bin/sh
# SPDX-License-Identifier: MIT
# The test command. On a fresh Debian machine it first installs what the
# tests need (as root, or through sudo), then builds and runs every test
# three times: a g++ build, a g++ build under AddressSanitizer and
# UndefinedBehaviorSanitizer where any report fails, and a clang build.
# Every build treats compiler warnings as errors.
set -eu
cd "$(dirname "$0")/.."
jobs=${ORVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}

need=""
for pkg in cmake make g++ clang pkg-config python3 libgtest-dev libxml2-utils groff-base texlive-latex-base lmodern \
    clang-14 libclang-rt-14-dev libmd4c-html0-dev pulldown-cmark; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
if [ -n "$need" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $need
fi

# build_and_test DIR CMAKE-ARGUMENTS...
build_and_test() {
  dir=$1
  shift
  cmake -S . -B "$dir" -DBUILD_TESTING=ON -DORVEL_WERROR=ON "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure
}

build_and_test build -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_BENCH=ON

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS UBSAN_OPTIONS
build_and_test build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=ON

build_and_test build-clang -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

sh tests/run_extra_checks.sh
