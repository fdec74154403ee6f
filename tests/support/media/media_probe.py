"""What the media file makers share: files written once through a temporary name, and
ffprobe's account of a file beside it.
"""

import json
import os
import shutil
import subprocess


def write_once(target, produce):
    """Makes target through a temporary name, so a run cut short leaves no half file."""
    if os.path.exists(target):
        return
    partial = target + ".partial"
    produce(partial)
    os.replace(partial, target)


def ffprobe_program(ffmpeg):
    """The ffprobe beside the given ffmpeg, else the one on the path."""
    beside = os.path.join(os.path.dirname(ffmpeg), "ffprobe")
    return beside if os.path.isfile(beside) else shutil.which("ffprobe")


def write_probe(ffprobe, media, target):
    """ffprobe's streams, format and packets of a file as JSON, the file named without its folder."""
    out = subprocess.run([ffprobe, "-v", "error", "-show_streams", "-show_format", "-show_packets", "-of", "json",
                          media], check=True, capture_output=True).stdout
    probe = json.loads(out)
    probe.get("format", {})["filename"] = os.path.basename(media)
    with open(target, "w") as f:
        json.dump(probe, f, indent=1, sort_keys=True)
        f.write("\n")
