#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the comparisons of bench/README.md over a corpus written by
# make_corpus.py and prints one table per measure:
#   1. in-process throughput ratio orvel/md4c and allocations per MB
#      (html_throughput: engines alternated, median of the rounds);
#   2. instructions per input byte under callgrind, orvel and md4c;
#   3. peak resident memory / input size of the command-line tools: orvel,
#      md4c (md4c_html_cli) and pulldown-cmark, when installed;
#   4. wall time of the tools on the largest file and over the small/ files,
#      one process per file.
#
#   compare.sh CORPUS_DIR BUILD_DIR [INPUT...]
# INPUT names files of the corpus (default: every .md in it). Set ROUNDS to
# change the number of rounds (default 7), SKIP to a list of table numbers
# to leave out (e.g. SKIP="2 4").
set -eu
corpus=$1
build=$2
shift 2
rounds=${ROUNDS:-7}
skip=${SKIP:-}
if [ $# -eq 0 ]; then set -- $(cd "$corpus" && ls *.md); fi
bench=$build/bench
orvel=$build/orvel
pulldown=$(command -v pulldown-cmark || true)
wants() { case " $skip " in *" $1 "*) return 1 ;; esac; return 0; }
size_of() { wc -c <"$1" | tr -d ' '; }

if wants 1; then
  echo "== 1. in-process HTML, orvel/md4c (higher is better for orvel)"
  (cd "$corpus" && "$OLDPWD/$bench/html_throughput" --runs "$rounds" "$@") 2>&1 || \
    "$bench/html_throughput" --runs "$rounds" $(for f; do echo "$corpus/$f"; done)
fi

if wants 2; then
  echo "== 2. instructions per input byte (callgrind)"
  printf '%-28s %10s %10s %8s\n' input orvel md4c orvel/md4c
  out=$(mktemp -d)
  for f; do
    bytes=$(size_of "$corpus/$f")
    line="$f"
    for engine in orvel md4c; do
      valgrind --tool=callgrind --callgrind-out-file="$out/$engine.out" \
        "$bench/html_throughput" --once $engine "$corpus/$f" >/dev/null 2>&1 || true
      ir=$(sed -n 's/^summary: *//p' "$out/$engine.out")
      eval "ir_$engine=$ir"
    done
    # Reading the file costs both engines the same few instructions per byte.
    awk -v f="$f" -v o="$ir_orvel" -v m="$ir_md4c" -v b="$bytes" \
      'BEGIN { printf "%-28s %10.1f %10.1f %8.2f\n", f, o / b, m / b, o / m }'
  done
  rm -rf "$out"
fi

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

if wants 3; then
  echo "== 3. peak memory / input size, command-line tools (HTML)"
  printf '%-28s %8s %8s %10s\n' input orvel md4c pulldown
  for f; do
    bytes=$(size_of "$corpus/$f")
    o=$(peak_kb "$orvel" "$corpus/$f")
    m=$(peak_kb "$bench/md4c_html_cli" "$corpus/$f")
    p=0
    if [ -n "$pulldown" ]; then p=$(peak_kb sh -c "exec $pulldown < '$corpus/$f'"); fi
    awk -v f="$f" -v o="$o" -v m="$m" -v p="$p" -v b="$bytes" \
      'BEGIN { printf "%-28s %8.1f %8.1f %10.1f\n", f, o * 1024 / b, m * 1024 / b, p * 1024 / b }'
  done
fi

if wants 4; then
  echo "== 4. tools, wall seconds (best of 3)"
  best() {
    b=
    for _ in 1 2 3; do
      t=$( { /usr/bin/time -f %e sh -c "$1" >/dev/null; } 2>&1 | tail -1)
      if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
    done
    echo "$b"
  }
  big=$(cd "$corpus" && ls -S "$@" | head -1)
  n=$(ls "$corpus/small" | wc -l)
  printf '%-34s %8s %8s\n' "" orvel md4c
  printf '%-34s %8s %8s\n' "$big" "$(best "$orvel $corpus/$big")" "$(best "$bench/md4c_html_cli $corpus/$big")"
  printf '%-34s %8s %8s\n' "small/ ($n files, one process each)" \
    "$(best "for f in $corpus/small/*; do $orvel \$f; done")" \
    "$(best "for f in $corpus/small/*; do $bench/md4c_html_cli \$f; done")"
fi
