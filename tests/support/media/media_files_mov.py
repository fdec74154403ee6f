"""MOV and MP4 files for the MOV reader's tests, in the folder "mov" of the media files.

Files made with ffmpeg are checked against ffprobe by the tests. Files written with the atom
writer (atoms.py) come with "<name>.json", what a reader must find in them. Every file gets
"<name>.atoms.json", its atoms as the writer's own walker sees them (containers walked down).
"""

import datetime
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

# The video codes of the MOV encoding table that ffmpeg writes, one small file each (the
# intra-frame codecs of fixed rasters one frame), and what the table makes of them.
CODEC_FILES = {
    "prores_422.mov": (["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "2",
                        "-c:v", "prores_ks", "-profile:v", "2"], "proResVanilla"),
    "prores_hq.mov": (["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "2",
                       "-c:v", "prores_ks", "-profile:v", "3"], "proResHq"),
    "prores_4444.mov": (["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "2",
                         "-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuva444p10le"], "proRes4444"),
    "dnxhd_36.mov": (["-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25", "-frames:v", "1",
                      "-c:v", "dnxhd", "-b:v", "36M", "-pix_fmt", "yuv422p"], "dnx36mbit1080p25"),
    # ffmpeg names DNxHR's resolution in an "ADHR" atom, not "ARES": without a resolution id the
    # table takes the first DNxHR entry (the video stream reads the first frame's header instead).
    "dnxhr_lb.mov": (["-f", "lavfi", "-i", "testsrc=size=256x128:rate=25", "-frames:v", "2",
                      "-c:v", "dnxhd", "-profile:v", "dnxhr_lb", "-pix_fmt", "yuv422p"], "dnxhrHqx_10"),
    "xdcam_hd422_xd5c.mov": (["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "3",
                              "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-b:v", "2M", "-tag:v", "xd5c"],
                             "xdcamHd422Cbr1080i"),
    "dv25_pal.mov": (["-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-frames:v", "1",
                      "-c:v", "dvvideo", "-pix_fmt", "yuv420p"], "dv25PalConsumer"),
    "dvcpro_hd_720p50.mov": (["-f", "lavfi", "-i", "testsrc=size=960x720:rate=50", "-frames:v", "1",
                              "-c:v", "dvvideo", "-pix_fmt", "yuv422p"], "dv100Pal720p"),
    "avc_intra_50_720p50.mov": (["-f", "lavfi", "-i", "testsrc=size=960x720:rate=50", "-frames:v", "1",
                                 "-c:v", "libx264", "-pix_fmt", "yuv420p10le", "-x264opts", "avcintra-class=50",
                                 "-flags", "-global_header"], "avcIntra50Mbit720p"),
    "hevc_hvc1.mov": (["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "3",
                       "-c:v", "libx265", "-x265-params", "log-level=none", "-tag:v", "hvc1"], "hevc"),
    "hevc_hev1.mov": (["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "3",
                       "-c:v", "libx265", "-x265-params", "log-level=none"], "hevc"),
    "v210.mov": (["-f", "lavfi", "-i", "testsrc=size=48x16:rate=25", "-frames:v", "2", "-c:v", "v210"],
                 "quicktimeUncompressed10Bit"),
    "raw_rgb24.mov": (["-f", "lavfi", "-i", "testsrc=size=32x16:rate=25", "-frames:v", "2",
                       "-c:v", "rawvideo", "-pix_fmt", "rgb24"], "quicktimeRaw24"),
    # "raw " of depth 8 with its palette stored: the table has no encoding for it.
    "raw_pal8.mov": (["-f", "lavfi", "-i", "testsrc=size=32x16:rate=25", "-frames:v", "2",
                      "-c:v", "rawvideo", "-pix_fmt", "pal8"], None),
    "rle_rgb24.mov": (["-f", "lavfi", "-i", "testsrc=size=32x16:rate=25", "-frames:v", "3",
                       "-c:v", "qtrle", "-pix_fmt", "rgb24"], "quicktimeRleMillions"),
    # MPEG-2 in MP4, as XDCAM EX is: "mp4v" with an elementary stream descriptor.
    "xdcam_ex_mp4v.mp4": (["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "3",
                           "-c:v", "mpeg2video", "-pix_fmt", "yuv420p"], None),
}

