#!/usr/bin/env python3
"""Writes the resource scripts of two fixtures whose version information is exactly at the reader's 4096-byte
limit and just over it, under the sizing rule of one target's GetFileVersionInfoSizeA:

  windows  2 x the resource length + 4 (what the system functions report);
  layer    tree + 4 + the larger of the tree and its narrow (UTF-8) text (the Linux layer).

The padding is one string value. Under the layer rule it is made of Chinese characters (3 bytes each in UTF-8,
2 in the tree), so that the narrow text is what decides the size. The tree's length is computed here the way
the resource compiler lays it out; the tests check the resulting size against the real call."""
import argparse

LIMIT = 4096


def align4(n):
    return (n + 3) & ~3


def node_length(key, value_bytes, children):
    """Length of a node (without trailing padding), children given as their lengths."""
    end = align4(6 + 2 * (len(key) + 1)) + value_bytes
    for child in children:
        end = align4(end) + child
    return end


def layout(ascii_count, wide_count):
    """(tree length, narrow bytes) of the fixture with that padding."""
    version = "6, 0, 0, 0"
    units = ascii_count + wide_count + 1
    strings = [node_length("FileVersion", 2 * (len(version) + 1), []), node_length("Comments", 2 * units, [])]
    table = node_length("080403a8", 0, strings)
    string_info = node_length("StringFileInfo", 0, [table])
    var_info = node_length("VarFileInfo", 0, [node_length("Translation", 4, [])])
    tree = node_length("VS_VERSION_INFO", 52, [var_info, string_info])
    # Text nodes: VarFileInfo, StringFileInfo, the table (1 byte each) and the two strings.
    narrow = 3 + (len(version) + 1) + (ascii_count + 3 * wide_count + 1)
    return tree, narrow


def size(rule, ascii_count, wide_count):
    tree, narrow = layout(ascii_count, wide_count)
    if rule == "windows":
        return 2 * tree + 4
    return tree + 4 + max(tree, narrow)


def padding_for(rule, at_least, exact):
    """The smallest padding whose size is `at_least` (exactly, when exact) or more."""
    best = None
    for wide in range(0, 2000):
        if rule == "windows" and wide > 0:
            break
        for ascii_count in range(0, 2000 if rule == "windows" else 8):
            s = size(rule, ascii_count, wide)
            if s == at_least or (not exact and s > at_least):
                if best is None or s < best[0]:
                    best = (s, ascii_count, wide)
    if best is None:
        raise SystemExit(f"no padding gives {at_least} under the {rule} rule")
    return best


def script(ascii_count, wide_count):
    text = "z" * ascii_count + "\\x6e38" * wide_count
    return f"""1 VERSIONINFO
FILEVERSION 6, 0, 0, 0
PRODUCTVERSION 6, 0, 0, 0
BEGIN
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x0804, 0x03A8
    END
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "080403a8"
        BEGIN
            VALUE "FileVersion", "6, 0, 0, 0"
            VALUE "Comments", L"{text}"
        END
    END
END
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rule", choices=["windows", "layer"], required=True)
    parser.add_argument("--at", required=True, help="script whose size is exactly the limit")
    parser.add_argument("--over", required=True, help="script whose size is the next one above the limit")
    args = parser.parse_args()
    _, a, w = padding_for(args.rule, LIMIT, exact=True)
    with open(args.at, "w", encoding="ascii") as f:
        f.write(script(a, w))
    _, a, w = padding_for(args.rule, LIMIT + 1, exact=False)
    with open(args.over, "w", encoding="ascii") as f:
        f.write(script(a, w))


if __name__ == "__main__":
    main()
