#!/usr/bin/env python3
"""The peer of `zunta md5` in bench/ZuntaTool_benchmark.cpp: md5sum-style hashing of each line of standard
input with Python's hashlib, one digest a line."""
import hashlib
import sys


def main():
    out = sys.stdout.buffer
    for line in sys.stdin.buffer:
        out.write(hashlib.md5(line.rstrip(b"\r\n")).hexdigest().encode("ascii") + b"\n")


if __name__ == "__main__":
    main()
