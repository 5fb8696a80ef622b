#!/usr/bin/env python3
"""The peer's side of bench/WinFileInfo_benchmark.cpp: Python's pefile reading, for each file, what the
benchmark reads through CWinFileInfo: the fixed part's file and product versions, the first translation, and
the eight named strings of that translation's string table.

Protocol (one process for the whole benchmark): the first line of standard input names a file that lists the
corpus, one path a line; then each line "run" makes one pass over the corpus, answered by one line with the
number of files that had a FileVersion string. "quit" or end of input ends it."""
import sys

import pefile

KEYS = [b"FileVersion", b"ProductVersion", b"InternalName", b"CompanyName", b"LegalCopyright",
        b"OriginalFilename", b"ProductName", b"FileDescription"]
RESOURCE = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]


def read(path):
    try:
        pe = pefile.PE(path, fast_load=True)
        pe.parse_data_directories(directories=[RESOURCE])
    except pefile.PEFormatError:
        return None
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    versions = None
    if fixed:
        f = fixed[0]
        versions = (f.FileVersionMS, f.FileVersionLS, f.ProductVersionMS, f.ProductVersionLS)
    translation = None
    tables = {}
    for info in getattr(pe, "FileInfo", [[]])[0] if getattr(pe, "FileInfo", None) else []:
        if info.Key == b"VarFileInfo":
            for var in info.Var:
                pairs = var.entry.get(b"Translation")
                if pairs and translation is None:
                    language, code_page = pairs.split()[:2]
                    translation = "%04x%04x" % (int(language, 16), int(code_page, 16))
        elif info.Key == b"StringFileInfo":
            for table in info.StringTable:
                tables.setdefault(table.LangID.decode("ascii", "replace").lower(), table.entries)
    strings = tables.get(translation or "00000000", {})
    values = [strings.get(key) for key in KEYS]
    pe.close()
    return versions, translation, values


def main():
    corpus = [line.strip() for line in open(sys.stdin.readline().strip()) if line.strip()]
    for command in sys.stdin:
        if command.strip() != "run":
            break
        found = 0
        for path in corpus:
            result = read(path)
            if result and result[2][0] is not None:
                found += 1
        sys.stdout.write(f"{found}\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