# Each sound form, a fifth of a second of a sine, without video.
SINE = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.2"]
SOUND_FILES = {
    "sound_sowt.mov": SINE + ["-c:a", "pcm_s16le", "-ac", "2"],
    "sound_twos.mov": SINE + ["-c:a", "pcm_s16be"],
    "sound_in24.mov": SINE + ["-c:a", "pcm_s24be"],
    # Little-endian 24-bit: "in24" with an "enda" atom in a "wave" atom.
    "sound_in24_enda.mov": SINE + ["-c:a", "pcm_s24le"],
    "sound_fl32.mov": SINE + ["-c:a", "pcm_f32be"],
    # Above 65535 Hz ffmpeg writes a version-2 "lpcm" description.
    "sound_lpcm.mov": ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=96000:duration=0.1",
                       "-c:a", "pcm_s24le"],
    # AAC in MOV: a version-1 description with the descriptor in a "wave" atom.
    "sound_aac.mov": SINE + ["-c:a", "aac", "-b:a", "64k"],
    "sound_ac3.mp4": SINE + ["-c:a", "ac3"],
    "sound_eac3.mp4": SINE + ["-c:a", "eac3"],
    # 5.1: the description still says 2 channels, the specific box says 6.
    "sound_ac3_51.mp4": SINE + ["-c:a", "ac3", "-ac", "6"],
    "sound_eac3_51.mp4": SINE + ["-c:a", "eac3", "-ac", "6"],
    "sound_mp3.mov": SINE + ["-c:a", "libmp3lame"],
}

# Movies in fragments, remuxed from a source whose samples they must give: with the first
# fragment in the header, with an empty header, with offsets from each "moof".
FRAGMENT_SOURCES = {
    "fragment_source.mp4": [
        "-f", "lavfi", "-i", "testsrc=size=32x32:rate=25",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1.2",
        "-frames:v", "30", "-c:v", "libx264", "-bf", "2", "-g", "10", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-ac", "2", "-b:a", "64k"],
    "fragment_source_pcm.mov": [
        "-f", "lavfi", "-i", "testsrc=size=32x32:rate=25",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1.2",
        "-frames:v", "30", "-c:v", "libx264", "-bf", "2", "-g", "10", "-pix_fmt", "yuv420p",
        "-c:a", "pcm_s16le"],
}
FRAGMENTED_FILES = {
    "fragmented_keyframe.mp4": ("fragment_source.mp4", "frag_keyframe"),
    "fragmented_empty_moov.mp4": ("fragment_source.mp4", "frag_keyframe+empty_moov"),
    "fragmented_default_base_moof.mp4": ("fragment_source.mp4", "frag_keyframe+empty_moov+default_base_moof"),
    "fragmented_pcm_keyframe.mov": ("fragment_source_pcm.mov", "frag_keyframe"),
    "fragmented_pcm_empty_moov.mov": ("fragment_source_pcm.mov", "frag_keyframe+empty_moov+default_base_moof"),
}

# Movies in fragments whose decode times ("tfdt") jump forward from a fragment on, by byte
# patch of one made above: (the movie, the first fragment patched, the jump in seconds).
GAP_FILES = {
    "fragmented_gap.mp4": ("fragmented_empty_moov.mp4", 2, 0.5),
    "fragmented_keyframe_gap.mp4": ("fragmented_keyframe.mp4", 1, 1.25),
}


def children(data, start, end):
    return [(kind, content, content + size) for kind, _, content, size, _ in atoms.walk(data, start, end)]


def track_timescales(data):
    """Each track ID's media time scale, from the movie header."""
    scales = {}
    for kind, start, end in children(data, 0, len(data)):
        if kind != b"moov":
            continue
        for trak, t_start, t_end in children(data, start, end):
            if trak != b"trak":
                continue
            track_id, scale = None, None
            for part, p_start, p_end in children(data, t_start, t_end):
                if part == b"tkhd":
                    wide = data[p_start] == 1
                    at = p_start + 4 + (16 if wide else 8)
                    track_id = int.from_bytes(data[at:at + 4], "big")
                elif part == b"mdia":
                    for media, m_start, _ in children(data, p_start, p_end):
                        if media == b"mdhd":
                            wide = data[m_start] == 1
                            at = m_start + 4 + (16 if wide else 8)
                            scale = int.from_bytes(data[at:at + 4], "big")
            scales[track_id] = scale
    return scales


def with_gap(data, first_moof, seconds):
    """The movie with the decode time of every track fragment from the moof on moved later."""
    data = bytearray(data)
    scales = track_timescales(data)
    moofs = [(start, end) for kind, start, end in children(data, 0, len(data)) if kind == b"moof"]
    for start, end in moofs[first_moof:]:
        for traf, t_start, t_end in children(data, start, end):
            if traf != b"traf":
                continue
            parts = children(data, t_start, t_end)
            track_id = next(int.from_bytes(data[s + 4:s + 8], "big") for k, s, _ in parts if k == b"tfhd")
            for kind, s, _ in parts:
                if kind == b"tfdt":
                    size = 8 if data[s] == 1 else 4
                    value = int.from_bytes(data[s + 4:s + 4 + size], "big") + round(seconds * scales[track_id])
                    data[s + 4:s + 4 + size] = value.to_bytes(size, "big")
    return bytes(data)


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


def make_with_ffmpeg(folder, ffmpeg, name, arguments, inputs=()):
    """inputs: files the arguments read, whose contents count in the stamp."""
    path = os.path.join(folder, name)
    stamp_path = path + ".args"
    stamped = hashlib.sha256(json.dumps([ffmpeg] + arguments).encode())
    for made in inputs:
        with open(made, "rb") as f:
            stamped.update(f.read())
    stamp = stamped.hexdigest()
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
    described.update({"name": "vfr runs", "comment": "written by atoms.py"})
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
        {"kind": "video", "code": "avc1", "timescale": 30000, "trackId": 1, "samples": samples, "sync": sync,
         "edits": None}]}
    return data, described


