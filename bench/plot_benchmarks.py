#!/usr/bin/env python3
"""Draws the benchmarks' results as pictures for the guide, from the JSON files that the benchmark programs
write with --benchmark_out=FILE (Google Benchmark's format):

  queue.png     DataStorage_benchmark: time per packet against payload size, the queue beside its peers;
  lock.png      ThreadLock_benchmark: ns per contended lock operation against threads;
  messages.png  ThreadMessages_benchmark: ns per message against producers.

The lock and message pictures have one panel per CPU count: give the files of a run on every CPU and of a run
under taskset together. Each point is the median of the repetitions, its bar the lowest and the highest; the
series of a picture differ in colour and in marker, and are set a little apart along x so that no bar hides
another. A note under every picture says so, the queue's x axis that its payload sizes are categories, and the
machine and the commit are written under the note and into the PNG metadata.

Usage: plot_benchmarks.py [--out-dir DIR] [--commit REV] [--machine TEXT] FILE.json...
The files are read as untrusted: a file that is not a benchmark result is reported and nothing is drawn."""
import argparse
import json
import math
import os
import subprocess
import sys
import textwrap

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the backend is chosen before pyplot loads)
import matplotlib.ticker  # noqa: E402

MAX_FILE_BYTES = 64 << 20
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
SUBJECT = "Quorvel_Zunta"

# What each picture shows: the family, the implementations in drawing order (None: every one in the files),
# the axis titles, and how a run's cost is read ("time": its time; "per_item": 1e9 / items_per_second).
FIGURES = {
    "queue": dict(family="queue", impls=[SUBJECT, "deque_of_records", "deque_header_in_vector", "floor",
                                         "floor_in_library_grown_ring", "rules_in_library"],
                  x="payload (bytes): categories, one step per size measured, not to scale",
                  y="ns per AddData + GetData pair", cost="time", categories=True,
                  title="The queue in steady state, 1000 packets held"),
    "lock": dict(family="Contended", impls=None, x="threads", y="ns per lock operation (wall)",
                 cost="per_item", title="One lock taken by many threads", categories=False),
    "messages": dict(family="Producers", impls=None, x="producers", y="ns per message (wall)",
                     cost="per_item", title="Many producers, one consumer", categories=False),
}

# Eight colours well apart from one another (at least 45 in CIELAB), and eight markers: the series of a picture
# take them in turn, the library's own first, so no two series look alike; past eight, the markers shift so
# that a colour seen again comes with another marker.
COLOURS = ["#0060C0", "#F09000", "#00A060", "#D00000", "#8030C0", "#000000", "#A0A000", "#F070C0"]
MARKERS = ["o", "s", "^", "D", "v", "P", "X", "*"]
# How far apart the series are set at one x: a fraction of the step between categories, or of an octave.
SPREAD = 0.07


class BadInput(Exception):
    pass


def read_results(path):
    """The file's context and its sound repetition runs as (family, impl, argument, repetition, cost dict)."""
    try:
        size = os.path.getsize(path)
        if size > MAX_FILE_BYTES:
            raise BadInput(f"{path}: {size} bytes, more than a benchmark result has ({MAX_FILE_BYTES})")
        with open(path, "rb") as f:
            data = json.loads(f.read().decode("utf-8"))
    except (OSError, UnicodeDecodeError, ValueError, RecursionError) as e:
        raise BadInput(f"{path}: not a JSON file: {e}") from None
    if not isinstance(data, dict) or not isinstance(data.get("benchmarks"), list):
        raise BadInput(f"{path}: no list of benchmarks")
    context = data.get("context", {})
    if not isinstance(context, dict):
        raise BadInput(f"{path}: the context is not an object")
    runs = []
    for index, entry in enumerate(data["benchmarks"]):
        where = f"{path}: benchmark {index}"
        if not isinstance(entry, dict):
            raise BadInput(f"{where}: not an object")
        if entry.get("run_type", "iteration") != "iteration" or entry.get("error_occurred"):
            continue
        name = entry.get("run_name", entry.get("name"))
        if not isinstance(name, str) or not name:
            raise BadInput(f"{where}: no name")
        unit = entry.get("time_unit", "ns")
        if unit not in UNIT_NS:
            raise BadInput(f"{where}: time unit {unit!r}")
        parts = name.split("/")
        wall = any(p in ("manual_time", "real_time") for p in parts)
        parts = [p for p in parts if p not in ("manual_time", "real_time")
                 and not p.startswith(("iterations:", "repeats:", "min_time:"))]
        if len(parts) < 2:
            continue  # not "<family>/<implementation>[/<argument>]": not one of ours
        time = number(entry.get("real_time" if wall else "cpu_time"), where, "time")
        cost = {"time": time * UNIT_NS[unit]}
        if "items_per_second" in entry:
            cost["per_item"] = 1e9 / number(entry["items_per_second"], where, "items_per_second")
        repetition = entry.get("repetition_index", 0)
        if not isinstance(repetition, int) or isinstance(repetition, bool):
            raise BadInput(f"{where}: repetition_index is not a whole number")
        runs.append((parts[0], parts[1], "/".join(parts[2:]), repetition, cost))
    return context, runs


