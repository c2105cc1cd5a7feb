#!/usr/bin/env python3
"""viewer_bench: what the viewer costs a caller on a slow link and a sysop running many nodes.

Usage: viewer_bench.py [--build DIR] [--runs N] [--idle SECONDS] [--callgrind N | --no-callgrind]
                       [--json FILE] [--program CMD...]

Runs the real viewer in an 80 x 25 pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8) on the
demo lists, RUNS times, and prints medians over the runs:
  bytes and write() calls of each frame: the state menu's first frame, Down in the state menu,
  Enter to the first entry, PgDn, F4 (changes nothing), F1 and Esc (help), F3 (pick list),
  Down in the pick list; the latency from a key to the last byte of its frame; lone Esc to exit;
  exec to the last byte of the first frame; peak resident memory (VmHWM); the CPU time of the
  pick list left idle. The minimal program beside it (bench/minimal_viewer.cpp) is measured the
  same way in the same batch for start-up and memory.
With callgrind (valgrind), the instructions of one PgDn and one pick-list move: the viewer runs
the key N and 2N times and the difference is divided by N (the runs wait equally long, so the
idle polling of the pick list cancels out).
--program replaces the viewer's command line (the harness's own test runs it on a stand-in).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession, median  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Frames measured in each run, in order: (label, key).
KEY_STEPS = [
    ("Down in the state menu", "Down"),
    (None, "Up"),  # back to the state the viewer was started on
    ("Enter to the first entry", "Enter"),
    ("PgDn", "PgDn"), ("PgDn", "PgDn"), ("PgDn", "PgDn"), ("PgDn", "PgDn"),
    ("F4 (changes nothing)", "F4"),
    ("F1 (help opens)", "F1"),
    ("Esc (help closes)", "Esc"),
    ("F3 (pick list opens)", "F3"),
    ("Down in the pick list", "Down"), ("Down in the pick list", "Down"),
    ("Down in the pick list", "Down"),
]
FIRST_FRAME = "first frame (state menu)"

# The peers' figures from the issue, on synthetic screens of the same layout (compare.py gives
# the figures on the viewer's own screens): (ncurses, best stream).
PEERS = {
    FIRST_FRAME: (6232, 5893),
    "Enter to the first entry": (3211, 2638),  # entry screen drawn from blank
    "PgDn": (1054, 907),
    "F4 (changes nothing)": (0, 0),
    "F1 (help opens)": (1296, 1040),
    "Esc (help closes)": (639, 535),
    "Down in the state menu": (106, 71),
}


def prepare_demo(build, into):
    subprocess.run([os.path.join(ROOT, "scripts", "run-demo"), "--prepare-only", build, into],
                   check=True, stdout=subprocess.DEVNULL)
    return into


def run_viewer(argv, env, cwd, idle_seconds, quiet=0.08):
    """One run of the scenario; a dict of figures."""
    with PtySession(argv, env=env, cwd=cwd) as s:
        first = s.first_frame(quiet=quiet)
        frames = {FIRST_FRAME: [first]}
        for label, key in KEY_STEPS:
            # A lone Esc is recognised only after its window: wait longer for its frame.
            r = s.key(key, quiet=quiet, silence=0.5 if key != "F4" else 0.3)
            if label:
                frames.setdefault(label, []).append(r)
        cpu0, switches0, t0 = s.cpu_ns(), s.voluntary_switches(), time.monotonic()
        time.sleep(idle_seconds)
        cpu1, switches1, t1 = s.cpu_ns(), s.voluntary_switches(), time.monotonic()
        after_idle = s.key("Down", quiet=quiet)
        frames.setdefault("Down in the pick list after idling", []).append(after_idle)
        rss = s.peak_rss_kb()
        s.key("Esc", quiet=quiet)  # the pick list closes
        esc_exit, exit_bytes = s.exit_after("Esc")
    return {
        "frames": {k: [{"bytes": r.bytes, "writes": r.writes, "latency": r.latency} for r in v]
                   for k, v in frames.items()},
        "exec_to_first_frame": first.latency,
        "esc_to_exit": esc_exit,
        "exit_bytes": exit_bytes,
        "peak_rss_kb": rss,
        "idle_cpu_fraction": (cpu1 - cpu0) / 1e9 / (t1 - t0) if cpu0 is not None else None,
        "idle_wakeups_per_s": ((switches1 - switches0) / (t1 - t0)
                               if switches0 is not None else None),
    }


def run_first_frame(argv, env, cwd, quiet=0.08):
    """The first frame alone (with REP switched on, say)."""
    with PtySession(argv, env=env, cwd=cwd) as s:
        first = s.first_frame(quiet=quiet)
        s.exit_after("Esc")
    return first.bytes


def run_minimal(argv, quiet=0.08):
    with PtySession(argv) as s:
        first = s.first_frame(quiet=quiet)
        rss = s.peak_rss_kb()
        esc_exit, _ = s.exit_after("Esc")
    return {"exec_to_first_frame": first.latency, "peak_rss_kb": rss, "esc_to_exit": esc_exit,
            "first_frame_bytes": first.bytes}


def callgrind_total(argv, env, cwd, keys, waits):
    """Instructions the viewer executes for a key script under callgrind."""
    with tempfile.TemporaryDirectory(prefix="viewer-bench-") as tmp:
        out = os.path.join(tmp, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", "--log-file=" + os.path.join(tmp, "log"),
                   "--callgrind-out-file=" + out, *argv]
        with PtySession(command, env=env, cwd=cwd) as s:
            s.first_frame(quiet=0.5, silence=60)
            for key in keys:
                s.key(key, quiet=0.3, silence=10)
            for _ in range(waits):
                time.sleep(0.3)
            elapsed, _ = s.exit_after("Esc", timeout=60)
            if elapsed is None:
                raise RuntimeError("the viewer did not end under callgrind")
        with open(out) as f:
            for line in f:
                if line.startswith(("summary:", "totals:")):
                    return int(line.split()[1])
    raise RuntimeError("callgrind wrote no totals")


def callgrind_per_key(argv, env, cwd, prefix, key, n, suffix):
    few = callgrind_total(argv, env, cwd, prefix + [key] * n + suffix, n)
    many = callgrind_total(argv, env, cwd, prefix + [key] * (2 * n) + suffix, 0)
    return (many - few) / n


def summarise(runs, minimal, callgrind):
    """Rows of (what, value, unit, reference, target text, ok or None)."""
    rows = []

    def frame_median(label, field):
        values = [f[field] for run in runs for f in run["frames"][label] if f[field] is not None]
        return median(values)

    labels = [FIRST_FRAME] + list(dict.fromkeys(l for l, _ in KEY_STEPS if l))
    late = "Down in the pick list after idling"
    for label in labels:
        size = frame_median(label, "bytes")
        peer = PEERS.get(label)
        if label.startswith("F4"):
            writes = frame_median(label, "writes")
            rows.append((label + ", bytes", size, "B", "ncurses 0", "0", size == 0))
            rows.append((label + ", write() calls", writes, "", "", "0", writes == 0))
            continue
        if peer:
            nc, best = peer
            ok = size <= nc and size <= 1.1 * best
            rows.append((label + ", bytes", size, "B", f"ncurses {nc}, best {best}",
                         f"<= ncurses, <= 1.1 x best ({size / best:.2f})", ok))
        else:
            rows.append((label + ", bytes", size, "B", "", "", None))
    rep = median([r["first_frame_with_rep"] for r in runs if "first_frame_with_rep" in r])
    if rep is not None:
        rows.append(("first frame with TALQUIRE_REPEAT=1, bytes", rep, "B", "best+REP 875",
                     f"<= 1.1 x best+REP ({rep / 875:.2f})", rep <= 1.1 * 875))
    worst_writes = max((f["writes"] for run in runs for label in labels if not label.startswith("F4")
                        for f in run["frames"][label] if f["writes"] is not None), default=None)
    rows.append(("most write() calls in one frame", worst_writes, "", "", "1", worst_writes == 1))
    latencies = [f["latency"] for run in runs for label in labels
                 if label != FIRST_FRAME and not label.startswith(("F4", "Esc"))
                 for f in run["frames"][label] if f["latency"] is not None]
    lat = median(latencies)
    rows.append(("key to last byte of its frame (not Esc)", lat * 1e3 if lat else None, "ms",
                 "dialog 0.4, whiptail 0.3", "<= 1 (indicative)", lat is not None and lat <= 1e-3))
    lat = frame_median(late, "latency")
    rows.append((late + ", latency", lat * 1e3 if lat else None, "ms", "", "<= 1 (indicative)",
                 lat is not None and lat <= 1e-3))
    esc = median([r["esc_to_exit"] for r in runs if r["esc_to_exit"] is not None])
    rows.append(("lone Esc to exit", esc * 1e3 if esc else None, "ms",
                 "dialog 1002, whiptail 502", "< 60", esc is not None and esc < 0.060))
    start = median([r["exec_to_first_frame"] for r in runs])
    floor_start = median([m["exec_to_first_frame"] for m in minimal]) if minimal else None
    if floor_start:
        rows.append(("exec to first frame", start * 1e3, "ms", f"minimal C++ {floor_start * 1e3:.2f}",
                     f"<= 1.3 x minimal ({start / floor_start:.2f})", start <= 1.3 * floor_start))
    else:
        rows.append(("exec to first frame", start * 1e3, "ms", "", "", None))
    rss = median([r["peak_rss_kb"] for r in runs if r["peak_rss_kb"]])
    floor_rss = median([m["peak_rss_kb"] for m in minimal if m["peak_rss_kb"]]) if minimal else None
    if floor_rss:
        rows.append(("peak RSS (VmHWM)", rss, "kB", f"minimal C++ {floor_rss}",
                     f"<= minimal + 300 ({rss - floor_rss:+d})", rss <= floor_rss + 300))
    else:
        rows.append(("peak RSS (VmHWM)", rss, "kB", "", "", None))
    idle = median([r["idle_cpu_fraction"] for r in runs if r["idle_cpu_fraction"] is not None])
    wakes = median([r["idle_wakeups_per_s"] for r in runs if r["idle_wakeups_per_s"] is not None])
    rows.append(("idle pick list, CPU of one core", idle * 100 if idle is not None else None, "%",
                 "", "< 1", idle is not None and idle < 0.01))
    rows.append(("idle pick list, wake-ups", wakes, "/s", "", "", None))
    for what, value in callgrind.items():
        rows.append((what, value, "instr", "", "", None))
    return rows


def print_table(rows):
    def show(v):
        if v is None:
            return "-"
        if isinstance(v, float) and not v.is_integer():
            return f"{v:.2f}" if abs(v) < 100 else f"{v:.0f}"
        return str(int(v))
    print(f"{'measure':44} {'value':>10} {'unit':5} {'reference':28} {'target':34} ok")
    for what, value, unit, ref, target, ok in rows:
        verdict = "" if ok is None else ("yes" if ok else "NO")
        print(f"{what:44} {show(value):>10} {unit:5} {ref:28} {target:34} {verdict}")


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--idle", type=float, default=5.0, help="seconds of idle pick list")
    p.add_argument("--callgrind", type=int, default=5, metavar="N")
    p.add_argument("--no-callgrind", action="store_true")
    p.add_argument("--json")
    p.add_argument("--program", nargs=argparse.REMAINDER)
    args = p.parse_args(argv)

    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory(prefix="viewer-bench-") as tmp:
        if args.program:
            command, env, cwd = args.program, {}, None
            minimal_cmd = None
        else:
            demo = prepare_demo(build, os.path.join(tmp, "demo"))
            command = [os.path.join(build, "talquire"), "-SNSW"]
            env, cwd = {"EZY": os.path.join(demo, "host")}, demo
            minimal_cmd = [os.path.join(build, "bench", "minimal_viewer")]
        runs, minimal = [], []
        for _ in range(args.runs):
            # Interleaved, so both see the same load.
            runs.append(run_viewer(command, env, cwd, args.idle))
            if not args.program:
                runs[-1]["first_frame_with_rep"] = run_first_frame(
                    command, dict(env, TALQUIRE_REPEAT="1"), cwd)
            if minimal_cmd:
                minimal.append(run_minimal(minimal_cmd))
        callgrind = {}
        if not args.no_callgrind and shutil.which("valgrind"):
            n = args.callgrind
            callgrind["instructions per PgDn"] = callgrind_per_key(
                command, env, cwd, ["Enter"], "PgDn", n, [])
            callgrind["instructions per pick-list move"] = callgrind_per_key(
                command, env, cwd, ["Enter", "F3"], "Down", n, ["Esc"])
    rows = summarise(runs, minimal, callgrind)
    print(f"{' '.join(command)}: medians of {args.runs} runs, 80 x 25")
    print_table(rows)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"command": command, "runs": runs, "minimal": minimal,
                       "callgrind": callgrind,
                       "rows": [dict(zip(("what", "value", "unit", "reference", "target", "ok"), r))
                                for r in rows]}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
