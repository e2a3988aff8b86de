#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes benchmark inputs for html_throughput into a directory.

  make_corpus.py OUTDIR [--size MB] [--hostile-size MB]

examples.md   the CommonMark 0.30 examples (tests/data), concatenated and
              repeated to the size: every construct, many edge cases.
realistic.md  a generated document of the kind people write: headings,
              paragraphs with emphasis, code spans and links, nested lists,
              block quotes, fenced code and reference definitions.
real.md       the Markdown documentation installed on this machine (README,
              CHANGELOG and API docs under /usr/share/doc, /usr/lib, ...),
              concatenated in sorted path order; small/ keeps each of those
              files on its own, for one-process-per-file runs.
hostile-NAME.md  one short pattern repeated to 1 MB (--hostile-size), the
              shapes that make a parser backtrack or nest: every family must
              take time and memory linear in its size.
Output is deterministic (fixed seed, sorted file lists), so figures are
comparable across runs on the same machine.
"""
import argparse
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "tests", "data", "examples-0.30.json")

WORDS = ("the a parser renders document block inline text line list item quote code link "
         "image heading paragraph emphasis strong break character entity reference label "
         "destination title fence indent marker tight loose nested content output buffer "
         "table value option format width source position tree node walker writer test "
         "fast small simple clear exact standard rule case edge").split()


def examples_corpus(size):
    with open(EXAMPLES, encoding="utf-8") as f:
        examples = json.load(f)
    # A blank line and a thematic break between examples stop most constructs
    # (lists, quotes, paragraphs) from running into the next example.
    unit = "".join(e["markdown"] + "\n\n* * *\n\n" for e in examples)
    return unit * max(1, size // len(unit.encode("utf-8")))


class Writer:
    def __init__(self, rng):
        self.rng = rng
        self.links = []

    def words(self, lo, hi):
        return " ".join(self.rng.choice(WORDS) for _ in range(self.rng.randint(lo, hi)))

    def inline(self):
        r = self.rng.random()
        w = self.words(1, 3)
        if r < 0.10:
            return "*" + w + "*"
        if r < 0.17:
            return "**" + w + "**"
        if r < 0.25:
            return "`" + w.replace(" ", "_") + "()`"
        if r < 0.31:
            return "[" + w + "](https://example.org/" + w.replace(" ", "/") + ")"
        if r < 0.35:
            label = "ref%d" % self.rng.randint(0, 50)
            self.links.append(label)
            return "[" + w + "][" + label + "]"
        if r < 0.37:
            return "<https://example.org/" + w.replace(" ", "-") + ">"
        if r < 0.39:
            return w + " &amp; " + self.rng.choice(WORDS)
        if r < 0.40:
            return w + " \\* escaped"
        return w

    def paragraph(self, prefix=""):
        lines = []
        for _ in range(self.rng.randint(1, 6)):
            parts = [self.inline() for _ in range(self.rng.randint(3, 9))]
            lines.append(prefix + " ".join(parts))
        return "\n".join(lines) + "\n"

    def list_block(self, depth=0):
        ordered = self.rng.random() < 0.4
        indent = "   " * depth if ordered else "  " * depth
        out = []
        for i in range(self.rng.randint(2, 6)):
            marker = "%d." % (i + 1) if ordered else "-"
            out.append(indent + marker + " " + " ".join(self.inline() for _ in range(self.rng.randint(2, 8))) + "\n")
            if depth < 2 and self.rng.random() < 0.2:
                out.append(self.list_block(depth + 1))
        return "".join(out)

    def code_block(self):
        lines = ["    " * self.rng.randint(0, 2) + self.words(2, 8).replace(" ", "_") + "(x < y && z > 0);"
                 for _ in range(self.rng.randint(2, 12))]
        return "```" + self.rng.choice(["c", "python", "rust", ""]) + "\n" + "\n".join(lines) + "\n```\n"

    def section(self):
        out = ["#" * self.rng.randint(1, 3) + " " + self.words(2, 6).capitalize() + "\n\n"]
        for _ in range(self.rng.randint(3, 8)):
            r = self.rng.random()
            if r < 0.5:
                out.append(self.paragraph())
            elif r < 0.7:
                out.append(self.list_block())
            elif r < 0.82:
                out.append(self.code_block())
            elif r < 0.92:
                out.append(self.paragraph("> "))
            else:
                out.append(self.words(3, 8).capitalize() + "\n" + self.rng.choice("=-") * 8 + "\n")
            out.append("\n")
        return "".join(out)

    def document(self, size):
        out, total = [], 0
        while total < size:
            s = self.section()
            out.append(s)
            total += len(s)
        for i in range(51):
            out.append("[ref%d]: https://example.com/ref/%d \"Reference %d\"\n" % (i, i, i))
        return "".join(out)


# Where installed packages keep their Markdown documentation.
DOC_ROOTS = ("/usr/share/doc", "/usr/lib", "/usr/local/lib", "/usr/share")

HOSTILE = {
    "open-brackets": "[",
    "emphasis-pairs": "*a* ",
    "open-stars": "*",
    "underscores": "_a ",
    "link-openers": "[a](",
    "image-openers": "![",
    "backticks": "`a ``",
    "angle-openers": "<a ",
    "entities": "&#x41",
    "quotes": "> ",
    "list-markers": "- ",
    "reference-defs": "[a]: b\n",
    "nested-links": "[[a](b) ",
    "mixed-delimiters": "*_**__a",
}


def real_files():
    found = set()
    for root in DOC_ROOTS:
        for dirpath, _, names in os.walk(root):
            for name in names:
                path = os.path.join(dirpath, name)
                if name.endswith(".md") and os.path.isfile(path) and not os.path.islink(path):
                    found.add(os.path.realpath(path))
    return sorted(found)


def write_real(outdir):
    small = os.path.join(outdir, "small")
    os.makedirs(small, exist_ok=True)
    parts = []
    for i, path in enumerate(real_files()):
        with open(path, "rb") as f:
            data = f.read()
        parts.append(data)
        with open(os.path.join(small, "%04d.md" % i), "wb") as f:
            f.write(data)
    # A blank line between files ends whatever block a file left open.
    with open(os.path.join(outdir, "real.md"), "wb") as f:
        f.write(b"\n\n".join(parts))


def write_hostile(outdir, size):
    for name, unit in HOSTILE.items():
        with open(os.path.join(outdir, "hostile-%s.md" % name), "w", encoding="utf-8", newline="") as f:
            f.write(unit * (size // len(unit)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("outdir", help="directory to write the inputs into (created if missing)")
    parser.add_argument("--size", type=float, default=4.0, help="MB of examples.md and realistic.md (default 4)")
    parser.add_argument("--hostile-size", type=float, default=1.0, help="MB of each hostile-NAME.md (default 1)")
    args = parser.parse_args()
    outdir = args.outdir
    os.makedirs(outdir, exist_ok=True)
    size = int(args.size * 1e6)
    with open(os.path.join(outdir, "examples.md"), "w", encoding="utf-8", newline="") as f:
        f.write(examples_corpus(size))
    with open(os.path.join(outdir, "realistic.md"), "w", encoding="utf-8", newline="") as f:
        f.write(Writer(random.Random(20240530)).document(size))
    write_real(outdir)
    write_hostile(outdir, int(args.hostile_size * 1e6))


if __name__ == "__main__":
    main()
