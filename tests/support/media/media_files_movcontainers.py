"""MOV and MP4 files for the MOV container's tests, in the folder "movcontainers" of the media
files.

Files made with ffmpeg come with NAME.ffprobe.json, ffprobe's streams, format and packets.
Files written with the atom writer (atoms.py) hold what ffmpeg does not write: XDCAM EX
metadata, and a timecode track beside it.
"""

import os
import subprocess

import atoms
from media_probe import ffprobe_program, write_once, write_probe

FOLDER = "movcontainers"

PICTURE = "testsrc=size=64x48:rate=%s"
X264 = ["-c:v", "libx264", "-pix_fmt", "yuv420p"]
X265 = ["-c:v", "libx265", "-tag:v", "hvc1"]

FFMPEG_FILES = {
    # H.264 and stereo PCM at 25 with a start timecode, the header first (so that a cut inside
    # the data leaves the tables whole).
    "tc25_h264_pcm.mov": [
        "-f", "lavfi", "-i", PICTURE % "25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
        "-frames:v", "50", *X264, "-bf", "2", "-g", "12", "-c:a", "pcm_s16le", "-ac", "2",
        "-timecode", "10:00:00:00", "-movflags", "+faststart"],
    # 29.97 drop-frame, mono PCM.
    "tc2997df_h264_pcm.mov": [
        "-f", "lavfi", "-i", PICTURE % "30000/1001", "-f", "lavfi",
        "-i", "sine=frequency=440:sample_rate=48000:duration=1.1",
        "-frames:v", "30", *X264, "-bf", "2", "-g", "10", "-c:a", "pcm_s16le", "-ac", "1",
        "-timecode", "01:00:00;02"],
    # Non-square pixels: a "pasp" atom of 4:3.
    "h264_pasp.mov": ["-f", "lavfi", "-i", PICTURE % "25", "-frames:v", "5", "-vf", "setsar=4/3", *X264],
    # Parameter sets in the samples as well as in the "avcC" record.
    "h264_inband.mov": ["-f", "lavfi", "-i", PICTURE % "25", "-frames:v", "12", *X264, "-bf", "2", "-g", "4",
                        "-x264opts", "repeat-headers=1"],
    # HEVC with random access points after the first: IDR pictures, and open GOPs of CRA pictures.
    "hevc_idr.mov": ["-f", "lavfi", "-i", PICTURE % "25", "-frames:v", "12", *X265,
                     "-x265-params", "log-level=none:keyint=5:min-keyint=5:open-gop=0"],
    "hevc_cra.mov": ["-f", "lavfi", "-i", PICTURE % "25", "-frames:v", "12", *X265,
                     "-x265-params", "log-level=none:keyint=5:min-keyint=5"],
    # A long GOP, as phones and screen recorders write: one key frame for 400 frames.
    "long_gop.mp4": ["-f", "lavfi", "-i", "testsrc=size=32x32:rate=25", "-frames:v", "400", *X264, "-bf", "0",
                     "-x264opts", "keyint=1000:min-keyint=1000:scenecut=0"],
}

# AAC whose length is no whole number of its frames: the last frame is shorter than the others,
# and the edit list skips the encoder's priming frame. Two tones, so that swapped channels show.
TONES = "aevalsrc=0.4*sin(440*2*PI*t)|0.3*sin(660*2*PI*t):s=48000:d=%s"
AAC = ["-c:a", "aac", "-b:a", "96k"]
FFMPEG_FILES.update({
    "aac_short_last.mp4": ["-f", "lavfi", "-i", TONES % "0.25", *AAC],
    "aac_short_last.mov": ["-f", "lavfi", "-i", TONES % "0.25", *AAC],
    # 12288 sets and the priming: every frame of one length.
    "aac_whole_frames.mp4": ["-f", "lavfi", "-i", TONES % "0.256", *AAC],
    # Long enough for seeks a second and more in. Without noise substitution: the decoder's noise
    # goes on from whatever it decoded last, so a decode from a seek could not give the samples
    # of a decode from the start.
    "aac_long.mp4": ["-f", "lavfi", "-i", TONES % "2.5", *AAC, "-aac_pns", "0"],
})

# Copied from the long one from 0.3 s on: the edit starts 64 sets into the first frame.
CUT_FILES = {"aac_cut.mp4": ("aac_long.mp4", ["-ss", "0.3"], ["-t", "0.4"])}

