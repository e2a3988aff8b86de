#!/bin/sh
# SPDX-License-Identifier: MIT
# The shared library must export exactly the functions declared in orvel.h.
set -eu
lib=$1
header=$2
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbRr]$/ {print $3}' | sort -u)
declared=$(grep -oE 'ORVEL_EXPORT [^(]*\(' "$header" | grep -oE 'orvel_[a-z0-9_]+ *\($' | tr -d ' (' | sort -u)
extra=$(printf '%s\n' "$exported" | grep -vxF "$declared" || true)
missing=$(printf '%s\n' "$declared" | grep -vxF "$exported" || true)
[ -z "$extra" ] || { echo "exported but not declared: $extra"; exit 1; }
[ -z "$missing" ] || { echo "declared but not exported: $missing"; exit 1; }
echo "$(printf '%s\n' "$exported" | wc -l) functions exported, all declared"
