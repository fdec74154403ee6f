#!/usr/bin/env python3
"""Makes the media files that the tests read, once per build tree.

Every module media_files_*.py beside this script has a function make(out_dir, ffmpeg) that
writes its files into out_dir, keeping those already made.

    make_media_files.py --ffmpeg PROGRAM --out FOLDER
"""

import argparse
import importlib
import pathlib
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ffmpeg", required=True, help="the ffmpeg program")
    parser.add_argument("--out", required=True, help="the folder the files go into")
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    here = pathlib.Path(__file__).resolve().parent
    sys.path.insert(0, str(here))
    for path in sorted(here.glob("media_files_*.py")):
        importlib.import_module(path.stem).make(str(out), args.ffmpeg)
    return 0


if __name__ == "__main__":
    sys.exit(main())
