"""The viewer run as a BBS door: its standard input and output are one end
of a socket pair, as a BBS hands a door the caller's connection; the other
end is read into a model of the caller's terminal."""

import os
import select
import socket
import subprocess
import time

from bbs_terminal import BbsTerminal


class Door:
    """The program on one end of a socket pair, the test on the other."""

    def __init__(self, program, workdir, args=(), charset="cp437"):
        self.link, theirs = socket.socketpair()
        env = {k: v for k, v in os.environ.items() if k not in ("TASK", "NO_COLOR")}
        env.update(EZY=os.path.join(workdir, "host"), TALQUIRE_CHARSET=charset, TERM="dumb")
        self.process = subprocess.Popen([os.path.abspath(program), *args], stdin=theirs, stdout=theirs,
                                        stderr=subprocess.PIPE, cwd=workdir, env=env)
        theirs.close()
        self.screen = BbsTerminal()
        self.received = b""

    def send(self, data):
        self.link.sendall(data)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.link], [], [], left)
            if not ready:
                return
            data = self.link.recv(65536)
            if not data:
                return
            self.received += data
            self.screen.feed(data)
            if self.screen.replies:
                self.link.sendall(self.screen.replies)
                self.screen.replies = b""

    def wait_for(self, condition, what, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition(self.screen):
                return
            self.pump(0.05)
        raise AssertionError(f"never saw {what}; faults {self.screen.faults}")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.link.close()
        self.process.stderr.close()
