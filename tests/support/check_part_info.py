#!/usr/bin/env python3
"""Checks a saved part as a user reads it: `keelform info PART --full` opens
the file again, and every block of lines of the expectation file must stand
in what it prints, line after line.

    check_part_info.py KEELFORM PART EXPECTED

EXPECTED holds blocks separated by blank lines; lines starting with '#' are
comments. Texts must match exactly; numbers match within a millionth of the
larger of the two (or of 1), so that "volume 56000000 mm^3" stands for the
volume the kernel measures to the last digit it prints. Exit code 0 when
every block is there, 1 with the blocks missing and the listing otherwise,
2 when EXPECTED holds no block at all.
"""
import re
import subprocess
import sys

NUMBER = re.compile(r"-?\d+(?:\.\d+)?(?:e[-+]?\d+)?")


def split(line):
    """The texts between the numbers and the numbers of a line."""
    return NUMBER.split(line), [float(n) for n in NUMBER.findall(line)]


def same(expected, seen):
    (texts, numbers), (seen_texts, seen_numbers) = split(expected), split(seen)
    if texts != seen_texts or len(numbers) != len(seen_numbers):
        return False
    return all(abs(a - b) <= 1e-6 * max(1.0, abs(a), abs(b)) for a, b in zip(numbers, seen_numbers))


def blocks(text):
    block = []
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if line.strip():
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def found(block, lines):
    return any(
        all(same(b, lines[start + i]) for i, b in enumerate(block)) for start in range(len(lines) - len(block) + 1)
    )


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: check_part_info.py KEELFORM PART EXPECTED\n")
        return 2
    keelform, part, expected = argv[1:]
    run = subprocess.run([keelform, "info", part, "--full"], capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        sys.stderr.write(f"keelform info {part} --full ended with exit code {run.returncode}:\n{run.stderr}")
        return 1
    lines = run.stdout.splitlines()
    with open(expected, encoding="utf-8") as f:
        wanted = list(blocks(f.read()))
    # An expectation file without a line to look for would pass on any part.
    if not wanted:
        sys.stderr.write(f"{expected} holds no lines to look for\n")
        return 2
    missing = [b for b in wanted if not found(b, lines)]
    for b in missing:
        print("missing from the saved part:\n  " + "\n  ".join(b))
    if missing:
        print(f"keelform info {part} --full:\n{run.stdout}")
        return 1
    print(f"{part}: as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
