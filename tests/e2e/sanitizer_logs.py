#!/usr/bin/env python3
"""The sanitizer build's end-to-end tests run the programs in terminals
whose output no test reads whole, so the sanitizers write their reports to
files instead: `clear DIR` empties the directory before the tests, `check
DIR` afterwards fails and shows every report found there."""

import os
import shutil
import sys


def main(mode, directory):
    if mode == "clear":
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
        return 0
    reports = sorted(os.listdir(directory)) if os.path.isdir(directory) else []
    for name in reports:
        with open(os.path.join(directory, name), errors="replace") as f:
            sys.stderr.write("== %s\n%s\n" % (name, f.read()))
    if reports:
        print("%d sanitizer report(s) from the end-to-end tests" % len(reports), file=sys.stderr)
    return 1 if reports else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
