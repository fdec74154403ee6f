#!/usr/bin/env python3
"""Makes the media files that the tests read, once per build tree.

Every module media_files_*.py beside this script has make(out_dir, ffmpeg), which makes its
files in out_dir with the given ffmpeg program and skips those it has already made.
"""

import argparse
import glob
import importlib
import os
import sys

# Imports from the source tree leave no compiled files there.
sys.dont_write_bytecode = True


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ffmpeg", required=True, help="the ffmpeg program")
    parser.add_argument("--out", required=True, help="the folder the files go to")
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    os.makedirs(args.out, exist_ok=True)
    for path in sorted(glob.glob(os.path.join(here, "media_files_*.py"))):
        name = os.path.splitext(os.path.basename(path))[0]
        importlib.import_module(name).make(args.out, args.ffmpeg)
    return 0


if __name__ == "__main__":
    sys.exit(main())
