#!/usr/bin/env python3
"""Runs plot_benchmarks.py on the small results in fixtures/ and on broken ones."""
import itertools
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plot_benchmarks  # noqa: E402  (the script, for the figures before they are saved)
import matplotlib  # noqa: E402  (after the script has chosen its backend)

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "plot_benchmarks.py")
FIXTURES = [os.path.join(HERE, "fixtures", name) for name in ("plot_4cpus.json", "plot_2cpus.json")]


def run(args):
    return subprocess.run([sys.executable, SCRIPT] + args, capture_output=True, text=True, timeout=120)


def png_chunks(path):
    """{chunk type: [data]} of a PNG file, each chunk's CRC checked."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG")
    chunks, at = {}, 8
    while at + 12 <= len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise AssertionError(f"{path}: chunk {kind!r} fails its CRC")
        chunks.setdefault(kind.decode("ascii"), []).append(body)
        at += 12 + length
    return chunks


def width_height(chunks):
    return struct.unpack(">II", chunks["IHDR"][0][:8])


def lab(colour):
    """CIELAB of a matplotlib colour (D65)."""
    def linear(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in matplotlib.colors.to_rgb(colour))
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883
    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116
    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def groups_of(family, impls, arguments, runs=6, cpus=4):
    """Results as the script groups them: every implementation at every argument, RUNS costs each."""
    return {(family, impl, str(argument), cpus): [{"time": 10.0 + k + i, "per_item": 10.0 + k + i}
                                                   for k in range(runs)]
            for i, impl in enumerate(impls) for argument in arguments}


def drawn_series(fig):
    """[(label, colour, marker, point xs, bar xs)] of a figure's first panel."""
    ax = fig.axes[0]
    labels = [text.get_text() for text in ax.get_legend().get_texts()]
    found = []
    for label, container in zip(labels, ax.containers):
        line, _caps, (bars,) = container
        found.append((label, line.get_color(), line.get_marker(), list(line.get_xdata()),
                      [segment[0][0] for segment in bars.get_segments()]))
    return found


