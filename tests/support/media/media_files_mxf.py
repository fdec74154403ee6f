"""The MXF files of the media_files fixture.

ffmpeg makes real ones, a few frames each: OP1a DNxHD with PCM, OP-Atom DNxHD, D-10 with PCM, and
a long-GOP MPEG-2 OP1a whose index lists every frame; DNxHD at 23.976, 29.97, 50 and 59.94 frames
per second, DV 25 and 50 Mbit/s, and ProRes; and, each with a timecode start, OP1a DNxHD
with four PCM tracks, OP1a DNxHD with a 16-bit stereo and a 24-bit mono track, OP-Atom picture and sound files, D-10 with four AES3 channels, and an
XDCAM-like long-GOP MPEG-2 4:2:2 file of 560 frames (three body partitions, an index segment in
each after the first and in the footer). Beside every ffmpeg file NAME.mxf lies
NAME.ffprobe.json, ffprobe's streams, format and packets (a packet's pos is its element's key
offset), as the tests' independent oracle. The KLV writer (klv.py) makes one that holds
the forms a reader must take: a run-in, every BER length form, fill, a primer, local sets of
every value kind, body partitions with essence, constant and variable bit-rate index segments
with slices and doubled entries, and the random index pack.
"""

import os
import shutil
import struct
import subprocess

import klv
from media_probe import ffprobe_program, write_once, write_probe

