#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the fuzzing driver against a configured build directory.
#   tools/fuzz/build.sh BUILD_DIR [libfuzzer]
# Without "libfuzzer": g++ driver with AddressSanitizer and UBSan, linked with
# BUILD_DIR's static library (configure BUILD_DIR with -DORVEL_SANITIZE=ON).
# With "libfuzzer": clang++ libFuzzer target compiled from the sources.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: build.sh BUILD_DIR [libfuzzer]}
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -I$root/include -I$root/src -I$root/tests"
if [ "${2:-}" = libfuzzer ]; then
  clang++ $flags -DORVEL_LIBFUZZER -fsanitize=fuzzer,address,undefined \
    "$root/tools/fuzz/fuzz_driver.cpp" $(find "$root/src" -name '*.cpp') -o "$build/fuzz_libfuzzer"
  echo "$build/fuzz_libfuzzer"
else
  cmake --build "$build" --target orvel_static >/dev/null
  g++ $flags -fsanitize=address,undefined "$root/tools/fuzz/fuzz_driver.cpp" "$build/liborvel.a" -o "$build/fuzz_driver"
  echo "$build/fuzz_driver"
fi
