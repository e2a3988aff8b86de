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
expect "--version" "orvel $("$ORVEL" --version | cut -d' ' -f2)" --version
expect "-v" "$("$ORVEL" --version)" -v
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
expect_error "flag with a value" "--standalone" --standalone=yes
expect_error "grouped short flags" "-sv" -sv
expect_error "zero jobs" "0" -j 0
expect_error "too many jobs" "1025" --jobs=1025
expect_error "bad jobs" "four" -j four
expect_error "bad man section" "1 x" --section "1 x"
expect_error "empty output name" "output" -o ""
expect_error "empty output directory" "output directory" --output-dir=


# ok NAME COMMAND...: passes when the command succeeds.
ok() {
  name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else fail "$name"; fi
}

# ---- -o: the file is replaced only by a complete, successful conversion ----
out_dir="$WORK/outdir"
mkdir "$out_dir"
printf '# Old\n' >"$WORK/in"
"$ORVEL" -o "$out_dir/page.html" "$WORK/a.md" "$WORK/b.md" >"$WORK/out" 2>"$WORK/err"
ok "-o writes the file" sh -c 'printf "<p><a href=\"/url\">x</a></p>\n" | cmp -s - "$1"' sh "$out_dir/page.html"
ok "-o prints nothing" test ! -s "$WORK/out" -a ! -s "$WORK/err"
ok "-o - is standard output" sh -c '"$1" -o - "$2" | grep -q "^<h1>Old</h1>$"' sh "$ORVEL" "$WORK/in"
chmod 640 "$out_dir/page.html"
printf 'keep me\n' >"$out_dir/page.html"
expect_error "-o with a missing input" "none.md" -o "$out_dir/page.html" "$WORK/a.md" "$WORK/none.md"
expect_error "-o with a bad option" "--bogus" -o "$out_dir/page.html" --bogus
# A write that fails midway (file size limit) leaves the old file as it was.
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "line %d\n", i }' >"$WORK/long.md"
(trap '' XFSZ; ulimit -f 4; "$ORVEL" -o "$out_dir/page.html" "$WORK/long.md") >"$WORK/out" 2>"$WORK/err"
status=$?
ok "failed write: status 1, one line naming the reason" \
  test $status -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1 -a "$(grep -c 'page.html.*File too large' "$WORK/err")" -eq 1
ok "failed write keeps the old file" grep -qx 'keep me' "$out_dir/page.html"
ok "failed runs leave no temporary file" test "$(ls -A "$out_dir")" = page.html
"$ORVEL" -o "$out_dir/page.html" "$WORK/in"
ok "replacing keeps the file's mode" test "$(stat -c %a "$out_dir/page.html")" = 640
ok "a new file gets the umask's mode" sh -c 'umask 027; "$1" -o "$2/new.html" "$3" && test "$(stat -c %a "$2/new.html")" = 640' \
  sh "$ORVEL" "$out_dir" "$WORK/in"
ln -s page.html "$out_dir/link.html"
"$ORVEL" -o "$out_dir/link.html" "$WORK/a.md" "$WORK/b.md"
ok "-o through a symbolic link writes its target" sh -c 'test -L "$1/link.html" && grep -q "/url" "$1/page.html"' sh "$out_dir"
ok "-o /dev/null" "$ORVEL" -o /dev/null "$WORK/in"
printf 'x\n' >"$WORK/in"
expect_error "-o in a missing directory" "No such file or directory" -o "$WORK/missing/x.html"
expect_error "-o names a directory" "Is a directory" -o "$out_dir"
expect_error "-o /dev/full" "No space left on device" -o /dev/full
"$ORVEL" <"$WORK/in" >/dev/full 2>"$WORK/err"
ok "standard output full: status 1, reason named" \
  test $? -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1 -a "$(grep -c 'standard output: No space left on device' "$WORK/err")" -eq 1
"$ORVEL" --help >/dev/full 2>"$WORK/err"
ok "--help to a full disk fails" test $? -eq 1 -a -s "$WORK/err"

# ---- inputs: opened one at a time; a line ending between files ----
printf 'a' >"$WORK/noeol1.md"
printf 'b' >"$WORK/noeol2.md"
printf '# H' >"$WORK/noeol3.md"
expect "line ending added between files" '<p>a
b</p>' "$WORK/noeol1.md" "$WORK/noeol2.md"
expect "a heading's line ends with its file" '<h1>H</h1>
<p>a</p>' "$WORK/noeol3.md" "$WORK/noeol1.md"
many="$WORK/many"
mkdir "$many"
i=0
while [ $i -lt 1100 ]; do
  printf 'file %d\n' $i >"$many/f$i.md"
  i=$((i + 1))
