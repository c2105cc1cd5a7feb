#!/usr/bin/env python3
"""door_load: many door sessions at once on two cores, beside a door that only echoes.

Usage: door_load.py [--build DIR] [--sessions N,N...] [--runs K] [--rounds R] [--idle S]
                    [--cpus LIST] [--busy-callers] [--against DIR] [--json FILE]

For each N (250 and 1000) and each of K runs (3), load_client (bench/load_client.c) starts N
viewers on the demo lists, each with one end of a socket pair as standard input and output
(a door on standard I/O with TALQUIRE_CHARSET=cp437), pinned to CPUS (the last two of this
machine); then, with the viewers all on the state menu: Enter, the entry screen left idle,
R rounds of a PgDn sent to every session at once, F3 and the pick list left idle, Esc, Esc.
The same N sessions of bench/echo_door.cpp follow in the same run. Reported per N, as the
median of the runs with their range: Pss per session, CPU per key (the viewers' time on a
CPU over the PgDn rounds, from /proc/PID/schedstat, over N x R keys), idle wake-ups per
second of one session (voluntary context switches over the idle interval) on the entry
screen and with the pick list open, and the latency from sending a PgDn to the first byte
of the answer, p50 and p99. Targets (reported, not asserted): 1000 sessions with p99 under
20 ms; CPU per key at most twice the echo door's. With --busy-callers the callers poll
without sleeping in the PgDn rounds, so that no answer has to wake them: what the wake-up of
the callers' idle CPU costs the viewers (on a virtual machine an interrupt between CPUs,
charged to the process that answers) shows as the difference from a run without it.
With --against DIR the viewer of another build directory runs too, each of its runs
interleaved with this build's (in turn first and second), and the difference per pair is
reported: CPU per key moves by several microseconds as the machine's state does, far more
than most changes to the program, and only pairs run back to back tell a change apart.
"""

import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import median  # noqa: E402


def last_two_cpus():
    cpus = sorted(os.sched_getaffinity(0))
    return ",".join(str(c) for c in cpus[-2:])


def door_environment(demo):
    env = {k: v for k, v in os.environ.items()
           if k not in ("TASK", "NO_COLOR", "LC_ALL") and not k.startswith("TALQUIRE_")}
    env.update(EZY=os.path.join(demo, "host"), TALQUIRE_CHARSET="cp437", TERM="dumb")
    return env


