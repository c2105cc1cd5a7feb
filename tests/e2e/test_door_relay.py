#!/usr/bin/env python3
"""The door behind a BBS that relays its output: many BBS packages turn each
LF a door writes into CR LF, and telnet relays turn CR into CR NUL. The
caller's screen, read by the BBS-terminal model, must be cell for cell the
same through either relay as on a straight link, on the first frame and
after every step of a walk through the program."""

import time
import unittest

from demo_data import BIN, DemoLists
from door_link import Door

RELAYS = {
    "straight": lambda data: data,
    "LF to CR LF": lambda data: data.replace(b"\n", b"\r\n"),
    "CR to CR NUL": lambda data: data.replace(b"\r", b"\r\0"),
}

# SyncTERM's keys: Enter, PgDn, F1, Esc, F3, Down, F2.
STEPS = [("the state menu", b""), ("Enter", b"\r"), ("PgDn", b"\x1b[U"), ("F1", b"\x1bOP"), ("Esc", b"\x1b"),
         ("F3", b"\x1bOR"), ("Down", b"\x1b[B"), ("F2", b"\x1bOQ")]


class RelayedScreen:
    """The terminal model behind a relay: what the door sends is changed
    on its way, then drawn."""

    def __init__(self, screen, relay):
        self.screen, self.relay = screen, relay

    def feed(self, data):
        self.screen.feed(self.relay(data))

    def __getattr__(self, name):  # everything else is the terminal's own
        return getattr(self.screen, name)


def settle(door, quiet=0.3, timeout=10):
    """Reads until the door has sent nothing for `quiet` seconds."""
    deadline = time.monotonic() + timeout
    last = time.monotonic()
    while time.monotonic() - last < quiet:
        if time.monotonic() > deadline:
            raise AssertionError("the door never stopped sending")
        before = len(door.received)
        door.pump(0.05)
        if len(door.received) != before:
            last = time.monotonic()


class DoorRelayTest(DemoLists, unittest.TestCase):
    demo_prefix = "talquire-relay-"

    def test_the_screen_is_the_same_through_every_relay(self):
        doors = {}
        for name, relay in RELAYS.items():
            door = Door(BIN, self.workdir)
            self.addCleanup(door.close)
            screen = door.screen
            door.screen = RelayedScreen(screen, relay)
            doors[name] = (door, screen)
        for what, key in STEPS:
            for door, _ in doors.values():
                door.send(key)
            for door, _ in doors.values():
                settle(door)
            straight = doors["straight"][1]
            self.assertEqual(straight.faults, [], what)
            for name, (door, screen) in doors.items():
                self.assertEqual(screen.faults, [], "%s, %s" % (name, what))
                self.assertEqual(screen.scrolls, 0, "%s, %s: the screen scrolled" % (name, what))
                for row in range(1, 26):
                    self.assertEqual(screen.text(1, row, 80), straight.text(1, row, 80),
                                     "%s, %s: row %d" % (name, what, row))
                self.assertEqual(screen.video_memory(), straight.video_memory(), "%s, %s" % (name, what))
        # The walk got where it should: the pick list open, its bar moved.
        self.assertIsNotNone(doors["straight"][1].find(b"Select A BBS"), doors["straight"][1].text(1, 5, 80))


if __name__ == "__main__":
    unittest.main()
