"""MOV and MP4 files for the MOV reader's tests, in the folder "mov" of the media files.

Files made with ffmpeg are checked against ffprobe by the tests. Files written with the atom
writer (atoms.py) come with "<name>.json", what a reader must find in them. Every file gets
"<name>.atoms.json", its atoms as the writer's own walker sees them (containers walked down).
"""

import hashlib
import json
import os
import random
import subprocess

import atoms

FOLDER = "mov"

# Each file: the ffmpeg arguments after the program and before the output name.
FFMPEG_FILES = {
    # H.264 with B-frames (composition offsets and an edit list) and 16-bit PCM.
    "h264_bframes_pcm.mov": [
        "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.48",
        "-frames:v", "12", "-c:v", "libx264", "-bf", "2", "-g", "6", "-pix_fmt", "yuv420p",
        "-c:a", "pcm_s16le", "-ac", "1"],
    # H.264 with AAC, whose sample description holds an elementary stream descriptor.
    "h264_aac.mp4": [
        "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.48",
        "-frames:v", "12", "-c:v", "libx264", "-bf", "2", "-g", "6", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-ac", "2", "-b:a", "64k"],
    # A 37-minute recording (one frame a minute) at a 1 MHz time scale: past 2^31 units, so the
    # media header and the edit list are written in their 64-bit versions.
    "h264_long_v1.mp4": [
        "-f", "lavfi", "-i", "testsrc=size=32x32:rate=1/60",
        "-frames:v", "37", "-c:v", "libx264", "-bf", "2", "-g", "6", "-pix_fmt", "yuv420p",
        "-video_track_timescale", "1000000", "-movie_timescale", "1000000"],
    # Timecode tracks at 25 and at 30000/1001 drop-frame.
    "timecode_25.mov": [
        "-f", "lavfi", "-i", "testsrc=size=32x32:rate=25",
        "-frames:v", "5", "-c:v", "mpeg4", "-timecode", "10:00:00:00"],
    "timecode_2997df.mov": [
        "-f", "lavfi", "-i", "testsrc=size=32x32:rate=30000/1001",
        "-frames:v", "5", "-c:v", "mpeg4", "-timecode", "01:00:00;02"],
    # CEA-608 captions from a Scenarist file ("c608" samples of varying durations).
    "captions_c608.mov": [
        "-f", "lavfi", "-i", "testsrc=size=32x32:rate=30000/1001", "-i", "{captions}",
        "-frames:v", "90", "-c:v", "mpeg4", "-c:s", "copy"],
    # A fragmented movie: an empty header, then one fragment per key frame.
    "fragmented.mp4": [
        "-f", "lavfi", "-i", "testsrc=size=32x32:rate=25",
        "-frames:v", "12", "-c:v", "libx264", "-bf", "0", "-g", "4", "-pix_fmt", "yuv420p",
        "-movflags", "frag_keyframe+empty_moov"],
}

# Three captions: two lines shown, cleared, and a third line.
SCENARIST = (
    "Scenarist_SCC V1.0\n\n"
    "00:00:00:00\t9420 9420 94ae 94ae 9452 9452 97a1 97a1 c845 4c4c cf20 942c 942c 8080 8080 942f 942f\n\n"
    "00:00:01:00\t942c 942c\n\n"
    "00:00:02:00\t9420 9420 94ae 94ae 9452 9452 d7cf d2cc c480 942f 942f\n\n"
)

# The frame number of 01:00:00;02 at 30000/1001 drop-frame.
DROP_FRAME_START = 107894


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def walk_tree(data, start, end):
    tree = []
    for kind, header_start, content_start, content_size, _ in atoms.walk(data, start, end):
        node = {"type": kind.hex(), "start": header_start, "contentStart": content_start,
                "contentSize": content_size}
        if kind in atoms.CONTAINERS or kind == b"meta":
            node["children"] = walk_tree(data, content_start, min(end, content_start + content_size))
        tree.append(node)
    return tree


def describe_atoms(path):
    with open(path, "rb") as f:
        data = f.read()
    text = json.dumps(walk_tree(data, 0, len(data)), indent=1).encode()
    write_if_changed(path + ".atoms.json", text)


def make_with_ffmpeg(folder, ffmpeg, name, arguments):
    path = os.path.join(folder, name)
    stamp_path = path + ".args"
    stamp = hashlib.sha256(json.dumps([ffmpeg] + arguments).encode()).hexdigest()
    if os.path.exists(path) and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            if f.read() == stamp:
                return
    temporary = os.path.join(folder, "part-" + name)
    subprocess.run([ffmpeg, "-v", "error", "-y", "-nostdin"] + arguments + [temporary], check=True)
    os.replace(temporary, path)
    with open(stamp_path, "w") as f:
        f.write(stamp)


def cdat(pairs):
    """A CEA-608 caption sample: byte pairs in a "cdat" atom."""
    return atoms.atom("cdat", bytes(pairs))


def ccdp(index):
    """A CEA-708 caption sample: a caption distribution packet in a "ccdp" atom."""
    body = bytes([0x96, 0x69, 0x10, 0x4F, 0x43, (index >> 8) & 0xFF, index & 0xFF, 0x72, 0xE2]) + bytes(6)
    return atoms.atom("ccdp", body)


def variable_rate_movie():
    """A video track of many duration runs, irregular chunks and 64-bit chunk offsets; a c608
    track of varying and a c708 track of constant durations; a timecode track whose description
    is exactly 17 bytes long."""
    rng = random.Random(67)
    choices = [1001, 2002, 500, 1500, 3003, 1, 40000]
    durations = []
    while len(durations) < 300:
        d = rng.choice([c for c in choices if not durations or c != durations[-1]])
        durations += [d] * rng.randint(1, 6)
    durations = durations[:300]
    sizes = [rng.randint(1, 200) for _ in durations]
    chunks = []
    while sum(chunks) < len(durations):
        chunks.append(min(rng.randint(1, 7), len(durations) - sum(chunks)))
    video = atoms.Track("video", 30000, durations, sizes, chunks, sync=list(range(1, 301, 10)),
                        edits=[(sum(durations) // 50, 0)], wide_offsets=True)

    c608_samples = [cdat([0x94, 0x20, 0x94, 0x20, 0xC8, 0x45, 0x4C, 0x4C][: 2 + 2 * (i % 4)]) for i in range(20)]
    c608 = atoms.Track("c608", 30000, [1001] * 12 + [2002] * 3 + [1001] * 4 + [5005],
                       [len(s) for s in c608_samples], [4, 4, 4, 4, 4],
                       sample_bytes=lambda i: c608_samples[i])
    c708_samples = [ccdp(i) for i in range(20)]
    c708 = atoms.Track("c708", 30000, [1001] * 20, [len(s) for s in c708_samples], [5, 5, 5, 5],
                       sample_bytes=lambda i: c708_samples[i])
    tmcd = atoms.Track("tmcd", 30000, [sum(durations)], [4], [1],
                       specific=atoms.tmcd_specific(flags=1, timescale=30000, frame_duration=1001, frames=30,
                                                    length=17),
                       sample_bytes=lambda i: atoms.i32(DROP_FRAME_START))
    user_data = atoms.udta({b"\xa9nam": "vfr runs", b"\xa9cmt": "written by atoms.py"})
    data, described = atoms.movie([video, c608, c708, tmcd], movie_timescale=600, extra_moov=[user_data],
                                  large_mdat=True)
    described["tracks"][3]["timecode"] = DROP_FRAME_START
    described["tracks"][3]["dropFrame"] = True
    return data, described


def fragmented_movie():
    """A movie whose header holds the first sample of its one track, followed by two fragments
    of three and four samples (sizes per sample, data offsets from a base offset)."""
    sizes = [300, 40, 41, 42, 200, 43, 44, 45]
    duration = 1001
    ftyp = atoms.atom("ftyp", b"isom", atoms.u32(0x200), b"isom")
    first = bytes([0x11] * sizes[0])

    def moov(first_offset):
        stbl = atoms.atom(
            "stbl", atoms.stsd([atoms.sample_entry("avc1", atoms.visual_specific())]),
            atoms.stts([(1, duration)]), atoms.stsc([(1, 1)]), atoms.stsz([sizes[0]]),
            atoms.stco([first_offset]), atoms.stss([1]))
        minf = atoms.atom("minf", atoms.vmhd(), atoms.dinf(), stbl)
        mdia = atoms.atom("mdia", atoms.mdhd(30000, duration), atoms.hdlr("mhlr", "vide"), minf)
        trak = atoms.atom("trak", atoms.tkhd(1, 0), mdia)
        return atoms.atom("moov", atoms.mvhd(600, 0), trak)

    header = atoms.atom("mdat", first)
    size = len(moov(0))
    first_offset = len(ftyp) + size + 8
    data = ftyp + moov(first_offset) + header
    samples = [{"time": 0, "offset": first_offset, "size": sizes[0], "duration": duration, "composition": 0}]
    runs = [sizes[1:4], sizes[4:]]
    index = 1
    for sequence, run in enumerate(runs, start=1):
        payload = b"".join(bytes([0x20 + index + k] * s) for k, s in enumerate(run))

        def moof(base):
            traf = atoms.atom("traf", atoms.tfhd(1, base), atoms.trun(0, sizes=run))
            return atoms.atom("moof", atoms.mfhd(sequence), traf)

        base = len(data) + len(moof(0)) + 8
        data += moof(base) + atoms.atom("mdat", payload)
        offset = base
        for s in run:
            samples.append({"time": index * duration, "offset": offset, "size": s, "duration": duration,
                            "composition": 0})
            offset += s
            index += 1
    sync = [1, 2, 5]
    described = {"movie_timescale": 600, "tracks": [
        {"kind": "video", "code": "avc1", "timescale": 30000, "samples": samples, "sync": sync, "edits": None}]}
    return data, described


def compressed_movie():
    """A movie whose header is compressed ("cmov"), its chunk offsets pointing into the file."""
    video = atoms.Track("video", 2500, [100] * 6, [10, 20, 30, 40, 50, 60], [2, 2, 2], sync=[1, 4],
                        code="mp4v")
    return atoms.movie([video], movie_timescale=1000, compressed=True)


def damaged_stts_movie():
    """The variable-rate movie with the video track's "stts" count raised past what its atom
    holds: that track is refused, the others stay readable."""
    data, described = variable_rate_movie()
    stts = atoms.find(data, "moov/trak/mdia/minf/stbl/stts")
    data = atoms.poke32(data, stts[2] + 4, 0x10000000)
    described["tracks"][0]["refused"] = True
    return data, described


WRITTEN_FILES = {
    "vfr_runs.mov": variable_rate_movie,
    "fragmented_written.mp4": fragmented_movie,
    "compressed_header.mov": compressed_movie,
    "damaged_stts_count.mov": damaged_stts_movie,
}


def make(out_dir, ffmpeg):
    folder = os.path.join(out_dir, FOLDER)
    os.makedirs(folder, exist_ok=True)
    captions = os.path.join(folder, "captions.scc")
    write_if_changed(captions, SCENARIST.encode())
    for name, arguments in FFMPEG_FILES.items():
        make_with_ffmpeg(folder, ffmpeg, name, [a.replace("{captions}", captions) for a in arguments])
        describe_atoms(os.path.join(folder, name))
    for name, build in WRITTEN_FILES.items():
        data, described = build()
        path = os.path.join(folder, name)
        write_if_changed(path, data)
        write_if_changed(path + ".json", json.dumps(described, indent=1).encode())
        describe_atoms(path)