class PlotBenchmarks(unittest.TestCase):
    def setUp(self):
        self.out = tempfile.TemporaryDirectory()
        self.addCleanup(self.out.cleanup)

    def pngs(self):
        return sorted(n for n in os.listdir(self.out.name) if n.endswith(".png"))

    def test_draws_every_picture_stamped_with_machine_and_commit(self):
        result = run(["--out-dir", self.out.name, "--commit", "abc1234"] + FIXTURES)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.pngs(), ["lock.png", "messages.png", "queue.png"])
        sizes = {}
        for name in self.pngs():
            chunks = png_chunks(os.path.join(self.out.name, name))
            width, height = width_height(chunks)
            self.assertGreater(width, 100)
            self.assertGreater(height, 100)
            self.assertGreater(sum(len(c) for c in chunks["IDAT"]), 5000, f"{name} looks blank")
            text = b"".join(chunks.get("tEXt", [])).decode("latin-1")
            self.assertIn("Fixture CPU", text)
            self.assertIn("abc1234", text)
            self.assertIn("the median of 2 runs, its bar spans the lowest to the highest", text)
            sizes[name] = width
        # The lock results come from a run on 4 CPUs and one on 2: a panel each. The rest ran on 4 only.
        self.assertAlmostEqual(sizes["lock.png"] / sizes["messages.png"], 2, delta=0.1)
        self.assertEqual(sizes["queue.png"], sizes["messages.png"])

    def test_every_series_stands_apart_in_colour_marker_and_place(self):
        # Eight series, as in the messages picture, and ten, past the palette.
        for count in (8, 10):
            with self.subTest(series=count):
                impls = ["Quorvel_Zunta"] + [f"peer_{i}" for i in range(1, count)]
                groups = groups_of("Producers", impls, [1, 2, 4, 15])
                fig, _ = plot_benchmarks.picture(plot_benchmarks.FIGURES["messages"], groups, [4], "stamp")
                self.addCleanup(plot_benchmarks.plt.close, fig)
                found = drawn_series(fig)
                self.assertEqual([f[0] for f in found], impls)
                looks = [(f[1], f[2]) for f in found]
                self.assertEqual(len(set(looks)), count, looks)
                for a, b in itertools.combinations(found[:8], 2):
                    self.assertNotEqual(a[2], b[2], "two of the first eight series share a marker")
                    self.assertGreater(math.dist(lab(a[1]), lab(b[1])), 40, f"{a[0]} and {b[0]} look alike")
                # At each x the series are set apart, in order, each bar at its own point, all near the tick.
                for at, argument in enumerate([1, 2, 4, 15]):
                    xs = [f[3][at] for f in found]
                    self.assertEqual(xs, sorted(xs))
                    self.assertEqual(len(set(xs)), count)
                    for x in xs:
                        self.assertLess(abs(math.log2(x / argument)), 0.5)
                for f in found:
                    self.assertEqual(f[3], f[4], f"{f[0]}: the bars are not at the points")

    def test_queue_sizes_are_categories_and_a_missing_size_leaves_its_place(self):
        groups = groups_of("queue", ["Quorvel_Zunta", "floor"], [0, 16, 4096])
        del groups[("queue", "floor", "0", 4)]
        fig, text = plot_benchmarks.picture(plot_benchmarks.FIGURES["queue"], groups, [4], "stamp")
        self.addCleanup(plot_benchmarks.plt.close, fig)
        ax = fig.axes[0]
        self.assertEqual([t.get_text() for t in ax.get_xticklabels()], ["0", "16", "4096"])
        self.assertIn("categories", ax.get_xlabel())
        subject, floor = drawn_series(fig)
        self.assertEqual([round(x) for x in subject[3]], [0, 1, 2])
        self.assertEqual([round(x) for x in floor[3]], [1, 2])
        self.assertIn("the median of 6 runs", text)
        self.assertIn(text, [t.get_text().replace("\n", " ") for t in fig.texts])

    def test_the_note_gives_the_range_of_runs_when_they_differ(self):
        groups = groups_of("Contended", ["Quorvel_Zunta"], [1, 2])
        groups[("Contended", "Quorvel_Zunta", "2", 4)].pop()
        _, text = plot_benchmarks.picture(plot_benchmarks.FIGURES["lock"], groups, [4], "stamp")
        plot_benchmarks.plt.close("all")
        self.assertTrue(text.startswith("Each point is the median of 5 to 6 runs, its bar spans the lowest to "
                                        "the highest"), text)

    def test_refuses_files_that_are_not_benchmark_results(self):
        good = {"name": "queue/Quorvel_Zunta/0", "run_type": "iteration", "real_time": 8.0, "cpu_time": 8.0,
                "time_unit": "ns"}
        def results(**changes):
            return json.dumps({"benchmarks": [dict(good, **changes)]}).encode()

        cases = {
            "not JSON": b"{\"benchmarks\": [",
            "not UTF-8": b"\xff\xfe{}",
            "a list": json.dumps([good]).encode(),
            "no benchmarks": json.dumps({"context": {}}).encode(),
            "a benchmark that is not an object": json.dumps({"benchmarks": [good, 7]}).encode(),
            "no name": results(name=None),
            "a negative time": results(cpu_time=-1.0),
            "a time that is not a number": results(cpu_time=float("nan")),
            "a time that is text": results(cpu_time="8"),
            "an unknown unit": results(time_unit="fortnight"),
            "no items per second": results(items_per_second=0),
            "a repetition that is text": results(repetition_index="0"),
            "nesting past the parser's depth": b"[" * 100000 + b"]" * 100000,
        }
        for case, content in cases.items():
            with self.subTest(case):
                path = os.path.join(self.out.name, "bad.json")
                with open(path, "wb") as f:
                    f.write(content)
                result = run(["--out-dir", self.out.name, path])
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertTrue(result.stderr.startswith("plot_benchmarks: "), result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertEqual(self.pngs(), [])

    def test_says_so_when_nothing_is_drawn(self):
        path = os.path.join(self.out.name, "other.json")
        failed = {"name": "queue/Quorvel_Zunta/0", "run_type": "iteration", "error_occurred": True}
        other = {"name": "MD5/Quorvel_Zunta/64", "run_type": "iteration", "real_time": 1.0, "cpu_time": 1.0}
        with open(path, "w") as f:
            json.dump({"context": {}, "benchmarks": [failed, other]}, f)
        result = run(["--out-dir", self.out.name, path])
        self.assertEqual(result.returncode, 1)
        self.assertIn("none of the families", result.stderr)
        self.assertEqual(self.pngs(), [])


if __name__ == "__main__":
    unittest.main()
