#!/usr/bin/env python3
"""The F3 pick dialog in a real terminal (tmux) on the demo's New South Wales
list: choosing by arrows, by first letter and by mouse shows the chosen
entry (a click too whose press and release arrive together), and leaving
without a choice puts back exactly the screen it covered."""

import os
import shutil
import sys
import unittest

from demo_data import BIN, DemoLists
from tmux_harness import TmuxSession, as_seen, parse_capture

# Item lines of the list: columns 15-62, rows 6-13; the bar's first cell is
# the right-pointing marker, the name starts two cells in.
LIST_ROWS = range(6, 14)
LIST_COLUMN = 15


def row_text(cells, row, first, last):
    return "".join(c.char for c in cells[row - 1][first - 1:last])


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class PickDialog(DemoLists, unittest.TestCase):
    demo_prefix = "talquire-pick-"

    def setUp(self):
        self.s = TmuxSession([BIN, "-SNSW"], cwd=self.workdir,
                             env={"EZY": os.path.join(self.workdir, "host"), "TERM": "xterm-256color",
                                  "LANG": "C.UTF-8"})
        self.s.start()
        self.addCleanup(self.s.close)
        self.s.wait_for_text("Select A State")
        self.s.send_keys("Enter")
        self.wait_for_entry(1, "Harbour Lights BBS")

    def shown_entry(self):
        cells = self.s.cells()
        return row_text(cells, 2, 65, 76), row_text(cells, 4, 19, 79).rstrip()

    def wait_for_entry(self, number, name):
        want = ("BBS %02d of 24" % number, name)
        self.s.wait_until(lambda: self.shown_entry() == want, "%s, %s, shown" % want)

    def bar(self):
        """The name under the pick list's bar, or None when no bar is drawn."""
        cells = self.s.cells()
        for row in LIST_ROWS:
            if cells[row - 1][LIST_COLUMN - 1].char == "\u25ba":
                return row_text(cells, row, LIST_COLUMN + 2, LIST_COLUMN + 46).rstrip()
        return None

    def wait_for_bar(self, name):
        self.s.wait_until(lambda: self.bar() == name, "the bar on %r" % name)

    def open_pick_list(self):
        self.s.send_keys("F3")
        self.wait_for_bar("Harbour Lights BBS")
        self.s.wait_until(self.s.mouse_reporting, "mouse reporting switched on")

    def test_down_twice_and_enter_shows_the_third_entry(self):
        self.open_pick_list()
        self.s.send_keys("Down", "Down", "Enter")
        self.wait_for_entry(3, "Parramatta Eel Pit")
        self.assertNotIn("Select A BBS", self.s.text())
        self.assertFalse(self.s.mouse_reporting(), "mouse reporting is off outside the pick list")

    def test_a_letter_jumps_to_the_next_name_with_it(self):
        # Names whose first letter or digit is W: items 6 and 22; S: only 24.
        cases = [
            # lower case finds an upper-case first letter, inside the window
            ("w", 6, "Wollongong Steel City BBS"),
            # upper case, and the match lies below the window, which scrolls
            ("S", 24, "Sutherland Shire Switchboard"),
            # the same letter again goes on to the next name that has it
            ("ww", 22, "Wagga Wagga Wireline"),
        ]
        for letter, number, name in cases:
            with self.subTest(letter=letter):
                self.open_pick_list()
                self.s.send_keys(*letter)
                self.wait_for_bar(name)
                self.s.send_keys("Enter")
                self.wait_for_entry(number, name)
                self.s.send_keys("Home")
                self.wait_for_entry(1, "Harbour Lights BBS")

    def test_mouse_moves_the_bar_and_a_left_click_chooses(self):
        self.open_pick_list()
        # The first report only tells the program where the pointer is; each
        # later one moves the bar by the direction it went, one item a move.
        column, row = 40, 12
        self.s.send_mouse(column, row)
        for step, name in [(3, "The Blue Mountains Gateway"), (3, "Parramatta Eel Pit"),
                           (3, "Hunter Valley Vintage"), (3, "Bondi Surf Report"),
                           (-3, "Hunter Valley Vintage")]:
            row += step
            self.s.send_mouse(column, row)
            self.wait_for_bar(name)
        self.s.click(column, row)
        self.wait_for_entry(4, "Hunter Valley Vintage")
        self.assertFalse(self.s.mouse_reporting(), "mouse reporting is off outside the pick list")

    def test_a_click_whose_press_and_release_arrive_in_one_read_chooses(self):
        # ssh and mosh deliver a quick click as one piece.
        self.open_pick_list()
        self.s.send_keys("Down", "Down")
        self.wait_for_bar("Parramatta Eel Pit")
        self.s.send_bytes(b"\x1b[<0;40;13M\x1b[<0;40;13m")
        self.wait_for_entry(3, "Parramatta Eel Pit")
        self.assertNotIn("Select A BBS", self.s.text())

    def test_leaving_without_a_choice_restores_the_screen_exactly(self):
        self.s.send_keys("PageDown")
        self.wait_for_entry(2, "The Blue Mountains Gateway")
        before = as_seen(parse_capture(self.s.settled_screen()))
        for way_out in ["Escape", "right button"]:
            with self.subTest(way_out=way_out):
                self.open_pick_list()
                self.s.send_keys("End")
                self.wait_for_bar("Sutherland Shire Switchboard")
                if way_out == "Escape":
                    self.s.send_keys("Escape")
                else:
                    self.s.click(40, 13, "right")
                self.s.wait_until(lambda: "Select A BBS" not in self.s.text(), "the pick list gone")
                self.assertEqual(as_seen(parse_capture(self.s.settled_screen())), before)
                self.assertEqual(self.shown_entry(), ("BBS 02 of 24", "The Blue Mountains Gateway"))
                self.assertFalse(self.s.mouse_reporting(), "mouse reporting is off outside the pick list")


if __name__ == "__main__":
    if not shutil.which("tmux"):
        print("tmux is not installed", file=sys.stderr)
        sys.exit(1)
    unittest.main(verbosity=2)
