#!/usr/bin/env python3
"""telnet_load: many callers of the telnet service at once.

Usage: telnet_load.py [--build DIR] [--callers N] [--pages N] [--workers N] [--json FILE]

Starts the viewer as the telnet service on the demo lists behind
systemd-socket-activate --accept --inetd (one viewer per connection, as the
socket unit does), connects N callers (200) at once, each a BBS terminal
that answers the negotiation as SyncTERM does, and has all of them on the
state menu together. Then every caller presses Enter and pages with PgDn
PAGES times (20), each key sent when its last frame has come, all callers
at the same time. It reports every caller served (the state menu, the first
entry and each page seen, and Esc ending the connection with exit code 0),
the memory of the viewer processes while all are connected (RSS and PSS,
per caller), and the latency from a key to its frame: the time from sending
the key to the read that completed the new entry on the caller's screen
(the callers are shared among WORKERS Python processes, 8, whose own
turn-taking is in the figure; the first byte of the answer is reported
beside it).
"""

import argparse
import json
import multiprocessing
import os
import selectors
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from telnet_service import BbsCaller, Service  # noqa: E402

MENU_LAST_LABEL = b" Capital Territory  "
PGDN = b"\x1b[U"  # as SyncTERM sends it


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


class Caller(BbsCaller):
    """One caller, driven by the shared loop instead of its own waits."""

    def __init__(self, port, index):
        super().__init__(port)
        self.index = index
        self.sock.setblocking(False)
        self.stage = "menu"
        self.counter_at = None
        self.entries = None
        self.expect = None
        self.pages = 0
        self.sent_at = None
        self.first_byte = None
        self.latencies = []
        self.first_bytes = []

    def read(self):
        try:
            data = self.sock.recv(65536)
        except BlockingIOError:
            return False
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return True
        now = time.monotonic()
        if self.sent_at is not None and self.first_byte is None:
            self.first_byte = now - self.sent_at
        self.raw += data
        self._take(data)
        if self.screen.replies:
            self.send(self.screen.replies)
            self.screen.replies = b""
        self.arrived = now
        return True

    def counter(self):
        column, row = self.counter_at
        return self.screen.text(column, row, 12)

    def key(self, data):
        self.sent_at = time.monotonic()
        self.first_byte = None
        self.send(data)


def viewer_processes(parent):
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == parent:
            pids.append(int(name))
    return pids


def memory_kib(pid):
    values = {}
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("Rss", "Pss"):
                    values[key] = int(rest.split()[0])
    except OSError:
        pass
    return values


