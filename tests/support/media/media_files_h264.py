"""H.264 byte streams for the NAL unit parser's tests, in the folder "h264" of the media files.

Each NAME.h264 (Annex B, made by libx264) comes with NAME.units.json: every NAL unit of the file
in order, as libavcodec's header tracer (the trace_headers bitstream filter) reads it, with its
nal_ref_idc, nal_unit_type and, for slices, slice_type; and NAME.frames.json: ffprobe's frames
(the packet position and the picture type).
"""

import json
import os
import re
import shutil
import subprocess

FOLDER = "h264"

SOURCE = ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "24"]

STREAMS = {
    # Constrained baseline: I and P slices only, and several slices per picture.
    "baseline.h264": SOURCE + ["-c:v", "libx264", "-profile:v", "baseline", "-pix_fmt", "yuv420p",
                               "-x264opts", "slices=3:keyint=8"],
    # High with B frames, access unit delimiters and SEI.
    "high.h264": SOURCE + ["-c:v", "libx264", "-profile:v", "high", "-pix_fmt", "yuv420p", "-bf", "3",
                           "-x264opts", "aud=1:keyint=10"],
    # High 4:2:2 at 10 bits: the high-profile fields of the SPS.
    "high422_10.h264": SOURCE + ["-c:v", "libx264", "-profile:v", "high422", "-pix_fmt", "yuv422p10le", "-bf", "2",
                                 "-x264opts", "keyint=12"],
    # Interlaced, top field first (x264 codes its fields in macroblock pairs).
    "interlaced.h264": SOURCE + ["-c:v", "libx264", "-pix_fmt", "yuv420p", "-flags", "+ildct+ilme", "-bf", "2",
                                 "-x264opts", "tff=1:keyint=6:slices=2"],
}

FIELD = re.compile(r"\]\s+\d+\s+(nal_ref_idc|nal_unit_type|slice_type)\s+[01]+ = (\d+)$")


def ffprobe_program(ffmpeg):
    beside = os.path.join(os.path.dirname(ffmpeg), "ffprobe")
    return beside if os.path.isfile(beside) else shutil.which("ffprobe")


def traced_units(ffmpeg, path):
    """Every unit of the file's packets (the demuxer's extradata left out) with its slice type,
    from the fields the tracer prints for each unit in turn."""
    trace = subprocess.run([ffmpeg, "-loglevel", "repeat+trace", "-nostdin", "-i", path, "-c", "copy",
                            "-bsf:v", "trace_headers", "-f", "null", "-"],
                           check=True, capture_output=True, text=True).stderr
    units = []
    in_packets = False
    ref_idc = None
    for line in trace.splitlines():
        if "trace_headers" not in line:
            continue
        if "] Packet:" in line:
            in_packets = True
            continue
        field = FIELD.search(line) if in_packets else None
        if not field:
            continue
        name, value = field.group(1), int(field.group(2))
        if name == "nal_ref_idc":
            ref_idc = value
        elif name == "nal_unit_type":
            units.append({"type": value, "refIdc": ref_idc})
        elif units and units[-1]["type"] in (1, 5, 19) and "sliceType" not in units[-1]:
            units[-1]["sliceType"] = value
    return units


def probed_frames(ffprobe, path):
    out = subprocess.run([ffprobe, "-v", "error", "-show_frames", "-show_entries", "frame=pkt_pos,pict_type",
                          "-of", "json", path], check=True, capture_output=True, text=True).stdout
    return [{"pos": int(f["pkt_pos"]), "pictType": f["pict_type"]} for f in json.loads(out)["frames"]]


def write_json(path, value):
    partial = path + ".partial"
    with open(partial, "w") as f:
        json.dump(value, f, indent=1)
        f.write("\n")
    os.replace(partial, path)


def make(out_dir, ffmpeg):
    folder = os.path.join(out_dir, FOLDER)
    os.makedirs(folder, exist_ok=True)
    ffprobe = ffprobe_program(ffmpeg)
    for name, arguments in STREAMS.items():
        path = os.path.join(folder, name)
        base = os.path.splitext(path)[0]
        if os.path.exists(path) and os.path.exists(base + ".units.json") and os.path.exists(base + ".frames.json"):
            continue
        partial = os.path.join(folder, "part-" + name)
        subprocess.run([ffmpeg, "-v", "error", "-y", "-nostdin"] + arguments + ["-f", "h264", partial], check=True)
        os.replace(partial, path)
        write_json(base + ".units.json", traced_units(ffmpeg, path))
        write_json(base + ".frames.json", probed_frames(ffprobe, path))
