#!/usr/bin/env python3
"""Makes the media files that the tests read, once per build tree.

Every module media_files_*.py beside this script has make(out_dir, ffmpeg), which makes its
files in out_dir with the given ffmpeg program and skips those it has already made. When any
script here has changed since the files were made, they are all made again.
"""

import argparse
import glob
import hashlib
import importlib
import os
import shutil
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
    scripts = hashlib.sha256()
    for path in sorted(glob.glob(os.path.join(here, "*.py"))):
        with open(path, "rb") as script:
            scripts.update(os.path.basename(path).encode() + b"\0" + script.read())
    stamp = os.path.join(args.out, ".scripts-sha256")
    made_by = None
    if os.path.exists(stamp):
        with open(stamp) as text:
            made_by = text.read().strip()
    if made_by != scripts.hexdigest() and os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out, exist_ok=True)
    for path in sorted(glob.glob(os.path.join(here, "media_files_*.py"))):
        name = os.path.splitext(os.path.basename(path))[0]
        importlib.import_module(name).make(args.out, args.ffmpeg)
    # Written last, so that an interrupted remake starts over.
    with open(stamp, "w") as text:
        text.write(scripts.hexdigest() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
