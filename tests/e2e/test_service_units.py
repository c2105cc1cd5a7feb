#!/usr/bin/env python3
"""The telnet service's systemd units as an install writes them: installed
under a scratch prefix, where their ExecStart names the viewer the install
put there, they pass `systemd-analyze verify` without a word (it exits 0
even on a key it does not know, so the output must be empty too)."""

import os
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("TALQUIRE_BUILD", "")
UNITS = ("talquire-telnet.socket", "talquire-telnet@.service")


class ServiceUnits(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD:
            raise unittest.SkipTest("TALQUIRE_BUILD is not set; run through ctest")
        if not shutil.which("systemd-analyze"):
            raise AssertionError("systemd-analyze is missing (scripts/install-deps installs systemd)")
        cls.scratch = tempfile.mkdtemp(prefix="talquire-units-")
        cls.prefix = os.path.join(cls.scratch, "prefix")
        r = subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix],
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + r.stdout + r.stderr)
        cls.units = [os.path.join(cls.prefix, "lib/systemd/system", u) for u in UNITS]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_exec_start_is_the_installed_viewer(self):
        with open(self.units[1]) as f:
            lines = [l.strip() for l in f if l.startswith("ExecStart=")]
        self.assertEqual(lines, ["ExecStart=" + os.path.join(self.prefix, "bin/talquire")])

    def test_systemd_analyze_verify_is_silent(self):
        # The units' Documentation= page is looked up with man: the installed one.
        env = dict(os.environ, MANPATH=os.path.join(self.prefix, "share/man"), SYSTEMD_LOG_COLOR="0")
        r = subprocess.run(["systemd-analyze", "verify"] + self.units, env=env,
                           capture_output=True, text=True, timeout=120)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))

    def test_a_unit_fault_is_not_silent(self):
        # The check above can fail: a key systemd does not know is reported.
        broken = os.path.join(self.scratch, "talquire-broken@.service")
        with open(self.units[1]) as f, open(broken, "w") as out:
            out.write(f.read().replace("NoNewPrivileges=yes", "NoNewPrivilege=yes"))
        env = dict(os.environ, MANPATH=os.path.join(self.prefix, "share/man"))
        r = subprocess.run(["systemd-analyze", "verify", broken], env=env,
                           capture_output=True, text=True, timeout=120)
        self.assertIn("NoNewPrivilege", r.stdout + r.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
