#!/usr/bin/env python3
"""The size notice on a local terminal, in tmux: at 80 x 24 (xterm's default)
Enter goes on with row 24 left out and every other row exact, and 25 rows
bring it back; on a narrow terminal the notice wraps instead of being cut,
keys it hides are not acted on, and Esc leaves the shell a line of its own."""

import shutil
import unittest

from tmux_harness import as_seen
from viewer_host import Host, record


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class SizeNoticeTest(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.remove)
        self.host.data_file("nsw-bbs.dat", [record(Status=b"Entry %d" % n, SystemName=b"System %d" % n)
                                            for n in range(1, 4)])

    def on_entry_screen(self):
        s = self.host.shell_session('"$0" "$@"; echo "[exit $?]"', "-SNSW")
        self.addCleanup(s.close)
        s.wait_for_text("South Wales")
        s.send_keys("Enter")
        s.wait_for_text("BBS 01 of 03")
        return s

    def resize(self, s, width, height):
        s.tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
        s.width, s.height = width, height

    def test_80_by_24_goes_on_without_row_24_and_gets_it_back(self):
        s = self.on_entry_screen()
        s.settled_screen()
        whole = as_seen(s.cells())
        self.resize(s, 80, 24)
        s.wait_for_text("Please make the terminal at least 80 x 25 (it is 80 x 24). Enter: omit row 24.")
        s.send_keys("Enter")
        s.wait_for_text("BBS 01 of 03")
        s.settled_screen()
        shown = as_seen(s.cells())
        self.assertEqual(shown[:23], whole[:23], "rows 1-23")
        self.assertEqual(shown[23], whole[24], "the key bar on the last row")
        # Keys go on working there.
        s.send_keys("PageDown")
        s.wait_for_text("BBS 02 of 03")
        self.resize(s, 80, 25)
        s.wait_until(lambda: as_seen(s.cells())[23] == whole[23], "row 24 back")
        s.send_keys("PageUp")
        s.wait_for_text("BBS 01 of 03")
        s.settled_screen()
        self.assertEqual(as_seen(s.cells()), whole)

    def test_a_narrow_notice_wraps_hides_keys_and_leaves_a_clean_line(self):
        s = self.on_entry_screen()
        self.resize(s, 40, 20)
        screen = s.wait_for_text("Please make the terminal at least 80")
        lines = [line.rstrip() for line in screen.splitlines() if line.strip()]
        self.assertEqual(" ".join(lines), "Please make the terminal at least 80 x 25 (it is 40 x 20).")
        self.assertTrue(all(len(line) <= 40 for line in lines), lines)
        # What the notice hides is not acted on: keys, nor a click in the
        # pick list it covers.
        s.send_keys("PageDown", "End")
        s.settled_screen()
        self.resize(s, 80, 25)
        s.wait_for_text("BBS 01 of 03")
        s.send_keys("F3")
        s.wait_for_text("Select A BBS")
        pick_list = as_seen(s.cells())
        self.resize(s, 40, 20)
        s.wait_for_text("(it is 40 x 20)")
        s.click(30, 8)
        s.click(30, 8, "right")
        s.settled_screen()
        self.resize(s, 80, 25)
        s.wait_for_text("Select A BBS")
        s.settled_screen()
        self.assertEqual(as_seen(s.cells()), pick_list, "the pick list acted on a hidden click")
        s.send_keys("Escape")
        s.wait_for_text("BBS 01 of 03")
        # A notice shorter than its line: the shell's line after Esc is its own.
        self.resize(s, 79, 24)
        s.wait_for_text("(it is 79 x 24)")
        s.send_keys("Escape")
        screen = s.wait_for_text("[exit 0]")
        self.assertIn("[exit 0]", [line.rstrip() for line in screen.splitlines()], "glued to the notice:\n" + screen)


if __name__ == "__main__":
    unittest.main()