def compressed_movie():
    """A movie whose header is compressed ("cmov"), its chunk offsets pointing into the file."""
    video = atoms.Track("video", 2500, [100] * 6, [10, 20, 30, 40, 50, 60], [2, 2, 2], sync=[1, 4],
                        code="mp4v", specific=atoms.visual_specific())
    return atoms.movie([video], movie_timescale=1000, compressed=True)


def damaged_stts_movie():
    """The variable-rate movie with the video track's "stts" count raised past what its atom
    holds: that track is refused, the others stay readable."""
    data, described = variable_rate_movie()
    stts = atoms.find(data, "moov/trak/mdia/minf/stbl/stts")
    data = atoms.poke32(data, stts[2] + 4, 0x10000000)
    described["tracks"][0]["refused"] = True
    return data, described


SECONDS_1904 = datetime.datetime(1904, 1, 1, tzinfo=datetime.timezone.utc)


def utc(seconds):
    """A 1904-based time as the reader's ISO form."""
    return (SECONDS_1904 + datetime.timedelta(seconds=seconds)).strftime("%Y-%m-%dT%H:%M:%SZ")


def headers_v1_movie():
    """Version-1 movie, track and media headers and edit list (64-bit times, a creation time
    past 2040), a rotated track and a track ID of its own."""
    created = (1 << 32) + 5
    modified = 3000000000
    video = atoms.Track("video", 90000, [3600] * 4, [10, 11, 12, 13], [4], sync=[1], edits=[(1200, 0)],
                        edit_version=1, mdhd_version=1, tkhd_version=1, track_id=9, rotation=(-0x10000, 0, 0, -0x10000),
                        specific=atoms.visual_specific(width=320, height=240))
    data, described = atoms.movie([video], movie_timescale=7500, mvhd_version=1, created=created, modified=modified)
    described.update({"creation": utc(created), "modification": utc(modified), "movie_duration": 1200})
    described["tracks"][0]["video"] = {"width": 320, "height": 240, "orientation": 2}
    return data, described


