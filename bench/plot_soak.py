#!/usr/bin/env python3
"""Draws a soak of the sample host (card_platform --seconds N --samples FILE.csv) as a picture for the guide:
resident memory and threads against time, one line per run, so that a run that is flat once warmed up shows
flat. Give the files of several runs (the Linux hour, the wine ten minutes) to draw them side by side; each
line is labelled with its file's name unless --label gives names, in the order of the files. The machine and
the commit are written on the picture and into its PNG metadata.

Usage: plot_soak.py [--out FILE.png] [--label NAME]... [--commit REV] [--machine TEXT] FILE.csv...
The files are read as untrusted: a file that is not a soak's samples is reported and nothing is drawn."""
import argparse
import csv
import io
import math
import os
import platform
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the backend is chosen before pyplot loads)

from plot_benchmarks import default_commit  # noqa: E402  (beside this file)

MAX_FILE_BYTES = 64 << 20
COLUMNS = ["seconds", "address_space_mib", "resident_mib", "descriptors", "threads", "live_objects",
           "packets_per_second", "forced_ends", "workers_started"]


class BadInput(Exception):
    pass


def read_samples(path):
    """The file's samples as a list of {column: float}, in time order."""
    try:
        size = os.path.getsize(path)
        if size > MAX_FILE_BYTES:
            raise BadInput(f"{path}: {size} bytes, more than a soak's samples are ({MAX_FILE_BYTES})")
        with open(path, "rb") as f:
            text = f.read().decode("ascii")
    except (OSError, UnicodeDecodeError) as e:
        raise BadInput(f"{path}: not a text file of samples: {e}") from None
    rows = list(csv.reader(io.StringIO(text)))
    if not rows or rows[0] != COLUMNS:
        raise BadInput(f"{path}: its first line is not the soak's header ({','.join(COLUMNS)})")
    samples = []
    for number, row in enumerate(rows[1:], start=2):
        if len(row) != len(COLUMNS):
            raise BadInput(f"{path}:{number}: {len(row)} fields, not {len(COLUMNS)}")
        try:
            values = [float(v) for v in row]
        except ValueError:
            raise BadInput(f"{path}:{number}: a field that is not a number") from None
        if not all(math.isfinite(v) for v in values):
            raise BadInput(f"{path}:{number}: a field that is not a finite number")
        if samples and values[0] < samples[-1]["seconds"]:
            raise BadInput(f"{path}:{number}: the time goes back")
        samples.append(dict(zip(COLUMNS, values)))
    if len(samples) < 2:
        raise BadInput(f"{path}: fewer than two samples")
    return samples


def plain(text):
    """The text with nothing but printable ASCII, for the picture."""
    return "".join(c if " " <= c <= "~" else "?" for c in text)


def draw(runs, stamp, out):
    fig, (memory, threads) = plt.subplots(2, 1, figsize=(8.0, 6.4), sharex=True)
    longest = max(run[1][-1]["seconds"] for run in runs)
    scale, unit = (60.0, "minutes") if longest > 300 else (1.0, "seconds")
    for label, samples in runs:
        xs = [s["seconds"] / scale for s in samples]
        memory.plot(xs, [s["resident_mib"] for s in samples], label=plain(label), linewidth=1.5)
        threads.plot(xs, [s["threads"] for s in samples], label=plain(label), linewidth=1.5)
    memory.set_ylabel("resident memory (MiB)")
    memory.set_ylim(bottom=0)
    memory.set_title("The sample host under the soak: resident memory and threads", fontsize=10)
    threads.set_ylabel("threads")
    threads.set_ylim(bottom=0)
    threads.set_xlabel(f"time ({unit})")
    for ax in (memory, threads):
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=8)
    fig.text(0.01, 0.01, plain(stamp), fontsize=7, color="0.3")
    fig.tight_layout(rect=(0, 0.04, 1, 1))
    fig.savefig(out, dpi=100, metadata={"Description": stamp})
    plt.close(fig)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="+", help="CSV samples of card_platform --samples")
    parser.add_argument("--out", default="soak.png", help="the PNG file to write")
    parser.add_argument("--label", action="append", default=[], help="a name for each file's line, in order")
    parser.add_argument("--commit", help="the commit measured (default: git describe of this script's tree)")
    parser.add_argument("--machine", help="the machine measured (default: this one's processor and system)")
    args = parser.parse_args(argv)
    if args.label and len(args.label) != len(args.files):
        print(f"plot_soak: {len(args.label)} labels for {len(args.files)} files", file=sys.stderr)
        return 2
    try:
        runs = [(args.label[i] if args.label else os.path.basename(path), read_samples(path))
                for i, path in enumerate(args.files)]
    except BadInput as e:
        print(f"plot_soak: {plain(str(e))}", file=sys.stderr)
        return 2
    machine = args.machine or f"{platform.machine()} {platform.system()}, {os.cpu_count()} CPUs"
    stamp = f"machine: {machine}    commit: {args.commit or default_commit()}"
    draw(runs, stamp, args.out)
    print(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
