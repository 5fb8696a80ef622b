#!/usr/bin/env python3
"""Mutation probe of the version reader: random mutants of real modules through CWinFileInfo.

Makes COUNT mutants of the PE files of FOLDER that carry a version resource (deterministic for a seed), each
with one to four changes, mostly to the fields a reader follows (headers, section table, the resource
directories on the way to the version resource, its data entry, the lengths of the tree's nodes), and feeds
them to version_probe (tests/support/VersionProbe.cpp). The probe prints OK or BAD for each file; when it dies,
the file it died on counts as a crash and the probe is started again after it. Reports the counts.

  version_mutation_probe.py --probe build/linux/bin/version_probe --folder /usr/lib/i386-linux-gnu/wine/i386-windows
  version_mutation_probe.py --probe build/windows-i686/bin/version_probe.exe --emulator=cmake/wine-run.sh \
      --path-prefix=Z: --folder ...
  version_mutation_probe.py --probe build/linux-arm64/bin/version_probe --emulator=cmake/qemu-aarch64-run.sh \
      --module build/linux-arm64/fileinfo/fixtures/full.dll

Thousands of mutants take a minute or two under wine; the VersionMutants test runs a few hundred. Mutants
are made and fed in batches so that little disk is used; the crashing ones are kept in WORK/crashes.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

VERSION_KEY = "VS_VERSION_INFO".encode("utf-16-le")


def u16(data, at):
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def fields(data):
    """Where the fields lie that a reader of the version resource follows: (offset, width) pairs of the
    headers, the section table, the resource directories on the way to the version resource, its data
    entry and the lengths of the nodes of its tree."""
    out = []
    try:
        pe = u32(data, 0x3C)
        out += [(0x3C, 4), (pe, 4), (pe + 6, 2), (pe + 20, 2)]
        count, optional_size = u16(data, pe + 6), u16(data, pe + 20)
        optional = pe + 24
        wide = u16(data, optional) == 0x20B
        directories = optional + (112 if wide else 96)
        out += [(optional, 2), (directories - 4, 4), (directories + 16, 4), (directories + 20, 4)]
        rva = u32(data, directories + 16)
        sections = []
        for i in range(count):
            s = optional + optional_size + 40 * i
            va, raw_size, raw = struct.unpack_from("<III", data, s + 12)
            out += [(s + 8, 4), (s + 12, 4), (s + 16, 4), (s + 20, 4)]
            sections.append((va, raw_size, raw))
        base = next((raw - va for va, size, raw in sections if va <= rva < va + size), None)
        if base is None:
            return out
        root = rva + base

        def walk(directory, level, wanted):
            named, ids = u16(data, directory + 12), u16(data, directory + 14)
            out.append((directory + 12, 4))
            for i in range(named + ids):
                entry = directory + 16 + 8 * i
                name, target = u32(data, entry), u32(data, entry + 4)
                if wanted is not None and name != wanted:
                    continue
                out.extend([(entry, 4), (entry + 4, 4)])
                if target & 0x80000000 and level < 2:
                    walk(root + (target & 0x7FFFFFFF), level + 1, 1 if level == 0 else None)
                elif not target & 0x80000000:
                    out.extend([(root + target, 4), (root + target + 4, 4)])

        walk(root, 0, 16)
    except (struct.error, RecursionError):
        pass
    tree = data.find(VERSION_KEY) - 6
    if tree >= 0:
        def nodes(at, end, depth):
            while at + 6 <= end and depth < 6:
                length = u16(data, at)
                out.extend([(at, 2), (at + 2, 2), (at + 4, 2)])
                if length < 6:
                    return
                key = at + 6
                while key + 2 <= at + length and u16(data, key):
                    key += 2
                value = (key + 2 + 3) & ~3
                value_length = u16(data, at + 2) * (2 if u16(data, at + 4) == 1 else 1)
                nodes((value + value_length + 3) & ~3, at + length, depth + 1)
                at = (at + length + 3) & ~3

        try:
            nodes(tree, tree + u16(data, tree), 0)
        except struct.error:
            pass
    return [(at, width) for at, width in out if 0 <= at and at + width <= len(data)]


def corpus(paths, max_size):
    files = []
    for path in paths:
        name = os.path.basename(path)
        if not os.path.isfile(path) or os.path.getsize(path) > max_size:
            continue
        data = open(path, "rb").read()
        if data[:2] == b"MZ" and VERSION_KEY in data:
            files.append((name, data, fields(data)))
    return files


INTERESTING16 = [0, 1, 4, 6, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF]
INTERESTING32 = [0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000, 0x7FFF0000]


def mutate(rng, data, known):
    """One to four changes: most to a field the reader follows (a new value, or the old one moved a
    little), some to any byte; one mutant in twenty is also cut short."""
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        if known and rng.random() < 0.85:
            at, width = rng.choice(known)
        else:
            at, width = rng.randrange(0, len(data)), 1
        if width == 1:
            data[at] = rng.randrange(256)
            continue
        old = int.from_bytes(data[at:at + width], "little")
        top = 1 << (8 * width)
        choices = (INTERESTING16 if width == 2 else INTERESTING32) + [
            (old + rng.randint(-64, 64)) % top, (old * 2 + 1) % top, rng.randrange(top)]
        data[at:at + width] = rng.choice(choices).to_bytes(width, "little")
    if rng.random() < 0.05:
        del data[rng.randrange(0x40, max(0x41, len(data))):]
    return bytes(data)


def run_batch(command, env, paths, prefix):
    """Runs the probe over paths. Returns {path: 'OK' | 'BAD ...' | 'CRASH'}."""
    results = {}
    pending = list(paths)
    while pending:
        feed = "".join(prefix + p + "\n" for p in pending)
        proc = subprocess.run(command, input=feed, capture_output=True, text=True, env=env, errors="replace")
        done = 0
        for line in proc.stdout.splitlines():
            line = line.strip("\r")
            for tag in ("OK ", "BAD "):
                if line.startswith(tag) and done < len(pending):
                    results[pending[done]] = "OK" if tag == "OK " else "BAD" + line[len(tag) + len(prefix) +
                                                                                len(pending[done]):]
                    done += 1
        if done < len(pending):
            results[pending[done]] = "CRASH"
            done += 1
        pending = pending[done:]
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--emulator", action="append", default=[],
                        help="a word of the command that runs the probe (repeated: the emulator and its options)")
    parser.add_argument("--path-prefix", default="", help="put before every path the probe is given (wine: Z:)")
    parser.add_argument("--folder", help="a folder of real modules to mutate")
    parser.add_argument("--module", action="append", default=[], help="a real module to mutate (repeated)")
    parser.add_argument("--count", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--batch", type=int, default=500)
    parser.add_argument("--max-size", type=int, default=512 * 1024)
    parser.add_argument("--work", default=None)
    args = parser.parse_args()

    paths = list(args.module)
    if args.folder and os.path.isdir(args.folder):
        paths += [os.path.join(args.folder, name) for name in sorted(os.listdir(args.folder))]
    files = corpus(paths, args.max_size)
    if not files:
        print("no module with version information in " + (args.folder or " ".join(args.module) or "(none given)"))
        sys.exit(1)  # the corpus was promised by the build: nothing to probe is a failure, not a pass
    work = args.work or tempfile.mkdtemp(prefix="version-probe-")
    os.makedirs(os.path.join(work, "crashes"), exist_ok=True)
    env = dict(os.environ)
    command = args.emulator + [args.probe]
    prefix = args.path_prefix
    totals = {"OK": 0, "BAD": 0, "CRASH": 0}
    bad = {}
    for first in range(0, args.count, args.batch):
        paths = []
        for i in range(first, min(args.count, first + args.batch)):
            rng = random.Random(args.seed * 1000003 + i)
            name, data, known = files[rng.randrange(len(files))]
            path = os.path.join(work, f"m{i:05d}_{name}")
            with open(path, "wb") as out:
                out.write(mutate(rng, data, known))
            paths.append(path)
        for path, result in run_batch(command, env, paths, prefix).items():
            kind = result.split(":")[0]
            totals[kind] += 1
            if kind != "OK":
                bad.setdefault(result, []).append(os.path.basename(path))
                if kind == "CRASH":
                    shutil.copy(path, os.path.join(work, "crashes"))
        for path in paths:
            os.remove(path)
    print(f"modules: {len(files)}, mutants: {args.count}, seed {args.seed}: "
          f"sound {totals['OK']}, unsound answers {totals['BAD']}, crashes {totals['CRASH']}")
    for result, names in sorted(bad.items()):
        print(f"  {result}: {len(names)} (e.g. {', '.join(names[:3])})")
    print(f"crashing mutants kept in {os.path.join(work, 'crashes')}")
    sys.exit(1 if totals["BAD"] or totals["CRASH"] else 0)


if __name__ == "__main__":
    main()