def video_descriptions_movie():
    """Video sample descriptions: a stored palette with its pixel aspect and field order, an
    Avid description whose "ARES" atom names its resolution, two codec configurations, and the
    default grey palette."""
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (17, 34, 51)]
    rle = atoms.Track("video", 2500, [100] * 3, [40, 41, 42], [3], code="rle ",
                      specific=atoms.visual_specific(width=720, height=576, depth=8,
                                                     palette=atoms.color_table(colours),
                                                     extra=atoms.pasp(20, 22) + atoms.fiel(2, 14)))
    avid = atoms.Track("video", 25, [1] * 2, [16, 16], [2], code="AVdn", constant_size=188416,
                       specific=atoms.visual_specific(width=1920, height=1080, extra=atoms.ares(1253)))
    avc = atoms.Track("video", 25, [1] * 2, [30, 31], [2], code="avc1", rotation=(0, 0x10000, -0x10000, 0),
                      specific=atoms.visual_specific(
                          width=1920, height=1080, extra=atoms.atom("avcC", b"\x01first") + atoms.pasp(1, 1)
                          + atoms.atom("avcC", b"\x01second") + atoms.fiel(1, 0)))
    grey = atoms.Track("video", 25, [1] * 2, [20, 21], [2], code="raw ",
                       specific=atoms.visual_specific(width=1280, height=720, depth=40, extra=atoms.pasp(3, 2)))
    data, described = atoms.movie([rle, avid, avc, grey], movie_timescale=600)
    tracks = described["tracks"]
    tracks[0]["video"] = {"width": 720, "height": 576, "depth": 8, "version": 0, "dar": "4:3",
                          "temporal": 4, "physical": 1, "palette": [list(c) + [i] for i, c in enumerate(colours)]}
    tracks[1]["video"] = {"width": 1920, "height": 1080, "depth": 24, "version": 1253, "frameSize": 188416,
                          "dar": "16:9", "encoding": "dnx36mbit1080p25"}
    tracks[2]["video"] = {"version": 0, "dar": "16:9", "config": b"\x01second".hex(), "temporal": 1,
                          "physical": 1, "orientation": 1}
    greys = [[0xFF - i, 0xFF - i, 0xFF - i, 0xFF] for i in range(256)]
    tracks[3]["video"] = {"depth": 40, "dar": "8:3", "palette": greys}
    return data, described


def sound_descriptions_movie():
    """Sound sample descriptions of versions 2, 1 and 0: a version-2 "lpcm" of a fractional
    rate, a version-1 "in24" whose "wave" atom says little-endian, an "mp4a" whose elementary
    stream descriptor gives the rate and channels, and version-0 "twos"."""
    lpcm = atoms.Track("sound", 48001, [1] * 8, [6] * 8, [8], code="lpcm",
                       specific=atoms.sound_specific_v2(2, 48000.5, 24, 3))
    wave = atoms.atom("wave", atoms.atom("frma", b"in24"), atoms.atom("enda", atoms.u16(1)), atoms.u32(0))
    in24 = atoms.Track("sound", 48000, [1] * 6, [6] * 6, [3, 3], code="in24",
                       specific=atoms.sound_specific_v1(2, 16, 48000, 1, 3, 6, extra=wave))
    mp4a = atoms.Track("sound", 44100, [1024] * 3, [100, 120, 90], [3], code="mp4a",
                       specific=atoms.sound_specific_v0(1, 16, 48000, extra=atoms.esds(audio_config=0x1210)))
    twos = atoms.Track("sound", 22050, [1] * 10, [4] * 10, [5, 5], code="twos",
                       specific=atoms.sound_specific_v0(2, 16, 22050))
    data, described = atoms.movie([lpcm, in24, mp4a, twos], movie_timescale=600)
    tracks = described["tracks"]
    tracks[0]["sound"] = {"channels": 2, "rate": 48001, "compressed": False, "bytesPerSingleSample": 3,
                          "lpcmBigEndian": True, "lpcmFloat": True}
    tracks[1]["sound"] = {"channels": 2, "rate": 48000, "compressed": False, "bytesPerSingleSample": 3,
                          "v1BigEndian": False}
    tracks[2]["sound"] = {"channels": 2, "rate": 44100, "compressed": True, "setsPerFrame": 1024}
    tracks[3]["sound"] = {"channels": 2, "rate": 22050, "compressed": False, "bytesPerSingleSample": 2}
    return data, described


def user_data_movie():
    """User-data strings in Mac Roman, UTF-8 and UTF-16, and the XML text of a "meta" atom."""
    name = atoms.atom("\xa9nam", atoms.text_records([(0, b"Caf\x8e cr\x8fme")]))
    comment = atoms.atom("\xa9cmt", atoms.text_records([(12, b"ignored"), (0x55C4, "Grüße\0rest".encode())],
                                                         count_header=True))
    tape = atoms.atom("\xa9trk", atoms.text_records([(0x15C7, b"\xfe\xff" + "Bänd 7".encode("utf-16-be"))]))
    other = atoms.atom("name", b"not a text atom")
    xml = "<?xml version=\"1.0\"?><NonRealTimeMeta/>"
    meta = atoms.atom("meta", atoms.full(), atoms.atom("xml ", atoms.full(), xml.encode() + bytes(3)))
    video = atoms.Track("video", 25, [1] * 2, [10, 10], [2])
    data, described = atoms.movie([video], movie_timescale=600,
                                  extra_moov=[atoms.atom("udta", name, other, comment, tape), meta])
    described.update({"name": "Café crème", "comment": "Grüße", "tape": "Bänd 7", "xml": xml})
    described["warnings"] = ['Mov::UserData: don\'t handle language code 12 only mac roman, data: "ignored"']
    return data, described


