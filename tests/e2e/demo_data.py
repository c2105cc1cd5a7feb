"""The demo's data files and host package in a fresh directory, for the tests
that run the viewer on the demo lists; and where those tests find the source
tree, the build and the viewer (ctest names them, TALQUIRE_SOURCE,
TALQUIRE_BUILD and TALQUIRE_BIN; by hand they default to this tree)."""

import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TALQUIRE_SOURCE") or os.path.join(HERE, "..", "..")
BUILD = os.environ.get("TALQUIRE_BUILD") or os.path.join(SOURCE, "build")
BIN = os.path.abspath(os.environ.get("TALQUIRE_BIN") or os.path.join(BUILD, "talquire"))


def prepare_demo(source, build, prefix):
    """Makes a directory named from prefix, fills it the way the demo script
    does before it starts the viewer, and gives its path. The caller removes it."""
    directory = tempfile.mkdtemp(prefix=prefix)
    subprocess.run([os.path.join(source, "scripts", "run-demo"), "--prepare-only", build, directory],
                   check=True, stdout=subprocess.DEVNULL)
    return directory


class DemoLists:
    """For a unittest.TestCase, listed before it among the bases: one demo
    directory for the whole class in cls.workdir, named from demo_prefix and
    removed after the class's last test."""

    demo_prefix = "talquire-demo-"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.workdir = prepare_demo(SOURCE, BUILD, cls.demo_prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.workdir, ignore_errors=True)
        super().tearDownClass()