def number(value, where, what):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise BadInput(f"{where}: {what} {value!r} is not a number")
    if not math.isfinite(value) or value <= 0:
        raise BadInput(f"{where}: {what} {value!r} is not a positive number")
    return float(value)


def median(values):
    s = sorted(values)
    n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2


def cpus_of(context):
    for key in ("qz_cpus_used", "num_cpus"):
        value = context.get(key)
        try:
            cpus = int(value)
        except (TypeError, ValueError):
            continue
        if 0 < cpus < 1 << 16:
            return cpus
    return 0


def machine_of(context):
    model = str(context.get("qz_cpu_model", "") or "").strip()
    host = str(context.get("host_name", "") or "").strip()
    cpus = context.get("num_cpus")
    text = ", ".join(p for p in (model, f"{cpus} CPUs" if isinstance(cpus, int) else "", host) if p)
    return text or "unknown machine"


def plain(text):
    """Text as matplotlib prints it, with no mathtext: names come from the files."""
    return str(text).replace("$", r"\$")[:120]


def argument_value(argument):
    try:
        return int(argument)
    except ValueError:
        return None


def style(index):
    """The colour and marker of a picture's series number INDEX."""
    return COLOURS[index % len(COLOURS)], MARKERS[(index + index // len(COLOURS)) % len(MARKERS)]


def shifted(x, index, count, categories):
    """Where series INDEX of COUNT is drawn at X: centred on it, a little apart from the others."""
    offset = (index - (count - 1) / 2) * SPREAD
    return x + offset if categories else x * 2 ** offset


def note(runs):
    """What a point and its bar are, from the numbers of runs behind the points."""
    counts = sorted(set(runs))
    many = f"{counts[0]}" if len(counts) == 1 else f"{counts[0]} to {counts[-1]}"
    return (f"Each point is the median of {many} runs, its bar spans the lowest to the highest; the series are "
            "set a little apart at each x.")


def series(groups, figure, cpus):
    """{impl: [(x, median, low, high, runs)]} of one figure, for one CPU count."""
    by_impl = {}
    for (family, impl, argument, group_cpus), costs in groups.items():
        if family != figure["family"] or group_cpus != cpus or argument_value(argument) is None:
            continue
        if figure["impls"] is not None and impl not in figure["impls"]:
            continue
        values = [c[figure["cost"]] for c in costs if figure["cost"] in c]
        if values:
            by_impl.setdefault(impl, []).append(
                (argument_value(argument), median(values), min(values), max(values), len(values)))
    order = figure["impls"] or sorted(by_impl, key=lambda i: (i != SUBJECT, i))
    return {impl: sorted(by_impl[impl]) for impl in order if impl in by_impl}


def picture(figure, groups, cpu_counts, stamp):
    """The figure of one picture and its note, or None when the files hold none of its results."""
    panels = [(cpus, series(groups, figure, cpus)) for cpus in cpu_counts]
    panels = [(cpus, lines) for cpus, lines in panels if lines]
    if not panels:
        return None, None
    fig, axes = plt.subplots(1, len(panels), figsize=(6.4 * len(panels), 5.0), squeeze=False, sharey=True)
    runs = []
    for ax, (cpus, lines) in zip(axes[0], panels):
        arguments = sorted({p[0] for points in lines.values() for p in points})
        for index, (impl, points) in enumerate(lines.items()):
            places = [arguments.index(p[0]) if figure["categories"] else p[0] for p in points]
            xs = [shifted(x, index, len(lines), figure["categories"]) for x in places]
            ys = [p[1] for p in points]
            errors = [[p[1] - p[2] for p in points], [p[3] - p[1] for p in points]]
            colour, marker = style(index)
            ax.errorbar(xs, ys, yerr=errors, color=colour, marker=marker, capsize=3, label=plain(impl),
                        linewidth=2.5 if impl == SUBJECT else 1.2, zorder=3 if impl == SUBJECT else 2)
            runs.extend(p[4] for p in points)
        if figure["categories"]:
            ax.set_xticks(range(len(arguments)), [str(a) for a in arguments])
        else:
            ax.set_xscale("log", base=2)
            ax.set_xticks(arguments)
            ax.get_xaxis().set_major_formatter(matplotlib.ticker.ScalarFormatter())
            ax.get_xaxis().set_minor_formatter(matplotlib.ticker.NullFormatter())
        ax.set_yscale("log")
        ax.yaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:g}"))
        low, high = ax.get_ylim()
        if high < 30 * low:  # within a decade or so, the minor ticks need numbers too
            ax.yaxis.set_minor_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:g}"))
        else:
            ax.yaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
        ax.set_xlabel(figure["x"])
        where = f", on {cpus} CPU{'s' if cpus != 1 else ''}" if cpus else ""
        ax.set_title(figure["title"] + where, fontsize=10)
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=8)
    axes[0][0].set_ylabel(figure["y"] + " (lower is better)")
    text = note(runs)
    lines = textwrap.wrap(text, width=110 * len(panels))  # what a panel's width holds at this size
    fig.text(0.01, 0.035, "\n".join(lines), fontsize=8, va="bottom")
    fig.text(0.01, 0.01, plain(stamp), fontsize=7, color="0.3")
    fig.tight_layout(rect=(0, 0.045 + 0.028 * len(lines), 1, 1))
    return fig, text


