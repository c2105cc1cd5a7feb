#!/usr/bin/env python3
"""The viewer benchmark's harness measures what a program really does: run on a stand-in with
known frames it reports exactly those bytes and write() calls, the delays as lower bounds, the
idle CPU of a program that spins, and its verdicts follow the targets."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "bench"))
import viewer_bench  # noqa: E402

FAKE = [sys.executable, os.path.join(HERE, "fake_viewer.py")]


class HarnessMeasuresAKnownProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = viewer_bench.run_viewer(FAKE, {}, None, idle_seconds=0.5)

    def test_bytes_and_writes_of_every_frame(self):
        expected = {
            viewer_bench.FIRST_FRAME: 1500,
            "Down in the state menu": 71,
            "Enter to the first entry": 1900,
            "PgDn": 907,
            "F4 (changes nothing)": 0,
            "F1 (help opens)": 1040,
            "Esc (help closes)": 535,
            "F3 (pick list opens)": 1200,
            "Down in the pick list": 71,
        }
        frames = self.run_["frames"]
        for label, size in expected.items():
            with self.subTest(label):
                self.assertTrue(frames[label])
                for f in frames[label]:
                    self.assertEqual(f["bytes"], size)
                    self.assertEqual(f["writes"], 1 if size else 0)
                    if size:
                        self.assertGreater(f["latency"], 0)
                    else:
                        self.assertIsNone(f["latency"])
        self.assertEqual(len(frames["PgDn"]), 4)

    def test_delays_memory_and_exit(self):
        r = self.run_
        self.assertGreaterEqual(r["exec_to_first_frame"], 0.2)
        self.assertLess(r["exec_to_first_frame"], 2.0)
        # The lone Esc that closes help waits out its 50 ms window first.
        self.assertGreaterEqual(r["frames"]["Esc (help closes)"][0]["latency"], 0.05)
        self.assertGreaterEqual(r["esc_to_exit"], 0.05)
        self.assertLess(r["esc_to_exit"], 1.0)
        self.assertEqual(r["exit_bytes"], 10)
        self.assertGreater(r["peak_rss_kb"], 1000)  # a Python interpreter
        self.assertLess(r["idle_cpu_fraction"], 0.2)  # it sleeps in read()

    def test_a_spinning_program_shows_its_cpu(self):
        spinning = viewer_bench.run_viewer(FAKE + ["--spin"], {}, None, idle_seconds=0.5)
        self.assertGreater(spinning["idle_cpu_fraction"], 0.5)


class Verdicts(unittest.TestCase):
    def rows(self, pgdn, f4_writes):
        run = {
            "frames": {viewer_bench.FIRST_FRAME: [{"bytes": 5000, "writes": 1, "latency": 0.004}],
                       "PgDn": [{"bytes": pgdn, "writes": 1, "latency": 0.0005}],
                       "F4 (changes nothing)": [{"bytes": 0, "writes": f4_writes, "latency": None}]},
            "exec_to_first_frame": 0.004, "esc_to_exit": 0.052, "peak_rss_kb": 3200,
            "idle_cpu_fraction": 0.001, "idle_wakeups_per_s": 10.0}
        minimal = [{"exec_to_first_frame": 0.004, "peak_rss_kb": 3100}]
        labels = {l for l, _ in viewer_bench.KEY_STEPS if l} | {
            "Down in the pick list after idling"}
        for label in labels:
            run["frames"].setdefault(label, [{"bytes": 50, "writes": 1, "latency": 0.0005}])
        return {what: ok for what, _, _, _, _, ok in viewer_bench.summarise([run], minimal, {})}

    def test_targets(self):
        good = self.rows(pgdn=950, f4_writes=0)
        self.assertTrue(good["PgDn, bytes"])
        self.assertTrue(good["F4 (changes nothing), write() calls"])
        self.assertTrue(good["exec to first frame"])
        bad = self.rows(pgdn=1055, f4_writes=1)
        self.assertFalse(bad["PgDn, bytes"], "above ncurses")
        self.assertFalse(self.rows(pgdn=1000, f4_writes=0)["PgDn, bytes"], "over 1.1 x best")
        self.assertFalse(bad["F4 (changes nothing), write() calls"])


if __name__ == "__main__":
    unittest.main()
