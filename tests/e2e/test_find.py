#!/usr/bin/env python3
"""Finding an entry in a real terminal (tmux): "/" with a text in a later
entry and in an earlier one (the search wraps), n and N, a miss that names
the other states holding the text and opens one of them, Esc leaving the
screen cell for cell as it was, and UTF-8 typed into the prompt."""

import shutil
import time
import unittest

from tmux_harness import as_seen, parse_capture
from viewer_host import Host, record


def entry(name, **fields):
    return record(Status=name.encode("cp437"), SystemName=name.encode("cp437"),
                  **{k: v.encode("cp437") for k, v in fields.items()})


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class FindTest(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.remove)
        self.host.data_file("nsw-bbs.dat", [
            entry("Harbour Lights BBS", BbsSoftware="Maximus 2.02"),
            entry("Bondi Surf Report", Information1="Surf and modem chatter"),
            entry("Kings Cross Exchange"),
            entry("Manly MODEM Beach"),
            entry("The Caf\u00e9 Connection"),
        ])
        self.host.data_file("vic-bbs.dat", [entry("Yarra Bend"), entry("Wombat Flat Online")])
        self.host.data_file("qld-bbs.dat", [entry("Brisbane River"), entry("Daintree Link", BbsLocation="Wombat Creek"),
                                            entry("Cairns Reef", Information2="wombats welcome")])
        self.s = self.host.session("-SNSW")
        self.addCleanup(self.s.close)
        self.s.wait_for_text("South Wales")
        self.s.send_keys("Enter")
        self.s.wait_for_text("BBS 01 of 05")

    def shown(self, name, counter):
        self.s.wait_for_text("BBS %s of" % counter)
        self.assertIn("[" + name, self.s.wait_for_text(name))

    def find(self, text):
        self.s.send_keys("/")
        self.s.wait_for_text("Enter finds, Esc returns")
        self.s.send_keys("-l", text)
        self.s.send_keys("Enter")

    def test_found_later_and_earlier_then_n_and_N(self):
        self.find("modem")
        self.shown("Bondi Surf Report", "02")
        self.assertNotIn("Enter finds", self.s.text())
        self.s.send_keys("n")
        self.shown("Manly MODEM Beach", "04")
        self.s.send_keys("n")
        self.shown("Bondi Surf Report", "02")  # wrapped past the last entry
        self.s.send_keys("N")
        self.shown("Manly MODEM Beach", "04")
        self.s.send_keys("N")
        self.shown("Bondi Surf Report", "02")
        # From entry 2 a text only entry 1 holds is found by wrapping.
        self.find("MAXIMUS")
        self.shown("Harbour Lights BBS", "01")

    def test_a_miss_names_the_other_states_and_opens_one(self):
        self.find("wombat")
        self.s.wait_for_text("Not in New South Wales. Found in: VIC 1, QLD 2")
        self.s.send_keys("Q", "l", "D")
        self.s.wait_for_text("Queensland TALQUIRE")
        self.shown("Daintree Link", "02")
        self.s.send_keys("n")
        self.shown("Cairns Reef", "03")

    def seen(self):
        """The settled screen as a person sees it, cell for cell."""
        return as_seen(parse_capture(self.s.settled_screen()))

    def test_esc_leaves_the_screen_cell_for_cell(self):
        before = self.seen()
        self.s.send_keys("/")
        self.s.wait_for_text("Enter finds, Esc returns")
        self.s.send_keys("-l", "modem")
        self.s.wait_for_text("modem")
        self.s.send_keys("Escape")
        self.s.wait_until(lambda: "Enter finds" not in self.s.text(), "the prompt closing")
        self.assertEqual(self.seen(), before)
        self.assertEqual(self.s.pane("#{cursor_flag}"), "0", "the cursor hidden again")

        self.find("platypus")
        self.s.wait_for_text("Not in New South Wales or any other state.")
        self.s.send_keys("Escape")
        self.s.wait_until(lambda: "Not in" not in self.s.text(), "the popup closing")
        self.assertEqual(self.seen(), before)

    def test_utf8_typed_into_the_prompt(self):
        self.s.send_keys("/")
        self.s.wait_for_text("Enter finds, Esc returns")
        self.s.send_bytes("CAF\u00c9".encode("utf-8"))
        self.s.wait_for_text("CAF\u00c9")
        self.s.send_keys("Enter")
        self.shown("The Caf\u00e9 Connection", "05")


if __name__ == "__main__":
    unittest.main()
