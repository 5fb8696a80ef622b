#!/usr/bin/env python3
"""Checks that every C++ block of the guide is a piece of the example program that the build compiles and
the tests run: each block's lines, without their indentation, appear one after another in the example.
Lines that are only "..." stand for code the block leaves out and match any run of lines."""
import re
import sys


def blocks(markdown):
    return re.findall(r"^```cpp\n(.*?)^```", markdown, flags=re.S | re.M)


def appears(block, source):
    wanted = [line.strip() for line in block.splitlines() if line.strip()]
    parts, part = [], []
    for line in wanted:
        if line == "...":
            parts.append(part)
            part = []
        else:
            part.append(line)
    parts.append(part)
    start = 0
    for part in parts:
        if not part:
            continue
        found = next((i for i in range(start, len(source) - len(part) + 1) if source[i:i + len(part)] == part), -1)
        if found < 0:
            return False
        start = found + len(part)
    return True


def main():
    guide_path, example_path = sys.argv[1], sys.argv[2]
    with open(guide_path, encoding="utf-8") as f:
        guide = f.read()
    with open(example_path, encoding="utf-8") as f:
        source = [line.strip() for line in f.read().splitlines() if line.strip()]
    found = blocks(guide)
    missing = [b for b in found if not appears(b, source)]
    for block in missing:
        print(f"{guide_path}: this block is not in {example_path}:\n{block}")
    print(f"{guide_path}: {len(found) - len(missing)} of {len(found)} C++ blocks are pieces of the example")
    return 1 if missing or not found else 0


if __name__ == "__main__":
    sys.exit(main())
