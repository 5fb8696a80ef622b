#!/usr/bin/env python3
"""Runs plot_benchmarks.py on the small results in fixtures/ and on broken ones."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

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
            sizes[name] = width
        # The lock results come from a run on 4 CPUs and one on 2: a panel each. The rest ran on 4 only.
        self.assertAlmostEqual(sizes["lock.png"] / sizes["messages.png"], 2, delta=0.1)
        self.assertEqual(sizes["queue.png"], sizes["messages.png"])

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
