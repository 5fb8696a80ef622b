#!/usr/bin/env python3
"""Runs plot_soak.py on small samples written here and on broken ones."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "plot_soak.py")
HEADER = ("seconds,address_space_mib,resident_mib,descriptors,threads,live_objects,packets_per_second,"
          "forced_ends,workers_started\n")


def run(args):
    return subprocess.run([sys.executable, SCRIPT] + args, capture_output=True, text=True, timeout=120)


class PlotSoak(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        return path

    def samples(self, name, count):
        rows = "".join(f"{i * 0.5:.2f},1000.0,{200 + i % 3}.5,20,{160 + i % 2},240,400000,{i // 4},{i}\n"
                       for i in range(count))
        return self.write(name, HEADER + rows)

    def test_draws_two_runs_into_one_picture_stamped_with_its_commit(self):
        out = os.path.join(self.dir.name, "soak.png")
        result = run(["--out", out, "--label", "Linux", "--label", "wine", "--commit", "abc123",
                      self.samples("linux.csv", 40), self.samples("wine.csv", 20)])
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, "rb") as f:
            data = f.read()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        self.assertIn(b"commit: abc123", data)

    def test_refuses_what_is_not_a_soaks_samples(self):
        broken = {
            "header.csv": "time,memory\n1,2\n",
            "fields.csv": HEADER + "1,2,3\n2,3,4\n",
            "number.csv": HEADER + "0,1,2,3,4,5,6,7,8\n1,1,x,3,4,5,6,7,8\n",
            "infinite.csv": HEADER + "0,1,2,3,4,5,6,7,8\n1,1,inf,3,4,5,6,7,8\n",
            "backwards.csv": HEADER + "5,1,2,3,4,5,6,7,8\n1,1,2,3,4,5,6,7,8\n",
            "short.csv": HEADER + "0,1,2,3,4,5,6,7,8\n",
            "control.csv": HEADER + "0,1,2,3,4,5,6,7,8\n\x1b[2J,1,2,3,4,5,6,7,8\n",
        }
        for name, text in broken.items():
            with self.subTest(name=name):
                out = os.path.join(self.dir.name, name + ".png")
                result = run(["--out", out, self.write(name, text)])
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(name, result.stderr)
                self.assertNotIn("\x1b", result.stderr)
                self.assertFalse(os.path.exists(out))

    def test_labels_must_match_the_files(self):
        result = run(["--label", "one", self.samples("a.csv", 4), self.samples("b.csv", 4)])
        self.assertEqual(result.returncode, 2)
        self.assertIn("2 files", result.stderr)


if __name__ == "__main__":
    unittest.main()