# Bit-exact output: no clock time or random identifiers, so a file is the same on every run.
FFMPEG_FILES = {
    # OP1a DNxHD and stereo PCM.
    "mxf_op1a_dnxhd_pcm.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=0.12",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.12",
        "-c:v", "dnxhd", "-b:v", "36M", "-pix_fmt", "yuv422p", "-c:a", "pcm_s16le", "-ac", "2", "-f", "mxf"],
    # OP-Atom DNxHD.
    "mxf_opatom_dnxhd.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=0.12",
        "-c:v", "dnxhd", "-b:v", "36M", "-pix_fmt", "yuv422p", "-f", "mxf_opatom"],
    # D-10 (IMX 50) and one PCM channel.
    "mxf_d10_pcm.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=720x608:rate=25:duration=0.12",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.12",
        "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-b:v", "50M", "-minrate", "50M", "-maxrate", "50M",
        "-bufsize", "2000000", "-rc_init_occupancy", "2000000", "-g", "1", "-intra_vlc", "1",
        "-non_linear_quant", "1", "-flags", "+ildct+low_delay", "-dc", "10", "-ps", "1", "-qmin", "1",
        "-qmax", "12", "-top", "1", "-c:a", "pcm_s16le", "-f", "mxf_d10"],
    # Ten frames of long-GOP MPEG-2, one index entry each.
    "mxf_op1a_mpeg2_long_gop.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=352x288:rate=25:duration=0.4",
        "-c:v", "mpeg2video", "-g", "6", "-bf", "2", "-b:v", "2M", "-f", "mxf"],
    # OP1a DNxHD and four mono PCM tracks, timecode 10:00:00:00.
    "mxf_op1a_dnxhd_4pcm_tc.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=0.12",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.12",
        "-filter_complex", "[1:a]asplit=4[a0][a1][a2][a3]", "-map", "0:v", "-map", "[a0]", "-map", "[a1]",
        "-map", "[a2]", "-map", "[a3]", "-c:v", "dnxhd", "-b:v", "36M", "-pix_fmt", "yuv422p", "-c:a", "pcm_s16le",
        "-timecode", "10:00:00:00", "-f", "mxf"],
    # OP1a DNxHD with sound tracks of two formats: 16-bit stereo, then 24-bit mono.
    "mxf_op1a_dnxhd_pcm16_pcm24.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=0.12",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.12",
        "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=0.12",
        "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "dnxhd", "-b:v", "36M", "-pix_fmt", "yuv422p",
        "-c:a:0", "pcm_s16le", "-ac:a:0", "2", "-c:a:1", "pcm_s24le", "-ac:a:1", "1",
        "-timecode", "10:00:00:00", "-f", "mxf"],
    # OP-Atom keeps each track in a file of its own: the picture file, then the sound file.
    "mxf_opatom_dnxhd_tc.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=0.12",
        "-c:v", "dnxhd", "-b:v", "36M", "-pix_fmt", "yuv422p", "-timecode", "10:00:00:00", "-f", "mxf_opatom"],
    "mxf_opatom_pcm_tc.mxf": [
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.12",
        "-c:a", "pcm_s16le", "-timecode", "10:00:00:00", "-f", "mxf_opatom"],
    # A second sound file of the clip, 24-bit.
    "mxf_opatom_pcm24_tc.mxf": [
        "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=0.12",
        "-c:a", "pcm_s24le", "-timecode", "10:00:00:00", "-f", "mxf_opatom"],
    # D-10 with four channels in one AES3 element per content package.
    "mxf_d10_aes3_tc.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=720x608:rate=25:duration=0.12",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.12",
        "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-b:v", "50M", "-minrate", "50M", "-maxrate", "50M",
        "-bufsize", "2000000", "-rc_init_occupancy", "2000000", "-g", "1", "-intra_vlc", "1",
        "-non_linear_quant", "1", "-flags", "+ildct+low_delay", "-dc", "10", "-ps", "1", "-qmin", "1",
        "-qmax", "12", "-top", "1", "-c:a", "pcm_s16le", "-ac", "4", "-d10_channelcount", "4",
        "-timecode", "10:00:00:00", "-f", "mxf_d10"],
    # 560 frames of 4:2:2 long GOP and PCM: three body partitions, an index segment every ~250 frames.
    "mxf_xdcam_mpeg2_422_long_gop_tc.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=176x144:rate=25:duration=22.4",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=22.4",
        "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-g", "12", "-bf", "2", "-q:v", "20", "-c:a", "pcm_s16le",
        "-timecode", "01:00:00:00", "-f", "mxf"],
    # Two frames of DNxHD 1080p (compression id 1253) at each frame rate the encoding tables know.
    "mxf_op1a_dnxhd_2398.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=24000/1001", "-frames:v", "2",
        "-c:v", "dnxhd", "-b:v", "36M", "-pix_fmt", "yuv422p", "-f", "mxf"],
    "mxf_op1a_dnxhd_2997.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30000/1001", "-frames:v", "2",
        "-c:v", "dnxhd", "-b:v", "45M", "-pix_fmt", "yuv422p", "-f", "mxf"],
    "mxf_op1a_dnxhd_50.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=50", "-frames:v", "2",
        "-c:v", "dnxhd", "-b:v", "75M", "-pix_fmt", "yuv422p", "-f", "mxf"],
    "mxf_op1a_dnxhd_5994.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=60000/1001", "-frames:v", "2",
        "-c:v", "dnxhd", "-b:v", "90M", "-pix_fmt", "yuv422p", "-f", "mxf"],
    # Two frames of DV: 25 Mbit/s 625/50 (4:2:0) and 525/60 (4:1:1), and 50 Mbit/s 625/50 (4:2:2).
    "mxf_op1a_dv25_pal.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-frames:v", "2",
        "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-f", "mxf"],
    "mxf_op1a_dv25_ntsc.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-frames:v", "2",
        "-c:v", "dvvideo", "-pix_fmt", "yuv411p", "-f", "mxf"],
    "mxf_op1a_dv50_pal.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-frames:v", "2",
        "-c:v", "dvvideo", "-pix_fmt", "yuv422p", "-f", "mxf"],
    # Two frames of ProRes 422 720p.
    "mxf_op1a_prores.mxf": [
        "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25", "-frames:v", "2",
        "-c:v", "prores", "-profile:v", "2", "-pix_fmt", "yuv422p10le", "-f", "mxf"],
}


def utf16be(text, terminated=True):
    return text.encode("utf-16-be") + (b"\0\0" if terminated else b"")