# DNxHR of each profile, named by each frame's header alone: ffmpeg writes no "ARES" atom.
DNXHR = ["-f", "lavfi", "-i", "testsrc=size=256x128:rate=25", "-frames:v", "2", "-c:v", "dnxhd"]
for profile, pixels in [("lb", "yuv422p"), ("sq", "yuv422p"), ("hq", "yuv422p"), ("hqx", "yuv422p10le"),
                        ("444", "yuv444p10le")]:
    FFMPEG_FILES["dnxhr_%s.mov" % profile] = DNXHR + ["-profile:v", "dnxhr_" + profile, "-pix_fmt", pixels]


def xdcam_xml(tc_fps, half_step, value):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<NonRealTimeMeta xmlns="urn:schemas-professionalDisc:nonRealTimeMeta:ver.1.30">'
            '<LtcChangeTable tcFps="%s" halfStep="%s">'
            '<LtcChange frameCount="0" value="%s" status="increment"/>'
            '<LtcChange frameCount="9" value="%s" status="end"/>'
            '</LtcChangeTable></NonRealTimeMeta>' % (tc_fps, half_step, value, value))


def prores_movie(timescale, duration, extra_tracks=(), xml=None):
    """Ten ProRes samples (made-up bytes) of the duration at the time scale, with the XML in a
    "meta" atom of the movie."""
    video = atoms.Track("video", timescale, [duration] * 10, [100 + i for i in range(10)], [5, 5], code="apcn",
                        specific=atoms.visual_specific(64, 48))
    extra = [atoms.meta_xml(xml)] if xml else []
    data, _ = atoms.movie([video, *extra_tracks], extra_moov=extra)
    return data


def timecode_track(frame, timescale, duration, flags=0):
    return atoms.Track("tmcd", timescale, [duration * 10], [4], [1],
                       specific=atoms.tmcd_specific(flags=flags, timescale=timescale, frame_duration=duration,
                                                    frames=round(timescale / duration)),
                       sample_bytes=lambda i: atoms.i32(frame))


WRITTEN_FILES = {
    # 01:56:34:12 at 25.
    "xdcam_xml_25.mov": lambda: prores_movie(25, 1, xml=xdcam_xml("25", "false", "12345601")),
    # The same XML on video of 30000/1001: the rates differ.
    "xdcam_xml_on_2997.mov": lambda: prores_movie(30000, 1001, xml=xdcam_xml("25", "false", "12345601")),
    # 10:00:00;12 drop-frame at 30000/1001 (the frames pair 52 carries the flag).
    "xdcam_xml_2997df.mov": lambda: prores_movie(30000, 1001, xml=xdcam_xml("30", "false", "52000010")),
    # A timecode track of frame 900 (00:00:36:00 at 25) beside the XML: the track wins.
    "xdcam_xml_and_timecode.mov": lambda: prores_movie(
        25, 1, extra_tracks=[timecode_track(900, 25, 1)], xml=xdcam_xml("25", "false", "12345601")),
}


def make(out_dir, ffmpeg):
    folder = os.path.join(out_dir, FOLDER)
    os.makedirs(folder, exist_ok=True)
    ffprobe = ffprobe_program(ffmpeg)
    for name, arguments in FFMPEG_FILES.items():
        target = os.path.join(folder, name)
        container = "mp4" if name.endswith(".mp4") else "mov"
        write_once(target, lambda path, a=arguments, f=container: subprocess.run(
            [ffmpeg, "-v", "error", "-y", "-nostdin", *a, "-f", f, path], check=True))
        write_once(target + ".ffprobe.json", lambda path, t=target: write_probe(ffprobe, t, path))
    for name, (source, before, after) in CUT_FILES.items():
        target = os.path.join(folder, name)
        write_once(target, lambda path, s=os.path.join(folder, source), b=before, a=after: subprocess.run(
            [ffmpeg, "-v", "error", "-y", "-nostdin", *b, "-i", s, "-c", "copy", *a, "-f", "mp4", path], check=True))
        write_once(target + ".ffprobe.json", lambda path, t=target: write_probe(ffprobe, t, path))
    for name, build in WRITTEN_FILES.items():
        def write(path, b=build):
            with open(path, "wb") as f:
                f.write(b())
        write_once(os.path.join(folder, name), write)
