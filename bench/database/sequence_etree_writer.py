"""Python's xml.etree building and serialising the xmeml sequence document that Zuredi's Final
Cut Pro 7 writer makes from the same prepared records of a dragged sequence (read from JSON),
element for element as far as the video and audio tracks go. Prints the seconds the building and
writing took and the number of elements, so that the caller can leave the interpreter's start
and the JSON reading out of the time.
Usage: sequence_etree_writer.py FILE"""
import json
import sys
import time
import xml.etree.ElementTree as ET
from urllib.parse import quote

with open(sys.argv[1], encoding="utf-8") as f:
    sequence = json.load(f)


def sub(parent, tag, text=None, **attrs):
    e = ET.SubElement(parent, tag, attrs)
    if text is not None:
        e.text = str(text)
    return e


def rate(parent, fps):
    r = sub(parent, "rate")
    sub(r, "ntsc", "FALSE")
    sub(r, "timebase", fps)


def timecode_text(frames, fps):
    s, f = divmod(frames, fps)
    m, s = divmod(s, 60)
    h, m = divmod(m, 60)
    return "%02d:%02d:%02d:%02d" % (h, m, s, f)


def item_head(item, c, position):
    length = c["out"] - c["in"] + 1
    sub(item, "name", c["name"])
    sub(item, "duration", c["masterEnd"] - c["masterStart"] + 1)
    rate(item, c["fps"])
    sub(item, "in", c["in"] - c["masterStart"])
    sub(item, "out", c["out"] - c["masterStart"] + 1)
    sub(item, "start", position)
    sub(item, "end", position + length)
    sub(item, "masterclipid", "%s-%d" % (c["master"], c["id"]))
    return position + length


def full_file(item, c):
    duration = c["masterEnd"] - c["masterStart"] + 1
    f = sub(item, "file", id="%s-%d file" % (c["master"], c["id"]))
    sub(f, "name", c["master"] + ".mov")
    sub(f, "pathurl", "file://localhost" + quote(c["path"], safe="/:"))
    rate(f, c["fps"])
    sub(f, "duration", duration)
    tc = sub(f, "timecode")
    rate(tc, c["fps"])
    sub(tc, "string", timecode_text(c["masterStart"], c["fps"]))
    sub(tc, "frame", c["masterStart"])
    sub(tc, "displayformat", "NDF")
    if c["reel"]:
        sub(sub(tc, "reel"), "name", c["reel"])
    media = sub(f, "media")
    v = sub(media, "video")
    sub(v, "duration", duration)
    sc = sub(v, "samplecharacteristics")
    sub(sc, "width", c["width"])
    sub(sc, "height", c["height"])
    sub(sc, "pixelaspectratio", "square")
    rate(sc, c["fps"])
    if c["channels"]:
        a = sub(media, "audio")
        asc = sub(a, "samplecharacteristics")
        sub(asc, "samplerate", 48000)
        sub(asc, "depth", 24)
        sub(a, "channelcount", c["channels"])


def build():
    clips = sequence["clips"]
    first = clips[0]
    root = ET.Element("xmeml", version="5")
    seq = sub(root, "sequence")
    sub(seq, "name", sequence["name"])
    sub(seq, "duration", sum(c["out"] - c["in"] + 1 for c in clips))
    rate(seq, first["fps"])
    rate(sub(seq, "timecode"), first["fps"])
    media = sub(seq, "media")
    video = sub(media, "video")
    sc = sub(sub(video, "format"), "samplecharacteristics")
    sub(sc, "width", first["width"])
    sub(sc, "height", first["height"])
    sub(sc, "pixelaspectratio", "square")
    rate(sc, first["fps"])
    track = sub(video, "track")
    position = 0
    for i, c in enumerate(clips):
        item = sub(track, "clipitem", id="%s %d 0" % (c["name"], i))
        position = item_head(item, c, position)
        full_file(item, c)
        sub(sub(item, "sourcetrack"), "mediatype", "video")
        for k in range(c["channels"] + 1):
            link = sub(item, "link")
            sub(link, "linkclipref", "%s %d %d" % (c["name"], i, k))
            sub(link, "mediatype", "audio" if k else "video")
            sub(link, "trackindex", k if k else 1)
            sub(link, "clipindex", i + 1)
    channels = max(c["channels"] for c in clips)
    if channels:
        audio = sub(media, "audio")
        for t in range(channels):
            track = sub(audio, "track")
            sub(track, "enabled", "TRUE")
            position = 0
            for i, c in enumerate(clips):
                if t >= c["channels"]:
                    position += c["out"] - c["in"] + 1
                    continue
                item = sub(track, "clipitem", id="%s %d %d" % (c["name"], i, t + 1))
                position = item_head(item, c, position)
                sub(item, "file", id="%s-%d file" % (c["master"], c["id"]))
                source = sub(item, "sourcetrack")
                sub(source, "mediatype", "audio")
                sub(source, "trackindex", t + 1)
    sub(seq, "ismasterclip", "FALSE")
    return root


start = time.perf_counter()
root = build()
data = b'<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE xmeml>\n' + ET.tostring(root, encoding="utf-8")
with open(sys.argv[1] + ".xml", "wb") as out:
    out.write(data)
elapsed = time.perf_counter() - start
print("%.6f %d" % (elapsed, sum(1 for _ in root.iter())))
