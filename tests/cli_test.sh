#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end checks of the orvel tool: conversions, options, and the error
# paths, which must print one line on stderr, exit 1 and print nothing on
# stdout.  Usage: cli_test.sh PATH-TO-ORVEL
ORVEL=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
passed=0
failed=0

fail() {
  failed=$((failed + 1))
  printf 'FAIL: %s\n' "$1"
}

# expect NAME EXPECTED-STDOUT ARGS... (input from $WORK/in). The expected
# text is given without its final line feed; empty means no output at all.
expect() {
  name=$1
  expected=$2
  shift 2
  "$ORVEL" "$@" <"$WORK/in" >"$WORK/out" 2>"$WORK/err"
  status=$?
  if [ -n "$expected" ]; then printf '%s\n' "$expected" >"$WORK/expected"; else : >"$WORK/expected"; fi
  if [ $status -eq 0 ] && cmp -s "$WORK/out" "$WORK/expected" && [ ! -s "$WORK/err" ]; then
    passed=$((passed + 1))
  else
    fail "$name: status $status, got [$(cat "$WORK/out")] stderr [$(cat "$WORK/err")]"
  fi
}

# expect_error NAME WORD-IN-MESSAGE ARGS...
expect_error() {
  name=$1
  word=$2
  shift 2
  "$ORVEL" "$@" <"$WORK/in" >"$WORK/out" 2>"$WORK/err"
  status=$?
  if [ $status -ne 1 ]; then
    fail "$name: exit status $status"
  elif [ -s "$WORK/out" ]; then
    fail "$name: wrote to stdout: $(head -c 200 "$WORK/out")"
  elif [ "$(wc -l <"$WORK/err")" -ne 1 ] || ! grep -qF -- "$word" "$WORK/err"; then
    fail "$name: stderr [$(cat "$WORK/err")] does not name [$word] on one line"
  else
    passed=$((passed + 1))
  fi
}

printf '*hi* <b>x</b> [a](javascript:y)\nnext "line"...\n' >"$WORK/in"
expect "stdin to html" '<p><em>hi</em> <!-- raw HTML omitted -->x<!-- raw HTML omitted --> <a href="">a</a>
next &quot;line&quot;...</p>'
expect "--unsafe" '<p><em>hi</em> <b>x</b> <a href="javascript:y">a</a>
next &quot;line&quot;...</p>' --unsafe
expect "--hardbreaks" '<p><em>hi</em> <!-- raw HTML omitted -->x<!-- raw HTML omitted --> <a href="">a</a><br />
next &quot;line&quot;...</p>' --hardbreaks
expect "--nobreaks" '<p><em>hi</em> <!-- raw HTML omitted -->x<!-- raw HTML omitted --> <a href="">a</a> next &quot;line&quot;...</p>' --nobreaks
expect "--smart" '<p><em>hi</em> <!-- raw HTML omitted -->x<!-- raw HTML omitted --> <a href="">a</a>
next “line”…</p>' --smart
expect "--sourcepos" '<p data-sourcepos="1:1-2:14"><em>hi</em> <!-- raw HTML omitted -->x<!-- raw HTML omitted --> <a href="">a</a>
next &quot;line&quot;...</p>' --sourcepos

printf 'a\377b\n' >"$WORK/in"
expect "--validate-utf8" "$(printf '<p>a\357\277\275b</p>')" --validate-utf8
expect "invalid UTF-8 passes without --validate-utf8" "$(printf '<p>a\377b</p>')"

# Every format, by each spelling of the option; only the first bytes are checked.
printf '# T\n\nSome *text* here.\n' >"$WORK/in"
for format in html xml commonmark man latex; do
  for spelling in "-t $format" "--to $format" "--to=$format" "-t$format"; do
    # shellcheck disable=SC2086
    if "$ORVEL" $spelling <"$WORK/in" >"$WORK/out.$format" 2>"$WORK/err" && [ -s "$WORK/out.$format" ] && [ ! -s "$WORK/err" ]; then
      passed=$((passed + 1))
    else
      fail "format $format ($spelling)"
    fi
  done