done
list=$(i=0; while [ $i -lt 1100 ]; do echo "$many/f$i.md"; i=$((i + 1)); done)
# shellcheck disable=SC2086
(ulimit -n 1024 && "$ORVEL" $list) >"$WORK/out" 2>"$WORK/err"
ok "1100 files under ulimit -n 1024" test $? -eq 0 -a "$(wc -l <"$WORK/out")" -eq 1100 -a \
  "$(head -n 1 "$WORK/out")" = "<p>file 0" -a "$(tail -n 1 "$WORK/out")" = "file 1099</p>"

# ---- --standalone ----
printf '# Fish & <Chips> "deluxe"\n\ntext\n' >"$WORK/in"
expect "standalone HTML page" '<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Fish &amp; &quot;deluxe&quot;</title>
<link rel="stylesheet" href="a.css?x=1&amp;y=%22%3C%20%3E%22">
<link rel="stylesheet" href="b.css">
</head>
<body>
<h1>Fish &amp; <!-- raw HTML omitted --> &quot;deluxe&quot;</h1>
<p>text</p>
</body>
</html>' -s --css 'a.css?x=1&y="< >"' --css b.css
expect_title() {
  name=$1
  title=$2
  shift 2
  "$ORVEL" -s "$@" <"$WORK/in" | grep -Fqx "<title>$title</title>" && passed=$((passed + 1)) || fail "$name"
}
printf 'intro\n\n> `code` and *emph*\n> over  two\\\n> lines\n> ===\n\n# Second\n' >"$WORK/in"
expect_title "title from the first heading's text" 'code and emph over two lines'
expect_title "--title wins" 'A &lt;b&gt; &amp; c' --title 'A <b> & c'
printf 'no heading\n' >"$WORK/in"
expect_title "title without a heading" 'Untitled'
cp "$WORK/in" "$WORK/notes.v2.md"
expect_title "title from the file name" 'notes.v2' "$WORK/notes.v2.md"
printf '# T\n\ntext\n' >"$WORK/in"
for format in xml commonmark; do
  "$ORVEL" -t $format <"$WORK/in" >"$WORK/body"
  "$ORVEL" -s -t $format <"$WORK/in" >"$WORK/whole"
  ok "--standalone leaves $format alone" cmp -s "$WORK/body" "$WORK/whole"
done
expect "standalone man page" '.TH "A \(dqq\(dq \e \-x" 3p
.SH
T
.PP
text' -s -t man --title 'A "q" \ -x' --section 3p
printf '| a |\n|---|\n| b |\n' >"$WORK/in"
"$ORVEL" -s -t man --tables --title T <"$WORK/in" >"$WORK/out"
ok "standalone man page with tables names tbl first" test "$(head -n 1 "$WORK/out")" = "'\\\" t"

if command -v groff >/dev/null 2>&1; then
  cat >"$WORK/man.md" <<'MARKDOWN'
# NAME

tool - does *things* with `code`, "quotes" and \backslashes\

## Options

- **-a**: first
- **--bee**=*VALUE*