def klv_forms():
    """Every item of this file is walked and decoded by the tests; the comments say what each
    one is there for."""
    # 1,000 bytes of run-in without the label prefix.
    w = klv.Writer(run_in=b"run-in " * 142 + b"......")
    # The header pack with a three-byte length field.
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE, length_size=3, kag=1, header_bytes=0, index_sid=1, body_sid=0,
                containers=[bytes.fromhex("060e2b34040101020d01030102100600")])
    # Fill: the exact key with a short-form length, then one whose version byte is 02.
    w.add(klv.fill(40, length_size=0))
    w.add(klv.klv(klv.FILL[:7] + b"\x02" + klv.FILL[8:], bytes(20), 1))
    pairs = [(0x3C0A, bytes.fromhex("060e2b34010101010102150200000000")),
             (0x8001, bytes.fromhex("a0240060" "94eb75cb" "ce2aca4d" "51ab11d3")),
             (0x8002, bytes.fromhex("a0240060" "94eb75cb" "ce2aca50" "51ab11d3"))]
    w.add(klv.primer(pairs, length_size=2))
    # A preface with a short-form length.
    w.add(klv.local_set(klv.PREFACE, [(0x3C0A, bytes(range(16))), (0x3B02, bytes.fromhex("07e60c1f173b3bf9"))],
                        length_size=0))
    # Identification: strings, a timestamp, a UUID and a UMID, behind an eight-byte length field.
    umid = bytes.fromhex("060a2b340101010501010d2013000000") + bytes(range(16, 32))
    w.add(klv.local_set(klv.IDENTIFICATION, [
        (0x3C0A, bytes(range(1, 17))),
        (0x3C01, utf16be("Velmorant")),
        (0x3C02, bytes.fromhex("4c0002100100000000060e2b3401040101") + "Zuredi".encode("utf-16-le")),
        (0x3C06, bytes.fromhex("07e6060f0c1e2d64")),
        (0x3C09, bytes(range(32, 48))),
        (0x4401, umid),
        (0x8001, struct.pack(">i", 1259)),
    ], length_size=8))
    # An item of no value in the long form of no length bytes, and a nine-byte length field.
    w.add(klv.klv(bytes.fromhex("060e2b34010101010e0401010101ff00"), b"", length_field=b"\x80"))
    w.add(klv.local_set(klv.CDCI_DESCRIPTOR, [
        (0x3C0A, bytes(range(2, 18))),
        (0x3002, struct.pack(">q", 4)),
        (0x3001, struct.pack(">ii", 25, 1)),
        (0x3203, struct.pack(">I", 1920)),
        (0x3202, struct.pack(">I", 540)),
        (0x320C, b"\x01"),
        (0x320D, klv.array([struct.pack(">i", 21), struct.pack(">i", 584)])),
        (0x3301, struct.pack(">I", 8)),
        (0x3201, bytes.fromhex("060e2b340401010a0401020271190000")),
    ], length_size=9))
    # A body partition of frame-wrapped essence with its variable bit-rate index: three slices,
    # a slice offset per slice after the first.
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1, index_sid=1)
    frames = []
    for frame in range(4):
        frames.append(w.tell())
        w.add(klv.klv(klv.PICTURE_ELEMENT, bytes([frame]) * (100 + 10 * frame)))
        w.add(klv.klv(klv.SOUND_ELEMENT, bytes([0x40 + frame]) * 48, 4))
    w.add(klv.index_segment(edit_rate=(25, 1), start=0, duration=4, index_sid=1, body_sid=1,
                            delta_entries=[(0, 0, 0), (-1, 1, 0), (0, 2, 16)],
                            index_entries=[(0, 0, 0xC0, frames[0] - frames[0], [120, 140]),
                                           (2, -1, 0x22, frames[1] - frames[0], [130, 150]),
                                           (-1, -2, 0x33, frames[2] - frames[0], [140, 160]),
                                           (-1, -3, 0x33, frames[3] - frames[0], [150, 170])]))
    # A segment that lists each of its three frames twice.
    w.add(klv.index_segment(edit_rate=(30000, 1001), start=4, duration=3, index_sid=2, body_sid=1,
                            index_entries=[(0, 0, 0xC0, 0, []), (0, 0, 0xC0, 0, []),
                                           (2, -2, 0x22, 500, []), (2, -2, 0x22, 500, []),
                                           (-2, -4, 0x33, 900, []), (-2, -4, 0x33, 900, [])]))
    # The footer with a constant bit-rate segment.
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, index_sid=3, body_sid=0, length_size=4)
    w.add(klv.index_segment(edit_rate=(50, 1), start=0, duration=10, edit_unit_byte_count=1000, index_sid=3,
                            body_sid=1, delta_entries=[(0, 0, 0), (0, 0, 900)]))
    return w.finish()


