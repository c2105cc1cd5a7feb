#!/usr/bin/env python3
"""A terminal whose locale is not UTF-8 (LANG=C): the screen arrives as
ASCII with the lines, corners and shades in the terminal's VT100
line-drawing set, never a byte of UTF-8; the square bullets of the title
are ASCII stars; typed bytes are read in the locale's character set."""

import shutil
import unittest

from viewer_host import Host, record


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class LocaleTest(unittest.TestCase):
    def test_c_locale_gets_ascii_and_line_drawing(self):
        host = Host()
        self.addCleanup(host.remove)
        host.data_file("nsw-bbs.dat", [record(Status=b"Active", SystemName=b"Harbour Lights")])
        s = host.session("-SNSW", LANG="C", LC_ALL="C", TERM="xterm")
        self.addCleanup(s.close)
        s.wait_for_text("Select A State")
        cells = s.cells()
        self.assertEqual(cells[0][0].char, "\u2592", "the backdrop's shade, from the line-drawing set")
        self.assertEqual(cells[8][29].char, "\u250c", "the menu's double corner as the set's single one")
        s.send_keys("Enter")
        s.wait_for_text("Harbour Lights")
        text = s.text()
        self.assertIn("*** New South Wales TALQUIRE ***", text)
        self.assertEqual(cells[0][0].char, "\u2592")
        rule = [c.char for c in s.cells()[1][:60]]
        self.assertEqual(set(rule), {"\u2500"}, "the rule under the title")
        # Nothing but ASCII and the line-drawing cells reached the screen.
        for row in s.cells():
            for c in row:
                self.assertTrue(ord(c.char) < 0x80 or c.char in "\u2592\u250c\u2510\u2514\u2518\u2500\u2502"
                                "\u251c\u2524\u252c\u2534\u253c", repr(c.char))


if __name__ == "__main__":
    unittest.main()