.TH at a line start, 'quoted', and a [link](http://example.com).

    code block
    .PP inside
MARKDOWN
  for title in '' '--title=Odd "title" \ - .x'; do
    # shellcheck disable=SC2086
    "$ORVEL" -s -t man ${title:+"$title"} "$WORK/man.md" >"$WORK/page.1"
    groff -man -ww -z "$WORK/page.1" >"$WORK/groff.log" 2>&1
    ok "groff reads the standalone man page without warnings ($title)" test $? -eq 0 -a ! -s "$WORK/groff.log"
  done
  head -n 1 "$WORK/page.1" | grep -q '^\.TH ' && passed=$((passed + 1)) || fail "man page starts with .TH"
fi

if command -v pdflatex >/dev/null 2>&1; then
  latex_dir="$WORK/latex"
  mkdir "$latex_dir"
  # A local PDF to include, made by pdflatex itself.
  printf '# Figure\n' | "$ORVEL" -s -t latex -o "$latex_dir/figure_one.tex"
  (cd "$latex_dir" && pdflatex -halt-on-error -interaction=nonstopmode figure_one.tex >/dev/null 2>&1)
  cat >"$latex_dir/doc.md" <<'MARKDOWN'
# Title \ {x} $ % & _ ~ ^ # "q" — 日本 😀

Text with 日本語, emoji 😀, ∑ and *emphasis*.

![remote](http://example.com/a_b%20c~d#x.png) ![missing](missing.png)
![local](figure_one.pdf)

[anchor](#nowhere) <http://x.y/~a_b%c>

1. one
   > quoted `code`

```
verbatim \end{verbatim}
```
MARKDOWN
  for title in '' '--title=50% of {x} & #1 \ ~^_$'; do
    # shellcheck disable=SC2086
    "$ORVEL" -s -t latex ${title:+"$title"} -o "$latex_dir/doc.tex" "$latex_dir/doc.md"
    (cd "$latex_dir" && pdflatex -halt-on-error -interaction=nonstopmode doc.tex >"$WORK/latex.log" 2>&1)
    if [ $? -eq 0 ] && [ -s "$latex_dir/doc.pdf" ]; then passed=$((passed + 1)); else
      fail "pdflatex compiles the standalone document ($title): $(grep -A3 '^!' "$WORK/latex.log" | head -5)"
    fi
  done
  ok "the local image is included" grep -q 'figure_one.pdf' "$latex_dir/doc.log"
fi

# ---- --output-dir: each file converted alone, on any number of threads ----
corpus="$WORK/corpus"
mkdir "$corpus"
cp "$WORK/man.md" "$corpus/man.md" 2>/dev/null || printf '# Man\n' >"$corpus/man.md"
printf '# One\n\n[ref]\n\n[ref]: /one\n' >"$corpus/one.md"
printf '[ref]\n\nno definition here' >"$corpus/two.markdown"
printf 'no extension\n' >"$corpus/README"
i=0
while [ $i -lt 5 ]; do
  awk -v n=$i 'BEGIN { for (j = 0; j <= n * 7; j++) printf "%s item %d *em* `c` [l](/u%d)\n\n", (j % 3 ? "-" : "#"), j, j }' >"$corpus/gen$i.md"
  i=$((i + 1))
done
for format in html man latex xml commonmark; do
  rm -rf "$WORK/batch"
  "$ORVEL" -s -t $format --output-dir "$WORK/batch/sub" "$corpus"/* 2>"$WORK/err"
  status=$?
  mismatches=0
  case $format in html) ext=html ;; man) ext=1 ;; latex) ext=tex ;; xml) ext=xml ;; commonmark) ext=md ;; esac
  for input in "$corpus"/*; do
    stem=$(basename "$input")
    "$ORVEL" -s -t $format "$input" | cmp -s - "$WORK/batch/sub/${stem%.*}.$ext" || mismatches=$((mismatches + 1))
  done
  ok "batch $format equals file-by-file output" test $status -eq 0 -a $mismatches -eq 0 -a ! -s "$WORK/err"
  rm -rf "$WORK/batch-j"
  "$ORVEL" -s -t $format -j 8 --output-dir "$WORK/batch-j" "$corpus"/*
  ok "batch $format -j 8 equals -j 1" diff -r "$WORK/batch/sub" "$WORK/batch-j"
done
ok "batch man pages take the section as extension" sh -c '"$1" -t man --section 8 --output-dir "$2/b8" "$3" && test -f "$2/b8/one.8"' \
  sh "$ORVEL" "$WORK" "$corpus/one.md"
ok "1100 files in batch under ulimit -n 1024" sh -c 'ulimit -n 1024 && "$1" -j 8 --output-dir "$2/many-out" "$2"/many/*.md &&
  test "$(ls "$2/many-out" | wc -l)" -eq 1100 && grep -qx "<p>file 1099</p>" "$2/many-out/f1099.html"' sh "$ORVEL" "$WORK"

: >"$WORK/in"
mkdir -p "$WORK/other"
printf 'other\n' >"$WORK/other/one.md"
printf 'plain\n' >"$WORK/plainfile"
expect_error "batch without inputs" "input files" --output-dir "$WORK/b"
expect_error "batch from standard input" "standard input" --output-dir "$WORK/b" "$corpus/one.md" -
expect_error "batch with -o" "-o" --output-dir "$WORK/b" -o "$WORK/x" "$corpus/one.md"
expect_error "batch with two inputs of one name" "both" --output-dir "$WORK/b" "$corpus/one.md" "$WORK/other/one.md"
expect_error "batch onto its own input" "overwritten" -t commonmark --output-dir "$corpus" "$corpus/one.md"
expect_error "batch into a file" "plainfile" --output-dir "$WORK/plainfile" "$corpus/one.md"
ok "refused batches wrote nothing" test ! -e "$WORK/b"
# One bad input among good ones: one line for it, status 1, the rest converted.
rm -rf "$WORK/batch"
"$ORVEL" -j 3 --output-dir "$WORK/batch" "$corpus/one.md" "$WORK/none.md" "$corpus/gen1.md" "$WORK" >"$WORK/out" 2>"$WORK/err"
ok "batch failures: status 1, one line each" test $? -eq 1 -a "$(wc -l <"$WORK/err")" -eq 2
ok "batch failures name their files in order" sh -c 'head -n1 "$1" | grep -q none.md && tail -n1 "$1" | grep -q "Is a directory"' sh "$WORK/err"
ok "batch failures do not stop the others" test -s "$WORK/batch/one.html" -a -s "$WORK/batch/gen1.html" -a ! -e "$WORK/batch/none.html"
ok "batch failures leave no partial files" test "$(ls -A "$WORK/batch" | wc -l)" -eq 2

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
