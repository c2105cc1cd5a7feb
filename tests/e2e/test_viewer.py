#!/usr/bin/env python3
"""The viewer in a real terminal (tmux): the usage screen left behind with
its colours and the shell's cursor under it, a missing data file's exit
code, and a walk through a state's entries with the help window and the
state menu, ending on a restored terminal."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from tmux_harness import LINE_DRAWING
from viewer_host import record as host_record

BIN = os.environ.get("TALQUIRE_BIN") or os.path.join(
    os.environ.get("TALQUIRE_BUILD", "../../build"), "talquire")


def record(**fields):
    """One record from text fields, written in CP437."""
    return host_record(**{name: text.encode("cp437") for name, text in fields.items()})


# The 16 text-mode colours as SGR colour numbers give them.
SGR_FG = {30 + i: c for i, c in enumerate([0, 4, 2, 6, 1, 5, 3, 7])}
SGR_FG.update({90 + i: c for i, c in enumerate([8, 12, 10, 14, 9, 13, 11, 15])})
SGR_BG = {k + 10: v for k, v in SGR_FG.items()}


def parse_screen(text, rows=25, cols=80):
    """tmux capture-pane -e output as rows of (char, fg, bg) cells."""
    screen = []
    fg, bg, bold = 7, 0, False
    line_drawing = False  # and the line-drawing set too
    for line in text.split("\n")[:rows]:
        cells = []
        pos = 0
        while pos < len(line):
            if line[pos] in "\x0e\x0f":  # the line-drawing set, as tmux captures it
                line_drawing = line[pos] == "\x0e"
                pos += 1
                continue
            m = re.match(r"\x1b\[([0-9;]*)m", line[pos:])
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg, bg, bold = 7, 0, False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 39:
                        fg = 7
                    elif p == 49:
                        bg = 0
                    elif p in SGR_FG:
                        fg = SGR_FG[p]
                    elif p in SGR_BG:
                        bg = SGR_BG[p]
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        value = params[i + 2]
                        value = value if value < 16 else 7
                        # 256-colour indexes 0-15 are in ANSI order, not the PC's
                        pc = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15][value]
                        if p == 38:
                            fg = pc
                        else:
                            bg = pc
                        i += 2
                    i += 1
                pos += m.end()
                continue
            shown_fg = fg + 8 if bold and fg < 8 else fg
            char = LINE_DRAWING.get(line[pos], line[pos]) if line_drawing else line[pos]
            cells.append((char, shown_fg, bg))
            pos += 1
        while len(cells) < cols:
            cells.append((" ", 7, 0))
        screen.append(cells[:cols])
    while len(screen) < rows:
        screen.append([(" ", 7, 0)] * cols)
    return screen


class Terminal:
    """One program in a detached 80 x 25 tmux session."""

    def __init__(self, workdir, env, args):
        self.name = "talquire-e2e-%d-%d" % (os.getpid(), int(time.monotonic() * 1000))
        self.rc_file = os.path.join(workdir, "rc")
        # The program runs from a script, so its exit code is kept and its
        # last screen stays in the pane with the shell's cursor where it left it.
        quote = lambda text: "'" + text.replace("'", "'\\''") + "'"
        script = os.path.join(workdir, "run.sh")
        with open(script, "w") as f:
            for key, value in env.items():
                f.write("export %s=%s\n" % (key, quote(value)))
            f.write(" ".join(quote(a) for a in [BIN] + args) + "\n")
            f.write("echo $? > %s\n" % quote(self.rc_file))
            f.write("exec sleep 600\n")
        if os.path.exists(self.rc_file):
            os.remove(self.rc_file)
        subprocess.run(["tmux", "-f", "/dev/null", "new-session", "-d", "-s", self.name, "-x", "80", "-y", "25",
                        "-c", workdir, "sh " + quote(script)], check=True)

    def keys(self, *keys):
        for key in keys:
            subprocess.run(["tmux", "send-keys", "-t", self.name, key], check=True)
            time.sleep(0.15)

    def text(self):
        return subprocess.run(["tmux", "capture-pane", "-p", "-t", self.name], capture_output=True, text=True,
                              check=True).stdout

    def cells(self):
        out = subprocess.run(["tmux", "capture-pane", "-p", "-e", "-t", self.name], capture_output=True,
                             text=True, check=True).stdout
        return parse_screen(out)

    def cursor(self):
        out = subprocess.run(["tmux", "display-message", "-p", "-t", self.name, "#{cursor_x} #{cursor_y}"],
                             capture_output=True, text=True, check=True).stdout.split()
        return int(out[0]) + 1, int(out[1]) + 1

    def flags(self):
        """Whether the cursor is shown and whether mouse reporting is on."""
        out = subprocess.run(["tmux", "display-message", "-p", "-t", self.name,
                              "#{cursor_flag} #{mouse_any_flag}"],
                             capture_output=True, text=True, check=True).stdout.split()
        return out[0] == "1", out[1] == "1"

    def wait_for(self, what, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if what in self.text():
                return True
            time.sleep(0.05)
        raise AssertionError("never saw %r; screen:\n%s" % (what, self.text()))

    def exit_code(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.rc_file):
                with open(self.rc_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.05)
        raise AssertionError("the program did not end; screen:\n%s" % self.text())

    def close(self):
        subprocess.run(["tmux", "kill-session", "-t", self.name], capture_output=True)


class ViewerInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="talquire-e2e-")
        self.host = os.path.join(self.dir, "bbs")
        os.mkdir(self.host)
        with open(os.path.join(self.host, "CONFIG.EZY"), "wb") as f:
            f.write(b"\0" * 6144)
        with open(os.path.join(self.host, "CONSTANT.EZY"), "wb") as f:
            f.write(b"\0" * 1609)
        self.env = {"EZY": self.host, "TERM": "xterm-256color", "LANG": "C.UTF-8"}
        self.terminals = []

    def tearDown(self):
        for terminal in self.terminals:
            terminal.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_viewer(self, *args):
        terminal = Terminal(self.dir, self.env, list(args))
        self.terminals.append(terminal)
        return terminal

    def test_usage_screen_stays_with_its_colours_and_the_cursor_below_it(self):
        terminal = self.run_viewer("-?")
        self.assertEqual(terminal.exit_code(), 0)
        screen = terminal.cells()
        rule = "\u2550" * 80
        self.assertEqual("".join(c[0] for c in screen[0]), rule)
        self.assertEqual({c[1] for c in screen[0]}, {11})
        self.assertEqual("".join(c[0] for c in screen[1][:6]), "Usage:")
        self.assertEqual({c[1] for c in screen[1][:6]}, {15})
        self.assertEqual("".join(c[0] for c in screen[3][:9]), "TALQUIRE ")
        self.assertEqual({c[1] for c in screen[3][:8]}, {14})
        self.assertEqual("".join(c[0] for c in screen[3][9:41]), "-S[WA|SA|NT|TAS|NSW|VIC|QLD|ACT]")
        self.assertEqual({c[1] for c in screen[3][9:41]}, {12})
        self.assertEqual("".join(c[0] for c in screen[5][:18]), "eg, TALQUIRE -SNSW")
        self.assertEqual({c[1] for c in screen[5][:18]}, {10})
        self.assertEqual("".join(c[0] for c in screen[7][:45]),
                         "defaults to New South Wales on the main Menu.")
        self.assertEqual("".join(c[0] for c in screen[8]), rule)
        self.assertEqual({c[2] for row in screen for c in row}, {0}, "everything on black")
        self.assertEqual(terminal.cursor(), (1, 11))

    def test_usage_screen_through_a_pipe_is_its_rows_as_plain_lines(self):
        # No terminal: no escape sequence, the screen's rows as lines, and
        # nothing of the backdrop that the usage screen cleared away.
        binary = os.environ.get("TALQUIRE_BIN") or os.path.join(
            os.environ.get("TALQUIRE_BUILD", "../../build"), "talquire")
        env = {k: v for k, v in os.environ.items() if k not in ("TALQUIRE_CHARSET", "TASK")}
        env.update(self.env)
        run = subprocess.run([binary, "-?"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 0)
        self.assertNotIn(b"\x1b", run.stdout)
        rule = "\u2550" * 80
        self.assertEqual(run.stdout.decode("utf-8").split("\n"), [
            rule, "Usage:", "", "TALQUIRE -S[WA|SA|NT|TAS|NSW|VIC|QLD|ACT]", "",
            "eg, TALQUIRE -SNSW", "", "defaults to New South Wales on the main Menu.", rule, "", ""])

    def test_missing_data_file_ends_with_exit_code_1(self):
        terminal = self.run_viewer("-STAS")
        terminal.wait_for("Select A State")
        terminal.keys("Enter")
        self.assertEqual(terminal.exit_code(), 1)
        self.assertIn("Error: Input File not found ...", terminal.text())

    def test_walk_through_a_state(self):
        entries = [record(Status="Open", SystemName="First Board", SysOpName="Ann Able", MultiLine="2",
                          PhoneNumbers="(02) 9999 0001"),
                   record(Status="Closed", SystemName="Second Board", SysOpName="Bob"),
                   record(Status="Open", SystemName="Third Board", SysOpName="Cy")]
        with open(os.path.join(self.dir, "nsw-bbs.dat"), "wb") as f:
            f.write(b"".join(entries))
        with open(os.path.join(self.dir, "vic-bbs.dat"), "wb") as f:
            f.write(record(Status="Vic", SystemName="Melbourne Board"))

        terminal = self.run_viewer("-SNSW")
        terminal.wait_for("Select A State")
        terminal.keys("Enter")
        terminal.wait_for("First Board")
        screen = terminal.cells()
        self.assertIn("New South Wales TALQUIRE", terminal.text().split("\n")[0])
        self.assertEqual("".join(c[0] for c in screen[3][18:29]), "First Board")
        self.assertEqual({c[1] for c in screen[3][18:29]}, {0}, "black text")
        self.assertEqual({c[2] for c in screen[3][18:79]}, {3}, "on cyan")
        self.assertEqual({c[2] for c in screen[2][18:79]}, {7}, "on light grey")
        self.assertEqual("".join(c[0] for c in screen[1][64:76]), "BBS 01 of 03")
        self.assertEqual({c[1] for c in screen[1][64:76]}, {14})
        self.assertEqual((screen[24][2][1], screen[24][2][2]), (14, 1), "key bar: yellow on blue")

        terminal.keys("PageDown")
        terminal.wait_for("Second Board")
        terminal.keys("PageDown", "PageDown")
        terminal.wait_for("BBS 01 of 03")
        terminal.keys("PageUp")
        terminal.wait_for("Third Board")
        self.assertNotIn("First Board", terminal.text())

        terminal.keys("F1")
        terminal.wait_for("Pick List of BBSs for NSW")
        terminal.keys("Escape")
        time.sleep(0.3)
        self.assertNotIn("This Help!", terminal.text())
        self.assertIn("Third Board", terminal.text())

        terminal.keys("F2")
        terminal.wait_for("Select A State")
        terminal.keys("Up", "Enter")
        terminal.wait_for("Melbourne Board")
        self.assertIn("Victorian TALQUIRE", terminal.text())
        self.assertIn("BBS 01 of 01", terminal.text())

        terminal.keys("Escape")
        self.assertEqual(terminal.exit_code(), 0)
        self.assertEqual(terminal.text().strip(), "")
        self.assertEqual(terminal.cursor(), (1, 1))
        self.assertEqual(terminal.flags(), (True, False), "cursor shown, mouse reporting off")


if __name__ == "__main__":
    if not shutil.which("tmux"):
        print("tmux is not installed", file=sys.stderr)
        sys.exit(1)
    unittest.main(verbosity=2)