def mdat(payload):
    return atoms.atom("mdat", payload)


def pattern(seed, size):
    return bytes(((seed * 31 + k) & 0xFF) for k in range(size))


def fragments_by_flags_movie():
    """A movie in fragments read by the flags of ISO/IEC 14496-12: an empty header with track
    defaults ("trex"); fragments whose "traf" order is not the "trak" order and that name their
    tracks by ID; bases from the "moof" and from the previous fragment's data; runs without data
    offsets; sizes, durations and flags from the run, the fragment header or the defaults;
    composition offsets; a negative data offset to data before its "moof"."""
    ftyp = atoms.atom("ftyp", b"isom", atoms.u32(0x200), b"isom")
    video = atoms.Track("video", 30000, [], [], [], code="avc1", track_id=7, specific=atoms.visual_specific())
    sound = atoms.Track("sound", 44100, [], [], [], code="mp4a", track_id=3,
                        specific=atoms.sound_specific_v0(2, 16, 44100))
    mvex = atoms.atom("mvex", atoms.trex(7, duration=1001, flags=0x10000), atoms.trex(3, duration=1024, size=300))
    moov, _ = atoms.movie([video, sound], movie_timescale=600, extra_moov=[mvex])
    moov = moov[len(atoms.atom("ftyp", b"qt  ", atoms.u32(0x200), b"qt  ")) + 8:]  # the "moov" alone
    data = ftyp + moov
    video_samples, sound_samples = [], []

    # Fragment 1: sound (by default base, the "moof") then video (base: where sound ended),
    # in two runs without data offsets.
    video_sizes = [500, 60, 70, 80]

    def moof1(sound_offset):
        sound_traf = atoms.atom("traf", atoms.tfhd(3, base_is_moof=True), atoms.trun_flags(3, data_offset=sound_offset))
        video_traf = atoms.atom("traf", atoms.tfhd(7),
                                atoms.trun_flags(2, first_flags=0x02000000, sizes=video_sizes[:2],
                                                 composition=[1001, 0]),
                                atoms.trun_flags(2, sizes=video_sizes[2:], composition=[2002, 0]))
        return atoms.atom("moof", atoms.mfhd(1), sound_traf, video_traf)

    start = len(data)
    sound_offset = len(moof1(0)) + 8
    data += moof1(sound_offset)
    payload_start = start + sound_offset
    payload = pattern(1, 900) + b"".join(pattern(2 + i, n) for i, n in enumerate(video_sizes))
    data += mdat(payload)
    for i in range(3):
        sound_samples.append({"offset": payload_start + 300 * i, "size": 300, "duration": 1024, "composition": 0})
    at = payload_start + 900
    for i, (n, c) in enumerate(zip(video_sizes, [1001, 0, 2002, 0])):
        video_samples.append({"offset": at, "size": n, "duration": 1001, "composition": c})
        at += n

    # Sound data ahead of fragment 2, which reaches back to it; video by an explicit base.
    early = len(data) + 8
    data += mdat(pattern(9, 200))

    def moof2(video_base, sound_offset):
        video_traf = atoms.atom("traf", atoms.tfhd(7, base_offset=video_base),
                                atoms.trun_flags(2, data_offset=0, durations=[1001, 2002], sizes=[90, 91],
                                                 flags=[0x02000000, 0x10000]))
        sound_traf = atoms.atom("traf", atoms.tfhd(3, base_is_moof=True),
                                atoms.trun_flags(1, data_offset=sound_offset, sizes=[200]))
        return atoms.atom("moof", atoms.mfhd(2), video_traf, sound_traf)

    start = len(data)
    video_base = start + len(moof2(0, 0)) + 8
    data += moof2(video_base, early - start) + mdat(pattern(10, 90) + pattern(11, 91))
    video_samples.append({"offset": video_base, "size": 90, "duration": 1001, "composition": 0})
    video_samples.append({"offset": video_base + 90, "size": 91, "duration": 2002, "composition": 0})
    sound_samples.append({"offset": early, "size": 200, "duration": 1024, "composition": 0})

    for samples in (video_samples, sound_samples):
        time = 0
        for sample in samples:
            sample["time"] = time
            time += sample["duration"]
    described = {"movie_timescale": 600, "tracks": [
        {"kind": "video", "code": "avc1", "timescale": 30000, "trackId": 7, "samples": video_samples,
         "sync": [1, 5]},
        {"kind": "sound", "code": "mp4a", "timescale": 44100, "trackId": 3, "samples": sound_samples,
         "sync": None, "sound": {"channels": 2, "rate": 44100, "compressed": True, "setsPerFrame": 1024}}]}
    return data, described


