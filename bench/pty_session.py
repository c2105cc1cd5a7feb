"""A full-screen program in its own 80 x 25 pseudo-terminal, for the benchmarks.

PtySession starts the program, sends keys and collects what it writes in response: the bytes,
the time of the last byte, and the number of write() calls the program made meanwhile (from
/proc/PID/io). It also reads the program's peak resident memory and CPU time from /proc.

A response is all output until the terminal has been quiet for `quiet` seconds after it began;
a key with no output within `silence` seconds has an empty response.
"""

import fcntl
import os
import select
import signal
import struct
import termios
import time

KEYS = {
    "Up": b"\x1b[A", "Down": b"\x1b[B", "Right": b"\x1b[C", "Left": b"\x1b[D",
    "Home": b"\x1b[H", "End": b"\x1b[F", "PgUp": b"\x1b[5~", "PgDn": b"\x1b[6~",
    "F1": b"\x1bOP", "F2": b"\x1bOQ", "F3": b"\x1bOR", "F4": b"\x1bOS",
    "Esc": b"\x1b", "Enter": b"\r", "Tab": b"\t", "Space": b" ",
}
# In application cursor-key mode the arrows and Home/End arrive as SS3.
APPLICATION_KEYS = {name: b"\x1bO" + KEYS[name][2:] for name in
                    ("Up", "Down", "Right", "Left", "Home", "End")}


def median(values):
    values = sorted(values)
    if not values:
        return None
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2


class Response:
    def __init__(self, data, latency, writes):
        self.data = data          # the bytes written
        self.latency = latency    # seconds from the key to the last byte, None when silent
        self.writes = writes      # write() calls made meanwhile, None when unknown

    @property
    def bytes(self):
        return len(self.data)


class PtySession:
    def __init__(self, argv, env=None, cwd=None, columns=80, rows=25):
        child_env = {k: v for k, v in os.environ.items()
                     if k not in ("LC_ALL", "LINES", "COLUMNS", "NO_COLOR")}
        child_env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8"})
        child_env.update(env or {})
        stamp_r, stamp_w = os.pipe()
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.close(stamp_r)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                if slave > 2:
                    os.close(slave)
                if cwd:
                    os.chdir(cwd)
                # The clock is read just before exec, so the harness's fork is not counted.
                os.write(stamp_w, str(time.monotonic_ns()).encode())
                os.close(stamp_w)
                os.execvpe(argv[0], argv, child_env)
            finally:
                os._exit(127)
        os.close(slave)
        os.close(stamp_w)
        self.pid = pid
        self.fd = master
        self.exec_ns = int(os.read(stamp_r, 64) or 0)
        os.close(stamp_r)
        self.status = None
        self.application_keys = False
        self.transcript = bytearray()

    # -- output -----------------------------------------------------------------------------

    def _note_modes(self, data):
        # The cursor-key mode decides how the arrows are sent, as in xterm.
        tail = bytes(self.transcript[-8:]) + data
        for on, off in ((b"\x1b[?1h", b"\x1b[?1l"),):
            a, b = tail.rfind(on), tail.rfind(off)
            if a > b:
                self.application_keys = True
            elif b > a:
                self.application_keys = False

    def collect(self, quiet, silence, since_ns):
        """Output until quiet; returns (data, ns of the last byte or None)."""
        data = bytearray()
        last = None
        deadline = since_ns + int(silence * 1e9)
        while True:
            now = time.monotonic_ns()
            limit = (last + int(quiet * 1e9)) if last is not None else deadline
            if now >= limit:
                break
            ready, _, _ = select.select([self.fd], [], [], (limit - now) / 1e9)
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:  # the program has gone and the pty with it
                break
            if not chunk:
                break
            last = time.monotonic_ns()
            self._note_modes(chunk)
            data += chunk
            self.transcript += chunk
        return bytes(data), last

    def first_frame(self, quiet=0.1, silence=5.0):
        writes = self.write_calls()
        data, last = self.collect(quiet, silence, self.exec_ns)
        latency = (last - self.exec_ns) / 1e9 if last is not None else None
        return Response(data, latency, self._delta(writes))

    def key(self, name, quiet=0.1, silence=0.5):
        """Sends one key (a name from KEYS, or bytes) and collects its response."""
        if isinstance(name, bytes):
            seq = name
        else:
            seq = (APPLICATION_KEYS.get(name) if self.application_keys else None) or KEYS[name]
        writes = self.write_calls()
        sent = time.monotonic_ns()
        os.write(self.fd, seq)
        data, last = self.collect(quiet, silence, sent)
        latency = (last - sent) / 1e9 if last is not None else None
        return Response(data, latency, self._delta(writes))

    def _delta(self, before):
        after = self.write_calls()
        return after - before if before is not None and after is not None else None

    # -- the process --------------------------------------------------------------------------

    def _proc(self, name):
        try:
            with open(f"/proc/{self.pid}/{name}") as f:
                return f.read()
        except OSError:
            return None

    def write_calls(self):
        text = self._proc("io")
        if not text:
            return None
        for line in text.splitlines():
            if line.startswith("syscw:"):
                return int(line.split()[1])
        return None

    def peak_rss_kb(self):
        text = self._proc("status")
        for line in (text or "").splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
        return None

    def voluntary_switches(self):
        text = self._proc("status")
        for line in (text or "").splitlines():
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
        return None

    def cpu_ns(self):
        """CPU time used so far, user and system, from the scheduler's nanosecond count."""
        text = self._proc("schedstat")
        if text:
            return int(text.split()[0])
        stat = self._proc("stat")
        if not stat:
            return None
        fields = stat[stat.rindex(")") + 2:].split()
        ticks = int(fields[11]) + int(fields[12])
        return ticks * 1_000_000_000 // os.sysconf("SC_CLK_TCK")

    def exit_after(self, name, timeout=5.0):
        """Sends a key that should end the program; returns (seconds to exit or None, bytes)."""
        sent = time.monotonic_ns()
        os.write(self.fd, KEYS[name] if isinstance(name, str) else name)
        data = bytearray()
        pidfd = os.pidfd_open(self.pid)
        watch = [self.fd, pidfd]
        exited = None
        deadline = sent + int(timeout * 1e9)
        try:
            while exited is None and time.monotonic_ns() < deadline:
                ready, _, _ = select.select(watch, [], [], (deadline - time.monotonic_ns()) / 1e9)
                if pidfd in ready:
                    exited = time.monotonic_ns()
                if self.fd in ready:
                    chunk = self._read_some()
                    if chunk:
                        data += chunk
                    else:
                        watch = [pidfd]  # the pty closed; the exit itself is what counts
            # Whatever was still in the pty when the program went.
            while self.fd in watch and select.select([self.fd], [], [], 0)[0]:
                chunk = self._read_some()
                if not chunk:
                    break
                data += chunk
        finally:
            os.close(pidfd)
        if exited is None:
            self.close()
            return None, len(data)
        self._reap()
        return (exited - sent) / 1e9, len(data)

    def _read_some(self):
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            return b""
        self.transcript += chunk
        return chunk

    def _reap(self):
        if self.status is None:
            _, self.status = os.waitpid(self.pid, 0)

    def close(self):
        if self.status is None:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.kill(self.pid, sig)
                except ProcessLookupError:
                    break
                end = time.monotonic() + 1.0
                while time.monotonic() < end:
                    pid, status = os.waitpid(self.pid, os.WNOHANG)
                    if pid:
                        self.status = status
                        break
                    time.sleep(0.01)
                if self.status is not None:
                    break
        try:
            os.close(self.fd)
        except OSError:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
