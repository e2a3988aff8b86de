#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and builds programs outside the
# tree against it, through pkg-config and through find_package. Installed and
# consumer programs must run without LD_LIBRARY_PATH or ldconfig.
set -eu
build_dir=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
libdir=$(ls -d "$prefix"/lib*/pkgconfig | head -1 | xargs dirname)
unset LD_LIBRARY_PATH

if [ -x "$prefix/bin/orvel" ]; then
  out=$(printf '# Hi\n' | "$prefix/bin/orvel")
  [ "$out" = "<h1>Hi</h1>" ] || { echo "installed orvel printed: $out"; exit 1; }
fi

PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
cc -std=c99 -Wall -Wextra -Werror -o "$work/app_pc" "$source_dir/tests/consumer/app.c" $(pkg-config --cflags --libs liborvel)
"$work/app_pc"
c++ -std=c++20 -Wall -Wextra -Werror -o "$work/app_pc_cpp" "$source_dir/tests/consumer/app.cpp" $(pkg-config --cflags --libs liborvel)
"$work/app_pc_cpp"

cmake -S "$source_dir/tests/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/app"
"$work/consumer/app_cpp"

# The examples build against the installed package as documented.
cmake -S "$source_dir/examples" -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/examples" >/dev/null
"$work/examples/outline" "$source_dir/examples/sample.md" >/dev/null