def single_sample_moov(first_offset, track_id=1, timescale=30000, duration=1001, size=300, movie_timescale=600,
                       extra=()):
    stbl = atoms.atom(
        "stbl", atoms.stsd([atoms.sample_entry("avc1", atoms.visual_specific())]),
        atoms.stts([(1, duration)]), atoms.stsc([(1, 1)]), atoms.stsz([size]),
        atoms.stco([first_offset]), atoms.stss([1]))
    minf = atoms.atom("minf", atoms.vmhd(), atoms.dinf(), stbl)
    mdia = atoms.atom("mdia", atoms.mdhd(timescale, duration), atoms.hdlr("mhlr", "vide"), minf)
    trak = atoms.atom("trak", atoms.tkhd(track_id, 0), mdia)
    return atoms.atom("moov", atoms.mvhd(movie_timescale, 0), trak, *extra)


def fragments_part_runs_movie():
    """The runs of a movie fragment as the layout with a base data offset writes them, in one
    "traf" ahead of which a "moof" comes before the header: sizes from the run at a data offset,
    a run without per-sample fields (samples of no size), and a run of no samples."""
    ftyp = atoms.atom("ftyp", b"isom", atoms.u32(0x200), b"isom")
    early = atoms.atom("moof", atoms.mfhd(1), atoms.atom("traf", atoms.tfhd(1, base_offset=0),
                                                          atoms.trun(0, sizes=[5])))
    data = ftyp + early
    size = len(single_sample_moov(0))
    first = len(data) + size + 8
    data += single_sample_moov(first) + mdat(pattern(1, 300))
    samples = [{"offset": first, "size": 300, "duration": 1001, "composition": 0}]

    def moof(base):
        traf = atoms.atom("traf", atoms.tfhd(1, base_offset=base), atoms.trun(200, sizes=[40, 41, 42]),
                          atoms.trun(320, count=2), atoms.trun(0, count=0))
        return atoms.atom("moof", atoms.mfhd(2), traf)

    base = len(data)
    data += moof(base)
    data += mdat(bytes(base + 200 - len(data) - 8) + pattern(2, 123))
    for n, at in ((40, base + 200), (41, base + 240), (42, base + 281), (0, base + 320), (0, base + 320)):
        samples.append({"offset": at, "size": n, "duration": 1001, "composition": 0})
    time = 0
    for sample in samples:
        sample["time"] = time
        time += 1001
    described = {"movie_timescale": 600, "tracks": [
        {"kind": "video", "code": "avc1", "timescale": 30000, "trackId": 1, "samples": samples, "sync": [1, 2, 5]}],
        "warnings": ["Mov::Reader: can't read track before have header"]}
    return data, described


