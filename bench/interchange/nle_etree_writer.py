"""Python's xml.etree building and serialising the project documents that Zuredi's FCP 7 and
Final Cut Pro X writers make from the same bins of clips (read from JSON), element for element
as far as the clips of a project go. Prints the seconds the building and writing took and the
number of elements, so that the caller can leave the interpreter's start and the JSON reading
out of the time.
Usage: nle_etree_writer.py (xmeml|fcpxml) FILE"""
import json
import math
import sys
import time
import xml.etree.ElementTree as ET
from urllib.parse import quote

kind, path = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8") as f:
    bins = json.load(f)


def sub(parent, tag, text=None, **attrs):
    e = ET.SubElement(parent, tag, attrs)
    if text is not None:
        e.text = str(text)
    return e


def rate(parent, fps):
    r = sub(parent, "rate")
    sub(r, "ntsc", "FALSE")
    sub(r, "timebase", fps)


def xmeml_clip(parent, c):
    clip = sub(parent, "clip")
    info = sub(clip, "logginginfo")
    sub(info, "scene", c["scene"])
    sub(info, "shottake", c["take"])
    frames = c["frames"]
    sub(clip, "name", c["name"])
    sub(clip, "duration", frames)
    rate(clip, c["fps"])
    sub(clip, "masterclipid", "%s-%d" % (c["name"], c["id"]))
    sub(clip, "ismasterclip", "TRUE")
    sub(clip, "in", -1)
    sub(clip, "out", -1)
    media = sub(clip, "media")
    item = sub(sub(sub(media, "video"), "track"), "clipitem", id="%s c1" % c["name"])
    sub(item, "duration", frames)
    file_id = "%s-%d" % (c["name"], c["id"])
    f = sub(item, "file", id=file_id)
    sub(f, "pathurl", "file://localhost" + quote(c["path"], safe="/:"))
    sub(f, "duration", frames)
    tc = sub(f, "timecode")
    rate(tc, c["fps"])
    sub(tc, "string", "10:00:00:00")
    sub(tc, "frame", c["start"])
    sub(tc, "displayformat", "NDF")
    sub(sub(tc, "reel"), "name", c["reel"])
    fm = sub(f, "media")
    v = sub(fm, "video")
    sub(v, "duration", frames)
    sc = sub(v, "samplecharacteristics")
    sub(sc, "width", c["width"])
    sub(sc, "height", c["height"])
    sub(sc, "pixelaspectratio", "square")
    a = sub(fm, "audio")
    asc = sub(a, "samplecharacteristics")
    sub(asc, "samplerate", 48000)
    sub(asc, "depth", 24)
    sub(a, "channelcount", c["channels"])
    audio = sub(media, "audio")
    for k in range(c["channels"]):
        sub(sub(sub(audio, "track"), "clipitem", id="%s c%d" % (c["name"], k + 2)), "file", id=file_id)
    m = sub(clip, "marker")
    sub(m, "name", "Marker")
    sub(m, "comment", "")
    col = sub(m, "color")
    for part in ("alpha", "red", "green", "blue"):
        sub(col, part, 0)
    sub(m, "in", 10)
    sub(m, "out", -1)


def seconds(frames, fps):
    g = math.gcd(frames, fps)
    return "%ds" % (frames // fps) if g == fps else "%d/%ds" % (frames // g, fps // g)


def build_xmeml():
    root = ET.Element("xmeml", version="5")
    opts = sub(root, "importoptions")
    for tag, text in (("createnewproject", "FALSE"), ("filterreconnectmediafiles", "TRUE"),
                      ("defsequencepresetname", "useFirstClipSettings"), ("filterincludemarkers", "TRUE"),
                      ("filterincludeeffects", "TRUE"), ("filterincludesequencesettings", "TRUE"),
                      ("displaynonfatalerrors", "FALSE")):
        sub(opts, tag, text)
    project = sub(root, "project")
    sub(project, "name", "Project")
    children = sub(project, "children")
    for b in bins:
        bin_ = sub(children, "bin")
        sub(bin_, "name", b["name"])
        kids = sub(bin_, "children")
        for c in b["clips"]:
            xmeml_clip(kids, c)
    return root


def build_fcpxml():
    root = ET.Element("fcpxml", version="1.5")
    sub(sub(root, "import-options"), "option", value="1", key="suppress warnings")
    resources = sub(root, "resources")
    event = sub(sub(root, "library"), "event", name="Project")
    formats = {}
    keywords = set()
    for b in bins:
        for c in b["clips"]:
            fps = c["fps"]
            name = "FFVideoFormat1080p%d" % fps
            fmt = formats.get(name)
            if fmt is None:
                fmt = sub(resources, "format", name=name, id="format%d" % (len(formats) + 1), width=str(c["width"]),
                          height=str(c["height"]), fieldOrder="progressive", frameDuration="1/%ds" % fps)
                formats[name] = fmt
            asset_id = "asset-clip-%d" % c["id"]
            start, dur = seconds(c["start"], fps), seconds(c["frames"] - 1, fps)
            sub(resources, "asset", hasVideo="1", start=start, duration=dur,
                src="file://localhost" + quote(c["path"], safe="/:"), name=c["name"], hasAudio="1",
                audioSources="1", audioRate="48000", audioChannels=str(c["channels"]), format=fmt.get("id"),
                uid="%032x" % c["id"], id=asset_id)
            clip = sub(event, "clip", start=start, duration=dur, tcFormat="NDF", name=c["name"], format=fmt.get("id"))
            video = sub(clip, "video", start=start, duration=dur, offset=start, ref=asset_id)
            sub(video, "audio", offset=start, start=start, duration=dur, ref=asset_id, lane="-1",
                srcCh=", ".join(str(i + 1) for i in range(c["channels"])))
            sub(clip, "marker", start=seconds(c["start"] + 10, fps), value="Marker", duration="1/%ds" % fps)
            sub(clip, "keyword", start=start, duration=dur, value=b["name"])
            keywords.add(b["name"])
            md = sub(clip, "metadata")
            sub(md, "md", key="com.apple.proapps.studio.scene", value=c["scene"])
            sub(md, "md", key="com.apple.proapps.studio.shot", value=c["take"])
            sub(md, "md", key="com.apple.proapps.studio.reel", value=c["reel"])
        sub(event, "keyword-collection", name=b["name"])
    return root


t0 = time.perf_counter()
tree = build_xmeml() if kind == "xmeml" else build_fcpxml()
ET.indent(tree, space="    ")
data = b'<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE %s>\n' % kind.encode() + ET.tostring(tree, encoding="utf-8")
elapsed = time.perf_counter() - t0
print(f"{elapsed:.9f} {sum(1 for _ in tree.iter())} {len(data)}")
