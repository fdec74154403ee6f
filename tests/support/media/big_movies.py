#!/usr/bin/env python3
"""Makes movies of 5 GiB whose essence lies past 4 GiB, sparse: the header and index are real,
the samples those of a small movie ffmpeg made, and the space between them a hole that is never
written. A test that needs them runs this into a temporary folder of its own and removes them.

co64.mov: a QuickTime movie, the header first, with 64-bit chunk offsets ("co64") and a "free"
atom of 64-bit size over the hole before the "mdat".
fragmented.mp4: a fragmented MP4 (offsets from each "moof"), a "free" atom of 64-bit size over
the hole between the movie header and the first fragment.
fragmented_base_offsets.mp4: the same with each track fragment's 64-bit base offset ("tfhd")
naming its place in the file.
Each comes with NAME.ffprobe.json, ffprobe's account of the big file itself.

With --copy SMALL BIG, one movie of another's making (a benchmark's) is made big the same way:
a fragmented one as fragmented.mp4 is, any other as co64.mov is; no account is written.
"""

import argparse
import os
import struct
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from media_probe import ffprobe_program, write_probe  # noqa: E402

# Where the essence ends: the files are this long.
BIG = 5 << 30
CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl"}

SOURCE = ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-f", "lavfi",
          "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-frames:v", "50",
          "-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "2", "-g", "12"]


def atoms(data, start=0, end=None):
    """(type, start, header size, total size) of the atoms of one level."""
    end = len(data) if end is None else end
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            header = 16
        elif size == 0:
            size = end - at
        yield kind, at, header, size
        at += size


def with_co64(data, start, end, shift):
    """The level's atoms again, every "stco" a "co64" of its offsets plus shift, the sizes of the
    containers around them grown to match."""
    out = b""
    for kind, at, header, size in atoms(data, start, end):
        if kind == b"stco":
            count = struct.unpack(">I", data[at + 12:at + 16])[0]
            offsets = struct.unpack(">%dI" % count, data[at + 16:at + 16 + 4 * count])
            body = data[at + 8:at + 12] + struct.pack(">I", count) + b"".join(
                struct.pack(">Q", o + shift) for o in offsets)
            out += struct.pack(">I4s", 8 + len(body), b"co64") + body
        elif kind in CONTAINERS:
            body = with_co64(data, at + header, at + size, shift)
            out += struct.pack(">I4s", 8 + len(body), kind) + body
        else:
            out += data[at:at + size]
    return out


def free64(size):
    return struct.pack(">I4sQ", 1, b"free", size)


def make_co64(small, target):
    top = {kind: (at, header, size) for kind, at, header, size in atoms(small)}
    ftyp = small[top[b"ftyp"][0]:top[b"ftyp"][0] + top[b"ftyp"][2]]
    mdat_at, mdat_header, mdat_size = top[b"mdat"]
    essence = small[mdat_at + mdat_header:mdat_at + mdat_size]
    new_mdat = BIG - 16 - len(essence)
    # The shift moves the essence from after the old "mdat" header to after the new one.
    moov_at, moov_header, moov_size = top[b"moov"]
    body = with_co64(small, moov_at + moov_header, moov_at + moov_size, new_mdat + 16 - (mdat_at + mdat_header))
    moov = struct.pack(">I4s", 8 + len(body), b"moov") + body
    head = ftyp + moov
    with open(target, "wb") as f:
        f.write(head + free64(new_mdat - len(head)))
        f.seek(new_mdat)
        f.write(struct.pack(">I4sQ", 1, b"mdat", 16 + len(essence)) + essence)


def with_base_offsets(data, start, end, shift):
    """The fragments' bytes with every "tfhd" base data offset moved by shift."""
    out = bytearray(data[start:end])
    for kind, at, header, size in atoms(data, start, end):
        if kind in (b"moof", b"traf"):
            inner = with_base_offsets(data, at + header, at + size, shift)
            out[at - start + header:at - start + size] = inner
        elif kind == b"tfhd" and struct.unpack(">I", data[at + 8:at + 12])[0] & 1:
            base = struct.unpack(">Q", data[at + 16:at + 24])[0]
            out[at - start + 16:at - start + 24] = struct.pack(">Q", base + shift)
    return bytes(out)


def make_fragmented(small, target):
    listed = list(atoms(small))
    first_moof = next(at for kind, at, _, _ in listed if kind == b"moof")
    # The fragments and their data, without the random-access index that names their old places.
    fragments_end = max(at + size for kind, at, _, size in listed if kind in (b"moof", b"mdat"))
    hole_at = first_moof
    fragments_at = BIG - (fragments_end - first_moof)
    fragments = with_base_offsets(small, first_moof, fragments_end, fragments_at - first_moof)
    with open(target, "wb") as f:
        f.write(small[:first_moof] + free64(fragments_at - hole_at))
        f.seek(fragments_at)
        f.write(fragments)


def copy(small_path, target):
    with open(small_path, "rb") as f:
        small = f.read()
    if len(small) >= BIG:
        raise SystemExit("%s is not smaller than the big file" % small_path)
    fragmented = any(kind == b"moof" for kind, _, _, _ in atoms(small))
    (make_fragmented if fragmented else make_co64)(small, target)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ffmpeg")
    parser.add_argument("--out")
    parser.add_argument("--copy", nargs=2, metavar=("SMALL", "BIG"))
    args = parser.parse_args()
    if args.copy:
        copy(*args.copy)
        return 0
    if not args.ffmpeg or not args.out:
        parser.error("--ffmpeg and --out, or --copy")
    os.makedirs(args.out, exist_ok=True)
    ffprobe = ffprobe_program(args.ffmpeg)
    made = {
        "co64.mov": (["-c:a", "pcm_s16le", "-ac", "2", "-movflags", "+faststart", "-f", "mov"], make_co64),
        "fragmented.mp4": (["-c:a", "aac", "-ac", "2", "-movflags", "frag_keyframe+empty_moov+default_base_moof",
                            "-f", "mp4"], make_fragmented),
        "fragmented_base_offsets.mp4": (["-c:a", "aac", "-ac", "2", "-movflags", "frag_keyframe+empty_moov",
                                         "-f", "mp4"], make_fragmented),
    }
    for name, (arguments, build) in made.items():
        small = os.path.join(args.out, "small-" + name)
        subprocess.run([args.ffmpeg, "-v", "error", "-y", "-nostdin", *SOURCE, *arguments, small], check=True)
        with open(small, "rb") as f:
            data = f.read()
        os.remove(small)
        target = os.path.join(args.out, name)
        build(data, target)
        write_probe(ffprobe, target, target + ".ffprobe.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
