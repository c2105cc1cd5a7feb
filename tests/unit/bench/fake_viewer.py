#!/usr/bin/env python3
"""A stand-in for the viewer with known output: each key of the benchmark's scenario gets a
frame of a fixed size in one write(), F4 gets nothing, a lone Esc closes help or the pick list
and otherwise ends the program. The first frame comes 200 ms after start.
With --spin it busies the CPU while its pick list is open."""

import os
import select
import sys
import time
import tty

FRAMES = {b"\x1b[B": 71, b"\x1b[A": 59, b"\r": 1900, b"\x1b[6~": 907, b"\x1bOS": 0,
          b"\x1bOP": 1040, b"\x1bOR": 1200}
CLOSE = {"help": 535, "pick": 600}
EXIT_BYTES = 10


def frame(n):
    if n:
        os.write(1, b"x" * n)


def main():
    spin = "--spin" in sys.argv
    tty.setraw(0)
    time.sleep(0.2)
    frame(1500)
    mode = "menu"
    while True:
        if spin and mode == "pick":
            while not select.select([0], [], [], 0)[0]:
                pass
        key = os.read(0, 64)
        if not key:
            return 1
        if key == b"\x1b":
            if select.select([0], [], [], 0.05)[0]:
                key += os.read(0, 64)
            elif mode in CLOSE:
                frame(CLOSE[mode])
                mode = "entry"
                continue
            else:
                frame(EXIT_BYTES)
                return 0
        frame(FRAMES.get(key, 0))
        mode = {b"\x1bOP": "help", b"\x1bOR": "pick"}.get(key, mode)


if __name__ == "__main__":
    sys.exit(main())
