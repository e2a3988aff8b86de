#!/bin/sh
# SPDX-License-Identifier: MIT
# Both libraries define no global symbol but the orvel_ API, and a program
# that defines the library's internal names links with the static library
# and renders correctly.
# Usage: library_symbols_check.sh SHARED-LIB STATIC-LIB SOURCE-DIR CXX
set -eu
shared=$1
static=$2
source_dir=$3
cxx=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for lib in "$shared" "$static"; do
  case $lib in *.so*) dynamic=-D ;; *) dynamic= ;; esac
  others=$(nm $dynamic -g --defined-only "$lib" | awk 'NF == 3 && $3 !~ /^orvel_/ {print $3}')
  if [ -n "$others" ]; then
    echo "$(basename "$lib") defines globals outside the API:"; echo "$others" | head -20; status=1
  fi
done
"$cxx" -std=c++20 -I"$source_dir/include" -o "$work/app" \
  "$source_dir/tests/consumer/former_internal_names.cpp" "$static"
"$work/app" || status=1
exit $status