def fragments_refused_movie():
    """Runs that cannot be: more samples than the file has bytes, more samples than the run's
    atom holds fields for, and data outside the file; the good run between them is read."""
    ftyp = atoms.atom("ftyp", b"isom", atoms.u32(0x200), b"isom")
    mvex = atoms.atom("mvex", atoms.trex(1, duration=1001))
    size = len(single_sample_moov(0, extra=[mvex]))
    first = len(ftyp) + size + 8
    data = ftyp + single_sample_moov(first, extra=[mvex]) + mdat(pattern(1, 300))

    def moof(base):
        traf = atoms.atom("traf", atoms.tfhd(1, base_offset=base),
                          atoms.trun_flags(0x7FFFFFFF, data_offset=0),
                          atoms.trun_flags(1000, data_offset=0, sizes=[1, 2]),
                          atoms.trun_flags(2, data_offset=1 << 30, sizes=[1, 2]),
                          atoms.trun_flags(2, data_offset=0, sizes=[10, 20]))
        return atoms.atom("moof", atoms.mfhd(1), traf)

    base = len(data) + len(moof(0)) + 8
    data += moof(base) + mdat(pattern(2, 30))
    file_size = len(data)
    samples = [{"offset": first, "size": 300, "duration": 1001, "composition": 0},
               {"offset": base, "size": 10, "duration": 1001, "composition": 0},
               {"offset": base + 10, "size": 20, "duration": 1001, "composition": 0}]
    for i, sample in enumerate(samples):
        sample["time"] = 1001 * i
    described = {"movie_timescale": 600, "tracks": [
        {"kind": "video", "code": "avc1", "timescale": 30000, "trackId": 1, "samples": samples, "sync": [1, 2, 3]}],
        "warnings": [
            "Mov::Reader: track run of 2147483647 samples: more than the file can hold refused",
            "Mov::Reader: track run of 1000 samples does not fit in its 20 bytes refused",
            "Mov::Reader: track run of 2 samples, 3 bytes at %d does not lie in the file of %d bytes, refused"
            % (base + (1 << 30), file_size)]}
    return data, described


def tfdt(time, version=None):
    """A track fragment decode time: version 1 (64 bits) when the time needs it or is asked."""
    version = (1 if time > 0xFFFFFFFF else 0) if version is None else version
    return atoms.atom("tfdt", atoms.full(version), atoms.u64(time) if version == 1 else atoms.u32(time))


def decode_times_movie():
    """Fragments whose decode times cannot be taken: the first anchors the times, then one goes
    back, one is past the 64-bit range and one is of an unknown version; each run follows the
    samples before it. The last continues where they end."""
    ftyp = atoms.atom("ftyp", b"isom", atoms.u32(0x200), b"isom")
    mvex = atoms.atom("mvex", atoms.trex(1, duration=1001))
    size = len(single_sample_moov(0, extra=[mvex]))
    first = len(ftyp) + size + 8
    data = ftyp + single_sample_moov(first, extra=[mvex]) + mdat(pattern(1, 300))
    samples = [{"offset": first, "size": 300}]
    decode_times = [tfdt(5005), tfdt(6006, version=1), tfdt(0xFFFFFFFFFFFFFFFF),
                    atoms.atom("tfdt", atoms.full(2), atoms.u32(0)), tfdt(10010)]
    for sequence, decode_time in enumerate(decode_times, start=1):
        sizes = [10 + sequence, 20 + sequence] if sequence == 1 else [30 + sequence]

        def moof(base):
            traf = atoms.atom("traf", atoms.tfhd(1, base_offset=base), decode_time,
                              atoms.trun_flags(len(sizes), data_offset=0, sizes=sizes))
            return atoms.atom("moof", atoms.mfhd(sequence), traf)

        base = len(data) + len(moof(0)) + 8
        data += moof(base) + mdat(b"".join(pattern(sequence * 5 + k, n) for k, n in enumerate(sizes)))
        at = base
        for n in sizes:
            samples.append({"offset": at, "size": n})
            at += n
    for i, sample in enumerate(samples):
        sample.update({"time": 1001 * i, "duration": 1001, "composition": 0})
    described = {"movie_timescale": 600, "tracks": [
        {"kind": "video", "code": "avc1", "timescale": 30000, "trackId": 1, "samples": samples,
         "sync": list(range(1, len(samples) + 1))}],
        "warnings": [
            "Mov::SampleTable: fragment decode time 6006 goes back 1001 units before the end of the samples so "
            "far - refused, the run follows them",
            "Mov::SampleTable: fragment decode time 18446744073709551615 out of range - refused, the run follows "
            "the samples so far",
            "Mov::Reader: track fragment decode time unreadable, ignored"]}
    return data, described