def draw(name, figure, groups, cpu_counts, stamp, out_dir):
    fig, text = picture(figure, groups, cpu_counts, stamp)
    if fig is None:
        return None
    path = os.path.join(out_dir, f"{name}.png")
    fig.savefig(path, dpi=100, metadata={"Description": f"{text} {stamp}"})
    plt.close(fig)
    return path


def default_commit():
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        return subprocess.run(["git", "-C", here, "describe", "--always", "--dirty"], capture_output=True,
                              text=True, check=True, timeout=10).stdout.strip() or "unknown"
    except (OSError, subprocess.SubprocessError):
        return "unknown"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="+", help="JSON results of --benchmark_out")
    parser.add_argument("--out-dir", default=".", help="where the PNG files go")
    parser.add_argument("--commit", help="the commit measured (default: git describe of this script's tree)")
    parser.add_argument("--machine", help="the machine measured (default: from the files' context)")
    args = parser.parse_args(argv)

    groups, machines = {}, []
    try:
        for path in args.files:
            context, runs = read_results(path)
            cpus = cpus_of(context)
            machines.append(machine_of(context))
            for family, impl, argument, _repetition, cost in runs:
                groups.setdefault((family, impl, argument, cpus), []).append(cost)
    except BadInput as e:
        print(f"plot_benchmarks: {e}", file=sys.stderr)
        return 2
    machine = args.machine or "; ".join(dict.fromkeys(machines))
    stamp = f"machine: {machine}    commit: {args.commit or default_commit()}"
    cpu_counts = sorted({key[3] for key in groups}, reverse=True)
    os.makedirs(args.out_dir, exist_ok=True)
    drawn = (draw(name, figure, groups, cpu_counts, stamp, args.out_dir) for name, figure in FIGURES.items())
    written = [path for path in drawn if path]
    if not written:
        print("plot_benchmarks: the files hold none of the families drawn (queue, Contended, Producers)",
              file=sys.stderr)
        return 1
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
