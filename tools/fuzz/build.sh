#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the offline fuzzing driver (g++, AddressSanitizer and UBSan) against
# a build directory configured with -DORVEL_SANITIZE=ON:
#   tools/fuzz/build.sh BUILD_DIR
# The libFuzzer targets build with CMake (-DORVEL_BUILD_FUZZ=ON, clang); see
# tests/run_extra_checks.sh.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: build.sh BUILD_DIR}
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -I$root/include -I$root/src -I$root/tests"
cmake --build "$build" --target orvel_static >/dev/null
g++ $flags -fsanitize=address,undefined "$root/tools/fuzz/fuzz_driver.cpp" "$build/liborvel.a" -o "$build/fuzz_driver"
echo "$build/fuzz_driver"
