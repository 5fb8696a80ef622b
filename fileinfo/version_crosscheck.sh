#!/usr/bin/env bash
# Compares the Linux layer's version calls with the system functions under wine, file by file, on every PE
# file of a folder (the build gives wine's own 32-bit libraries, QZ_WINE_MODULES: files nobody here wrote), and
# on the build's fixtures that hold the version resource in several languages (which one the system reads).
# Usage: version_crosscheck.sh LINUX_DUMP WINDOWS_DUMP.exe BUILD_DIR FOLDER
# Fields compared: the fixed part, the translation table and every string of the first string table. Block
# sizes are compared too but only counted: the layer's may be larger when text needs more room in UTF-8.
set -euo pipefail
linux_dump=$1
windows_dump=$2
build=$3
folder=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$build/version-crosscheck
mkdir -p "$work"

"$here/../scripts/wine-prefix.sh" "$build"
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all

: > "$work/files.txt"
for f in "$folder"/*; do
    [ -f "$f" ] && [ "$(head -c 2 "$f")" = MZ ] && echo "$f" >> "$work/files.txt"
done
for f in "$build"/fileinfo/fixtures/languages*.dll; do
    [ -f "$f" ] && echo "$f" >> "$work/files.txt"
done
"$linux_dump" < "$work/files.txt" > "$work/layer.txt"
# Strings come out in UTF-8 on both sides when wine's code page is UTF-8.
sed 's|^|Z:|' "$work/files.txt" | LANG=C.UTF-8 LC_ALL=C.UTF-8 wine "$windows_dump" | tr -d '\r' > "$work/wine.txt"

python3 - "$work/layer.txt" "$work/wine.txt" <<'PY'
import sys

def records(path):
    out, name = {}, None
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("FILE "):
            name = line[5:]
            out[name] = []
        elif name is not None:
            out[name].append(line)
    return out

layer, wine = records(sys.argv[1]), records(sys.argv[2])
fields = sizes = 0
with_version = 0
for name in sorted(set(layer) | set(wine)):
    a, b = layer.get(name, ["missing"]), wine.get(name, ["missing"])
    if any(l.startswith("FIXED ") and l != "FIXED none" for l in b):
        with_version += 1
    fa = [l for l in a if not l.startswith("SIZE ")]
    fb = [l for l in b if not l.startswith("SIZE ")]
    if fa != fb:
        fields += 1
        print(f"DISAGREE {name}")
        for l in fa:
            if l not in fb:
                print(f"  layer: {l}")
        for l in fb:
            if l not in fa:
                print(f"  wine:  {l}")
    elif a != b:
        sizes += 1
        print(f"size differs {name}: layer {a[0]} wine {b[0]}")
print(f"files: {len(set(layer) | set(wine))}, with version information: {with_version}, "
      f"disagreements: {fields}, size differences: {sizes}")
sys.exit(1 if fields else 0)
PY