def run_callers(port, indexes, pages, barrier, results):
    """One worker's share of the callers: all onto the state menu, wait for
    the others (the memory is measured then), page, leave."""
    selector = selectors.DefaultSelector()
    callers = []

    def step(caller):
        s = caller.screen
        if caller.stage == "menu" and s.text(31, 17, 20) == MENU_LAST_LABEL:
            caller.stage = "on menu"
        elif caller.stage == "entering":
            found = s.find(b"BBS 01 of")
            if found:
                caller.counter_at = found
                caller.entries = int(caller.counter()[10:12])
                caller.stage = "paging"
                caller.expect = 2
                caller.key(PGDN)
        elif caller.stage == "paging" and caller.counter()[:9] == b"BBS %02d of" % caller.expect:
            caller.latencies.append(caller.arrived - caller.sent_at)
            caller.first_bytes.append(caller.first_byte)
            caller.pages += 1
            if caller.pages == pages:
                caller.stage = "paged"
            else:
                caller.expect = caller.expect % caller.entries + 1
                caller.key(PGDN)

    def loop(done, what, seconds=120):
        end = time.monotonic() + seconds
        while not all(done(c) for c in callers):
            if time.monotonic() > end:
                stuck = [c.index for c in callers if not done(c)]
                raise RuntimeError("%d callers never got %s (first: %s)" % (len(stuck), what, stuck[:10]))
            for key, _ in selector.select(0.5):
                caller = key.data
                if caller.read():
                    step(caller)

    try:
        for i in indexes:
            caller = Caller(port, i)
            callers.append(caller)
            selector.register(caller.sock, selectors.EVENT_READ, caller)
        loop(lambda c: c.stage == "on menu", "the state menu")
        barrier.wait(120)  # everyone on the menu
        barrier.wait(120)  # memory measured
        for caller in callers:
            caller.stage = "entering"
            caller.send(b"\r\0")
        loop(lambda c: c.stage == "paged", "every page")
        for caller in callers:
            caller.send(b"\x1b")
        loop(lambda c: c.closed, "the end of the connection")
        results.put([(c.index, c.pages, c.closed, len(c.screen.faults), c.latencies, c.first_bytes) for c in callers])
    except Exception as e:  # reported by the parent
        barrier.abort()
        results.put("worker of callers %d-%d: %s" % (indexes[0], indexes[-1], e))
    finally:
        for caller in callers:
            caller.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--callers", type=int, default=200)
    parser.add_argument("--pages", type=int, default=20)
    parser.add_argument("--workers", type=int, default=8, help="client processes sharing the callers")
    parser.add_argument("--json")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "talquire")
    for tool in ("systemd-socket-activate",):
        if not shutil.which(tool):
            sys.exit("telnet_load: %s is missing (scripts/install-deps)" % tool)

    workdir = tempfile.mkdtemp(prefix="talquire-load-")
    subprocess.run([os.path.join(ROOT, "scripts", "run-demo"), "--prepare-only", build, workdir],
                   check=True, stdout=subprocess.DEVNULL)
    service = Service(program, workdir)
    shares = [list(range(args.callers))[w::args.workers] for w in range(args.workers)]
    shares = [share for share in shares if share]
    barrier = multiprocessing.Barrier(len(shares) + 1)
    results = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=run_callers, args=(service.port, share, args.pages, barrier, results))
               for share in shares]
    outcome = []
    try:
        started = time.monotonic()
        for worker in workers:
            worker.start()
        barrier.wait(120)
        all_on_menu = time.monotonic() - started
        viewers = viewer_processes(service.process.pid)
        memory = [memory_kib(pid) for pid in viewers]
        rss = [m["Rss"] for m in memory if "Rss" in m]
        pss = [m["Pss"] for m in memory if "Pss" in m]
        barrier.wait(120)
        for _ in workers:
            got = results.get(timeout=300)
            if isinstance(got, str):
                raise SystemExit("telnet_load: " + got)
            outcome += got
        for worker in workers:
            worker.join(10)
        end = time.monotonic() + 10
        while len(service.viewers_ended()) < args.callers and time.monotonic() < end:
            time.sleep(0.05)
        codes = service.viewers_ended()
    except threading.BrokenBarrierError:
        raise SystemExit("telnet_load: " + results.get(timeout=10))
    finally:
        for worker in workers:
            if worker.is_alive():
                worker.terminate()
        service.stop()
        shutil.rmtree(workdir, ignore_errors=True)

    latencies = [l for o in outcome for l in o[4]]
    first = [l for o in outcome for l in o[5] if l is not None]
    faults = sum(o[3] for o in outcome)
    served = sum(1 for o in outcome if o[1] == args.pages and o[2])
    report = {
        "callers": args.callers,
        "served": served,
        "exit codes 0": codes.count("0"),
        "screen faults": faults,
        "viewer processes at once": len(viewers),
        "all on the state menu after s": round(all_on_menu, 2),
        "RSS per viewer KiB (median, max)": [percentile(rss, 50), max(rss) if rss else None],
        "PSS per viewer KiB (median, max)": [percentile(pss, 50), max(pss) if pss else None],
        "PSS of all viewers MiB": round(sum(pss) / 1024, 1),
        "pages": len(latencies),
        "key to frame ms (p50, p95, p99, max)": [round(1000 * percentile(latencies, p), 1) for p in (50, 95, 99, 100)],
        "key to first byte ms (p50, p95, max)": [round(1000 * percentile(first, p), 1) for p in (50, 95, 100)],
    }
    width = max(len(k) for k in report)
    for key, value in report.items():
        print("%-*s  %s" % (width, key, value))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f, indent=2)
    return 0 if served == args.callers and codes.count("0") == args.callers and faults == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
