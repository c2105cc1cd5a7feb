"""The demo's data files and host package in a fresh directory, for the tests
that run the viewer on the demo lists."""

import os
import subprocess
import tempfile


def prepare_demo(source, build, prefix):
    """Makes a directory named from prefix, fills it the way the demo script
    does before it starts the viewer, and gives its path. The caller removes it."""
    directory = tempfile.mkdtemp(prefix=prefix)
    subprocess.run([os.path.join(source, "scripts", "run-demo"), "--prepare-only", build, directory],
                   check=True, stdout=subprocess.DEVNULL)
    return directory
