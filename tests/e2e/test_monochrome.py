#!/usr/bin/env python3
"""Monochrome screens (NO_COLOR=1, or a terminal without colour such as a
VT100) keep every highlight a colour screen shows: the state menu's bar is
reversed (yellow on cyan in colour) and moves with Down, the help window's
key names are underlined beside its plain text, an entry's labels are apart
from its reversed values."""

import shutil
import unittest

from viewer_host import Host, record

MENU_COLUMN, FIRST_ROW = 32, 10


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class MonochromeTest(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.remove)
        self.host.data_file("wa-bbs.dat", [record(Status=b"Active", SystemName=b"Perth Board")])

    def check(self, **env):
        s = self.host.session("-SWA", **env)
        self.addCleanup(s.close)
        s.wait_for_text("Select A State")

        def bar_row():
            cells = s.cells()
            rows = [r for r in range(8) if cells[FIRST_ROW - 1 + r][MENU_COLUMN - 1].reverse]
            return rows[0] if len(rows) == 1 else rows

        s.wait_until(lambda: bar_row() == 0, "the bar on the first row")
        s.send_keys("Down")
        s.wait_until(lambda: bar_row() == 1, "the bar moved down a row")

        s.send_keys("Up", "Enter")
        s.wait_for_text("Perth Board")
        cells = s.cells()
        label, value = cells[3][5], cells[3][18]  # "System Name", its value
        self.assertEqual((label.char, value.char), ("S", "P"))
        self.assertNotEqual((label.bold, label.underline, label.reverse), (value.bold, value.underline, value.reverse))
        self.assertTrue(value.reverse)

        s.send_keys("F1")
        s.wait_for_text("This Help!")
        row = next(r for r in s.cells() if "".join(c.char for c in r).find("This Help!") >= 0)
        text = "".join(c.char for c in row)
        key, word = row[text.index("F1")], row[text.index("This")]
        self.assertTrue(key.underline and not word.underline, (key, word))

    def test_no_color(self):
        self.check(NO_COLOR="1")

    def test_a_vt100(self):
        self.check(TERM="vt100")


if __name__ == "__main__":
    unittest.main()