def strip_index(data):
    """The file with every index table segment turned into fill of the same size and the
    partition packs naming no index, so that only a walk over the essence finds the frames; every
    other byte stays where it was."""
    out = bytearray(data)
    for item in klv.walk(data)["items"]:
        key = bytes.fromhex(item["key"])
        offset, value = item["key_offset"], item["value_offset"]
        if key == klv.INDEX_SEGMENT:
            out[offset:offset + 16] = klv.FILL
        elif "partition" in item:
            # IndexByteCount and IndexSID.
            out[value + 32:value + 44] = bytes(12)
    return bytes(out)


# The sound of ffmpeg files as ffmpeg decodes it: 16-bit little-endian, the tracks' channels
# side by side, in NAME.audio.s16le.
DECODED_SOUND = {
    "mxf_op1a_dnxhd_4pcm_tc.mxf": ["-filter_complex", "[0:a:0][0:a:1][0:a:2][0:a:3]amerge=inputs=4"],
    "mxf_d10_aes3_tc.mxf": ["-map", "0:a"],
    "mxf_op1a_dnxhd_pcm16_pcm24.mxf": ["-filter_complex", "[0:a:0][0:a:1]amerge=inputs=2"],
}

# Files the KLV writer derives from ffmpeg's (made first), each with the ffprobe account of its
# source beside it.
DERIVED_FILES = {
    # The OP1a DNxHD file with four PCM tracks, without its index.
    "mxf_op1a_dnxhd_4pcm_unindexed.mxf": ("mxf_op1a_dnxhd_4pcm_tc.mxf", strip_index),
}

WRITTEN_FILES = {
    # Run-in, every BER length form, fill, primer, local sets, VBR and CBR segments, RIP.
    "mxf_klv_forms.mxf": klv_forms,
}


def make(out_dir, ffmpeg):
    ffprobe = ffprobe_program(ffmpeg)
    for name, arguments in FFMPEG_FILES.items():
        target = os.path.join(out_dir, name)
        write_once(target, lambda path, a=arguments: subprocess.run(
            [ffmpeg, "-v", "error", "-y", *a, "-fflags", "+bitexact", "-flags", "+bitexact", path], check=True))
        write_once(os.path.splitext(target)[0] + ".ffprobe.json",
                   lambda path, t=target: write_probe(ffprobe, t, path))
    for name, mapping in DECODED_SOUND.items():
        source = os.path.join(out_dir, name)
        write_once(os.path.splitext(source)[0] + ".audio.s16le", lambda path, s=source, m=mapping: subprocess.run(
            [ffmpeg, "-v", "error", "-y", "-i", s, *m, "-c:a", "pcm_s16le", "-f", "s16le", path], check=True))
    for name, (source, derive) in DERIVED_FILES.items():
        def write_derived(path, source=os.path.join(out_dir, source), derive=derive):
            with open(source, "rb") as f:
                data = f.read()
            with open(path, "wb") as f:
                f.write(derive(data))
        target = os.path.join(out_dir, name)
        write_once(target, write_derived)
        write_once(os.path.splitext(target)[0] + ".ffprobe.json",
                   lambda path, s=os.path.splitext(os.path.join(out_dir, source))[0] + ".ffprobe.json": shutil.copy(s, path))
    for name, build in WRITTEN_FILES.items():
        def write(path, b=build):
            with open(path, "wb") as f:
                f.write(b())
        write_once(os.path.join(out_dir, name), write)