def two_moov_movie():
    """Two movie headers: the second's header counts, the tracks of both are read, and the
    fragment after them goes to the track of the second that has its ID."""
    ftyp = atoms.atom("ftyp", b"qt  ", atoms.u32(0x200), b"qt  ")
    first_size = len(single_sample_moov(0, size=50, movie_timescale=600))
    second_size = len(single_sample_moov(0, size=60, movie_timescale=1000))
    first = len(ftyp) + first_size + second_size + 8
    data = (ftyp + single_sample_moov(first, size=50, movie_timescale=600)
            + single_sample_moov(first + 50, size=60, movie_timescale=1000) + mdat(pattern(1, 110)))

    def moof(base):
        return atoms.atom("moof", atoms.mfhd(1), atoms.atom("traf", atoms.tfhd(1, base_offset=base),
                                                             atoms.trun(0, sizes=[7, 8])))

    base = len(data) + len(moof(0)) + 8
    data += moof(base) + mdat(pattern(2, 15))
    one = [{"offset": first, "size": 50, "duration": 1001, "composition": 0, "time": 0}]
    two = [{"offset": first + 50, "size": 60, "duration": 1001, "composition": 0, "time": 0},
           {"offset": base, "size": 7, "duration": 1001, "composition": 0, "time": 1001},
           {"offset": base + 7, "size": 8, "duration": 1001, "composition": 0, "time": 2002}]
    described = {"movie_timescale": 1000, "tracks": [
        {"kind": "video", "code": "avc1", "timescale": 30000, "trackId": 1, "samples": one, "sync": [1]},
        {"kind": "video", "code": "avc1", "timescale": 30000, "trackId": 1, "samples": two, "sync": [1, 2]}]}
    return data, described


WRITTEN_FILES = {
    "vfr_runs.mov": variable_rate_movie,
    "fragmented_written.mp4": fragmented_movie,
    "compressed_header.mov": compressed_movie,
    "damaged_stts_count.mov": damaged_stts_movie,
    "headers_v1.mov": headers_v1_movie,
    "video_descriptions.mov": video_descriptions_movie,
    "sound_descriptions.mov": sound_descriptions_movie,
    "user_data.mov": user_data_movie,
    "fragments_by_flags.mp4": fragments_by_flags_movie,
    "fragments_part_runs.mp4": fragments_part_runs_movie,
    "fragments_refused.mp4": fragments_refused_movie,
    "two_moov.mov": two_moov_movie,
    "fragments_decode_times.mp4": decode_times_movie,
}


def make(out_dir, ffmpeg):
    folder = os.path.join(out_dir, FOLDER)
    os.makedirs(folder, exist_ok=True)
    captions = os.path.join(folder, "captions.scc")
    write_if_changed(captions, SCENARIST.encode())
    for name, arguments in FFMPEG_FILES.items():
        make_with_ffmpeg(folder, ffmpeg, name, [a.replace("{captions}", captions) for a in arguments])
        describe_atoms(os.path.join(folder, name))
    for name, (arguments, _) in CODEC_FILES.items():
        make_with_ffmpeg(folder, ffmpeg, name, arguments)
        describe_atoms(os.path.join(folder, name))
    encodings = {name: encoding for name, (_, encoding) in CODEC_FILES.items()}
    write_if_changed(os.path.join(folder, "codec_encodings.json"), json.dumps(encodings, indent=1).encode())
    for name, arguments in list(SOUND_FILES.items()) + list(FRAGMENT_SOURCES.items()):
        make_with_ffmpeg(folder, ffmpeg, name, arguments)
        describe_atoms(os.path.join(folder, name))
    sources = {}
    for name, (source, flags) in FRAGMENTED_FILES.items():
        source_path = os.path.join(folder, source)
        make_with_ffmpeg(folder, ffmpeg, name, ["-i", source_path, "-map", "0", "-c", "copy", "-movflags", flags,
                                                "-f", "mp4" if name.endswith(".mp4") else "mov"],
                         inputs=[source_path])
        describe_atoms(os.path.join(folder, name))
        sources[name] = source
    for name, (movie, first_moof, seconds) in GAP_FILES.items():
        with open(os.path.join(folder, movie), "rb") as f:
            write_if_changed(os.path.join(folder, name), with_gap(f.read(), first_moof, seconds))
        describe_atoms(os.path.join(folder, name))
        sources[name] = sources[movie]
    write_if_changed(os.path.join(folder, "fragment_sources.json"), json.dumps(sources, indent=1).encode())
    for name, build in WRITTEN_FILES.items():
        data, described = build()
        path = os.path.join(folder, name)
        write_if_changed(path, data)
        write_if_changed(path + ".json", json.dumps(described, indent=1).encode())
        describe_atoms(path)