def leftovers(group):
    """Processes still in a process group (there should be none)."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] != "Z":
            found.append(int(name))
    return found


def run_client(client, arguments, env, cwd, timeout=300):
    """load_client in a process group of its own, which is ended whatever happens."""
    process = subprocess.Popen([client, *arguments], env=env, cwd=cwd, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = process.communicate(timeout=timeout)
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
    left = leftovers(process.pid)
    if left:
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        raise SystemExit("door_load: processes left running: %s" % left)
    if process.returncode != 0:
        raise SystemExit("door_load: load_client failed: %s" % err.decode(errors="replace"))
    return json.loads(out)


def spread(values, fmt="%.1f"):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    m = median(values)
    if len(values) == 1:
        return fmt % m
    return (fmt + " (" + fmt + "-" + fmt + ")") % (m, min(values), max(values))


ROWS = [
    ("sessions served (every PgDn answered, counter right, exit 0)", lambda r: r["served"], "%d"),
    ("Pss per session, kB", lambda r: r["Pss per session KiB"], "%.0f"),
    ("CPU per key, us", lambda r: r["CPU per key us"], "%.1f"),
    ("page faults per key", lambda r: r["page faults per key"], "%.2f"),
    ("wake-ups per key (waits that ended)", lambda r: r["wake-ups per key"], "%.2f"),
    ("first byte p50, ms", lambda r: r["first byte ms"]["p50"], "%.2f"),
    ("first byte p99, ms", lambda r: r["first byte ms"]["p99"], "%.2f"),
    ("first byte max, ms", lambda r: r["first byte ms"]["max"], "%.2f"),
    ("idle entry screen, wake-ups/s per session", lambda r: r["idle entry screen"]["wakeups per s"], "%.2f"),
    ("idle pick list, wake-ups/s per session", lambda r: r["idle pick list"]["wakeups per s"], "%.2f"),
    ("idle pick list, CPU of all sessions, % of a core",
     lambda r: r["idle pick list"]["cpu fraction"] * 100 * r["sessions"], "%.1f"),
    ("PgDn sent to every caller within, ms (mean of the rounds)",
     lambda r: r["PgDn sent to all within ms"]["mean"], "%.2f"),
    ("client CPU per key (user + system), us",
     lambda r: r["client CPU per key us"]["user"] + r["client CPU per key us"]["system"], "%.1f"),
]


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--sessions", default="250,1000")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--rounds", type=int, default=10)
    p.add_argument("--idle", type=float, default=2.0)
    p.add_argument("--cpus", default=last_two_cpus())
    p.add_argument("--busy-callers", action="store_true")
    p.add_argument("--against", metavar="DIR", help="another build's viewer, run in pairs with this one's")
    p.add_argument("--json")
    args = p.parse_args(argv)
    build = os.path.abspath(args.build)
    client = os.path.join(build, "bench", "load_client")
    viewer = [os.path.join(build, "talquire"), "-SNSW"]
    against = [os.path.join(os.path.abspath(args.against), "talquire"), "-SNSW"] if args.against else None
    echo = [os.path.join(build, "bench", "echo_door")]
    counts = [int(n) for n in args.sessions.split(",")]

    results = {}
    with tempfile.TemporaryDirectory(prefix="door-load-") as demo:
        subprocess.run([os.path.join(ROOT, "scripts", "run-demo"), "--prepare-only", build, demo],
                       check=True, stdout=subprocess.DEVNULL)
        env = door_environment(demo)
        common = ["--rounds", str(args.rounds), "--idle", str(args.idle), "--cpus", args.cpus]
        if args.busy_callers:
            common.append("--busy")
        def run_viewer(n, command):
            v = run_client(client, ["door", "--sessions", str(n), *common, "--counter",
                                    "--ready", "Capital Territory", "--", *command], env, demo)
            v["served"] = (n - v["callers never answered"] - v["wrong counter"]
                           if v["PgDn unanswered"] == 0 and v["exit status 0"] == n else 0)
            return v

        for n in counts:
            results.setdefault(n, {"viewer": [], "echo door": []})
            if against:
                results[n]["against"] = []
            for run in range(args.runs):
                # Viewer and stand-in back to back, so both see the machine as it is.
                if against and run % 2 == 1:
                    results[n]["against"].append(run_viewer(n, against))
                v = run_viewer(n, viewer)
                if against and run % 2 == 0:
                    results[n]["against"].append(run_viewer(n, against))
                e = run_client(client, ["door", "--sessions", str(n), *common, "--no-pick", "--hang-up",
                                        "--ready", "echo door", "--", *echo], env, demo)
                e["served"] = (n - e["callers never answered"]
                               if e["PgDn unanswered"] == 0 and e["exit status 0"] == n else 0)
                results[n]["viewer"].append(v)
                results[n]["echo door"].append(e)

    print("door load: viewers pinned to CPUs %s, %d PgDn rounds, median (range) of %d runs%s"
          % (args.cpus, args.rounds, args.runs, "; callers polling without sleep in the rounds" if args.busy_callers else ""))
    for n in counts:
        print("\n%d sessions" % n)
        print("%-58s %-26s %-26s" % ("", "viewer", "echo door"))
        for label, get, fmt in ROWS:
            cells = []
            for who in ("viewer", "echo door"):
                try:
                    cells.append(spread([get(r) for r in results[n][who]], fmt))
                except (KeyError, TypeError):
                    cells.append("-")
            if label.startswith("idle pick list"):
                cells[1] = "-"
            print("%-58s %-26s %-26s" % (label, cells[0], cells[1]))
        v_cpu = median([r["CPU per key us"] for r in results[n]["viewer"]])
        e_cpu = median([r["CPU per key us"] for r in results[n]["echo door"]])
        p99 = median([r["first byte ms"]["p99"] for r in results[n]["viewer"]])
        print("targets: CPU per key <= 2 x the echo door's: %.2f x; p99 < 20 ms (at 1000): %.1f ms"
              % (v_cpu / e_cpu, p99))
        if against:
            pairs = list(zip(results[n]["viewer"], results[n]["against"]))
            for label, get, unit in (("CPU per key", lambda r: r["CPU per key us"], "us"),
                                     ("first byte p99", lambda r: r["first byte ms"]["p99"], "ms")):
                differences = [get(a) - get(b) for a, b in pairs]
                print("against %s: %s %s %s; this build minus that one, pair by pair: %+.1f (%+.1f to %+.1f)"
                      % (args.against, label, spread([get(b) for _, b in pairs]), unit, median(differences),
                         min(differences), max(differences)))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"cpus": args.cpus, "results": {str(k): v for k, v in results.items()}}, f, indent=1)
    # A session not served is a fault of the program (or the harness), not a figure.
    return 0 if all(r["served"] == n for n in counts for who in results[n].values() for r in who) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