done
grep -q '^<h1>T</h1>$' "$WORK/out.html" || fail "html output"
grep -q '<?xml' "$WORK/out.xml" || fail "xml output"
grep -q '^# T$' "$WORK/out.commonmark" || fail "commonmark output"
grep -q '^\.SH' "$WORK/out.man" || fail "man output"
grep -q 'section' "$WORK/out.latex" || fail "latex output"

# Width reaches the writer: a long paragraph wraps at 20 columns.
printf 'one two three four five six seven eight nine ten\n' >"$WORK/in"
expect "--width wraps" 'one two three four
five six seven eight
nine ten' -t commonmark --width 20
expect "--width=0 does not wrap" 'one two three four five six seven eight nine ten' -t commonmark --width=0

# Files are read as one document: a reference defined in the second file
# resolves a link in the first; "-" reads standard input in its place.
printf '[x]\n' >"$WORK/a.md"
printf '\n[x]: /url\n' >"$WORK/b.md"
printf 'from stdin\n' >"$WORK/in"
expect "files form one document" '<p><a href="/url">x</a></p>' "$WORK/a.md" "$WORK/b.md"
expect "- reads stdin" '<p>from stdin
<a href="/url">x</a></p>' - "$WORK/a.md" "$WORK/b.md"

# Input is streamed in pieces: a CR LF pair split across the tool's read
# boundary (64 KiB) still ends exactly one line.
awk 'BEGIN { s = "a"; while (length(s) < 65535) s = s s; printf "%s\r\nb\n", substr(s, 1, 65535) }' >"$WORK/in"
lines=$("$ORVEL" <"$WORK/in" | wc -l)
[ "$lines" -eq 2 ] && passed=$((passed + 1)) || fail "CR LF across a read boundary: $lines lines"
# A large input (about 8 MB) converts completely.
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "para %d *em*\n\n", i }' >"$WORK/big.md"
lines=$("$ORVEL" "$WORK/big.md" | grep -c '^<p>para [0-9]* <em>em</em></p>$')
[ "$lines" -eq 400000 ] && passed=$((passed + 1)) || fail "large input: $lines paragraphs"

# Help and version go to stdout with status 0.
: >"$WORK/in"
"$ORVEL" --help >"$WORK/out" 2>"$WORK/err" && grep -q '^Usage: orvel' "$WORK/out" && grep -q -- '--validate-utf8' "$WORK/out" &&
  passed=$((passed + 1)) || fail "--help"
expect "--version" 'orvel 0.30.2' --version
expect "empty input" ''

# Error paths: nothing on stdout, one line naming the culprit, status 1,
# even when a valid file or option comes first.
printf 'text\n' >"$WORK/in"
expect_error "unknown option" "--frobnicate" --frobnicate
expect_error "unknown short option" "-x" "$WORK/a.md" -x
expect_error "bad format" "docx" -t docx
expect_error "bad format after =" "HTML" --to=HTML
expect_error "missing format" "--to" --to
expect_error "bad width" "abc" --width abc
expect_error "negative width" "-1" --width -1
expect_error "huge width" "99999999999" --width=99999999999
expect_error "missing width" "--width" -t man --width
expect_error "missing file" "$WORK/none.md" "$WORK/a.md" "$WORK/none.md"
expect_error "directory" "$WORK" "$WORK/a.md" "$WORK"
if [ "$(id -u)" -ne 0 ]; then
  printf 'x\n' >"$WORK/secret.md"
  chmod 000 "$WORK/secret.md"
  expect_error "unreadable file" "secret.md" "$WORK/secret.md"
fi
expect_error "bad option after a file" "--bogus" "$WORK/a.md" --bogus

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
