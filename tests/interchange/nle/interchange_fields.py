#!/usr/bin/env python3
"""Reads an FCP 7 / Premiere Pro XML (xmeml) or FCPXML document with xml.etree, independently of
Zuredi's own readers, and prints its fields as JSON on standard output.

    interchange_fields.py DOCUMENT [SET_ASIDE_OUTPUT]
    interchange_fields.py --each DOCUMENT...

With SET_ASIDE_OUTPUT (with --each: DOCUMENT.set-aside.xml, and a JSON list of the fields), the document is also written there without the names Premiere Pro's own
exports use beyond Apple's DTD (the attributes below and every element whose name begins with
"ppro"), ready for validation against the DTD.

Beside the fields, "problems" lists what breaks the formats' own rules: links that name no clip
item, file references without a file written in full, a file written in full twice, clip item ids
used twice, times in FCPXML that fall between frames.
"""

import json
import sys
import urllib.parse
import xml.etree.ElementTree as ET
from fractions import Fraction

# Seen in Premiere Pro CS6 and CC exports.
PREMIERE_ATTRIBUTES = {"explodedTracks", "MZ.Sequence.EditingModeGUID"}


def set_aside(element):
    for name in list(element.attrib):
        if name in PREMIERE_ATTRIBUTES:
            del element.attrib[name]
    for child in list(element):
        if child.tag.startswith("ppro"):
            element.remove(child)
        else:
            set_aside(child)


def text(element, path):
    if element is None:
        return None
    found = element.find(path)
    return None if found is None else (found.text or "")


def number(element, path):
    value = text(element, path)
    try:
        return int(value)
    except (TypeError, ValueError):
        return None


def local_path(url):
    if url is None:
        return None
    parts = urllib.parse.urlsplit(url)
    return {"scheme": parts.scheme, "host": parts.netloc, "path": urllib.parse.unquote(parts.path)}


# ---------------------------------------------------------------------------------------- xmeml

class Xmeml:
    def __init__(self, root):
        self.root = root
        self.problems = []
        self.files = {}
        self.item_ids = {}
        for file in root.iter("file"):
            fid = file.get("id")
            if fid is None or len(file) == 0:
                continue
            if fid in self.files:
                self.problems.append("file %r written in full twice" % fid)
            else:
                self.files[fid] = file
        for item in root.iter("clipitem"):
            iid = item.get("id")
            if iid is None:
                continue
            if iid in self.item_ids:
                self.problems.append("clip item id %r used twice" % iid)
            self.item_ids[iid] = item
        for file in root.iter("file"):
            if len(file) == 0 and file.get("id") not in self.files:
                self.problems.append("file reference %r names no file written in full" % file.get("id"))
        for link in root.iter("link"):
            ref = text(link, "linkclipref")
            if ref not in self.item_ids:
                self.problems.append("link to %r names no clip item" % ref)

    def check_timecode(self, tc):
        """The frame a timecode's string names, counted as its display format says (Apple's
        Listing 3-5: 02:42:35;14 drop frame is frame 292372), against its "frame"."""
        string, frame = text(tc, "string"), number(tc, "frame")
        timebase = number(tc, "rate/timebase")
        if string is None or frame is None or not timebase:
            return
        digits = string.replace(";", ":").split(":")
        if len(digits) != 4:
            self.problems.append("timecode string %r" % string)
            return
        h, m, s, f = (int(d) for d in digits)
        count = ((h * 60 + m) * 60 + s) * timebase + f
        if text(tc, "displayformat") == "DF":
            minutes = 60 * h + m
            count -= 2 * (timebase // 30) * (minutes - minutes // 10)
        if count != frame:
            self.problems.append("timecode %s is frame %d, not %d" % (string, count, frame))

    def rate(self, element):
        rate = element.find("rate") if element is not None else None
        if rate is None:
            return None
        return {"timebase": number(rate, "timebase"), "ntsc": text(rate, "ntsc")}

    def timecode(self, element):
        tc = element.find("timecode") if element is not None else None
        if tc is None:
            return None
        self.check_timecode(tc)
        return {"rate": self.rate(tc), "string": text(tc, "string"), "frame": number(tc, "frame"),
                "displayformat": text(tc, "displayformat"), "reel": text(tc, "reel/name")}

    def file(self, element):
        if element is None:
            return None
        full = element if len(element) else self.files.get(element.get("id"))
        if full is None:
            return {"id": element.get("id")}
        video = full.find("media/video/samplecharacteristics")
        audio = full.findall("media/audio")
        return {"id": full.get("id"), "name": text(full, "name"), "pathurl": local_path(text(full, "pathurl")),
                "duration": number(full, "duration"), "rate": self.rate(full), "timecode": self.timecode(full),
                "width": number(video, "width"), "height": number(video, "height"),
                "audio": [{"channelcount": number(a, "channelcount"),
                           "samplerate": number(a, "samplecharacteristics/samplerate"),
                           "depth": number(a, "samplecharacteristics/depth")} for a in audio]}

    def markers(self, element):
        result = []
        for marker in element.findall("marker"):
            color = marker.find("color")
            result.append({"name": text(marker, "name"), "comment": text(marker, "comment"),
                           "in": number(marker, "in"), "out": number(marker, "out"),
                           "color": None if color is None else [number(color, c) for c in ("red", "green", "blue")],
                           "pproColor": number(marker, "pproColor")})
        return result

    def item(self, item, kind):
        info = item.find("subclipinfo")
        start_offset = number(info, "startoffset") if info is not None else number(item, "pproSoftStartOffset")
        end_offset = number(info, "endoffset") if info is not None else number(item, "pproSoftEndOffset")
        source = item.find("sourcetrack")
        multiclip = item.find("multiclip")
        return {"kind": kind, "id": item.get("id"), "name": text(item, "name"), "duration": number(item, "duration"),
                "in": number(item, "in"), "out": number(item, "out"), "start": number(item, "start"),
                "end": number(item, "end"), "masterclipid": text(item, "masterclipid"),
                "startoffset": start_offset, "endoffset": end_offset,
                "file": self.file(item.find("file")),
                "sourcetrack": None if source is None else {"mediatype": text(source, "mediatype"),
                                                            "trackindex": number(source, "trackindex")},
                "links": [text(link, "linkclipref") for link in item.findall("link")],
                "multiclip": None if multiclip is None or len(multiclip) == 0 else {
                    "name": text(multiclip, "name"),
                    "angles": [[text(clip, "name") for clip in angle.findall("clip")]
                               for angle in multiclip.findall("angle")]}}

    def clip(self, clip):
        media = clip.find("media")
        items = []
        if media is not None:
            for kind in ("video", "audio"):
                for track in media.findall(kind + "/track"):
                    items += [self.item(item, kind) for item in track.findall("clipitem")]
        logging = clip.find("logginginfo")
        return {"name": text(clip, "name"), "duration": number(clip, "duration"), "rate": self.rate(clip),
                "ismasterclip": text(clip, "ismasterclip"), "in": number(clip, "in"), "out": number(clip, "out"),
                "masterclipid": text(clip, "masterclipid"),
                "logging": None if logging is None else {child.tag: child.text or "" for child in logging},
                "label2": text(clip, "labels/label2"),
                "comments": {child.tag: child.text or "" for child in clip.findall("comments/*")},
                "items": items, "markers": self.markers(clip)}

    def sequence(self, sequence):
        media = sequence.find("media")
        video = [self.item(item, "video") for item in media.findall("video/track/clipitem")] if media is not None else []
        audio = [[self.item(item, "audio") for item in track.findall("clipitem")]
                 for track in media.findall("audio/track")] if media is not None else []
        return {"name": text(sequence, "name"), "duration": number(sequence, "duration"),
                "rate": self.rate(sequence), "timecode": self.timecode(sequence), "video": video, "audio": audio,
                "markers": self.markers(sequence)}

    def bins(self, element, path):
        result = []
        for child in element.findall("children/bin"):
            name = text(child, "name")
            result.append(path + [name])
            result += self.bins(child, path + [name])
        return result

    def fields(self):
        root = self.root
        project = root.find("project")
        return {"root": root.tag, "version": root.get("version"),
                "clips": [self.clip(c) for c in root.iter("clip")],
                "sequences": [self.sequence(s) for s in root.iter("sequence")],
                "project": None if project is None else {"name": text(project, "name"),
                                                         "bins": self.bins(project, [])},
                "problems": self.problems}


# --------------------------------------------------------------------------------------- FCPXML

def seconds(value):
    if value is None:
        return None
    value = value[:-1] if value.endswith("s") else value
    return Fraction(value)


class Fcpxml:
    def __init__(self, root):
        self.root = root
        self.problems = []
        self.formats = {f.get("id"): f for f in root.iter("format")}
        self.assets = {a.get("id"): a for a in root.iter("asset")}

    def frames(self, value, frame_duration, what):
        time = seconds(value)
        if time is None or frame_duration is None:
            return None
        count = time / frame_duration
        if count.denominator != 1:
            self.problems.append("%s %s is no whole number of frames of %ss" % (what, value, frame_duration))
            return None
        return int(count)

    def frame_duration(self, format_id):
        format = self.formats.get(format_id)
        return seconds(format.get("frameDuration")) if format is not None else None

    def clip(self, clip, where, frame_duration):
        own = clip.get("format")
        if clip.tag == "mc-clip":
            media = self.root.find("resources/media[@id='%s']" % clip.get("ref"))
            own = media.find("multicam").get("format") if media is not None else None
        if own is not None:
            frame_duration = self.frame_duration(own)
        name = clip.get("name")
        markers = [{"start": self.frames(m.get("start"), frame_duration, "marker start"),
                    "duration": self.frames(m.get("duration"), frame_duration, "marker duration"),
                    "value": m.get("value"), "note": m.get("note")} for m in clip.findall("marker")]
        keywords = [{"values": [v.strip() for v in k.get("value").split(",")],
                     "start": self.frames(k.get("start"), frame_duration, "keyword start"),
                     "duration": self.frames(k.get("duration"), frame_duration, "keyword duration"),
                     "note": k.get("note")} for k in clip.findall("keyword")]
        video = clip.find("video")
        asset = self.assets.get(video.get("ref")) if video is not None else None
        result = {"where": where, "tag": clip.tag, "name": name,
                  "start": self.frames(clip.get("start"), frame_duration, "start"),
                  "duration": self.frames(clip.get("duration"), frame_duration, "duration"),
                  "offset": self.frames(clip.get("offset"), frame_duration, "offset"),
                  "tcFormat": clip.get("tcFormat"), "note": text(clip, "note"), "markers": markers,
                  "keywords": keywords,
                  "metadata": {md.get("key"): md.get("value") for md in clip.findall("metadata/md")},
                  "audio": [{"lane": a.get("lane"), "srcID": a.get("srcID"), "srcCh": a.get("srcCh")}
                            for a in (video.findall("audio") if video is not None else [])]}
        if asset is not None:
            result["asset"] = self.asset(asset)
        if clip.tag == "mc-clip":
            result["ref"] = clip.get("ref")
        return result

    def asset(self, asset):
        duration = self.frame_duration(asset.get("format"))
        return {"id": asset.get("id"), "name": asset.get("name"), "src": local_path(asset.get("src")),
                "start": self.frames(asset.get("start"), duration, "asset start"),
                "duration": self.frames(asset.get("duration"), duration, "asset duration"),
                "hasVideo": asset.get("hasVideo"), "hasAudio": asset.get("hasAudio"),
                "audioSources": asset.get("audioSources"), "audioChannels": asset.get("audioChannels"),
                "audioRate": asset.get("audioRate")}

    def fields(self):
        root = self.root
        clips = []
        event = root.find("library/event")
        for clip in event.findall("clip") + event.findall("mc-clip"):
            clips.append(self.clip(clip, "event", self.frame_duration(clip.get("format"))))
        media = []
        for m in root.findall("resources/media"):
            multicam = m.find("multicam")
            angles = []
            for angle in multicam.findall("mc-angle"):
                angles.append({"name": angle.get("name"), "angleID": angle.get("angleID"),
                               "clips": [self.clip(c, "angle", None) for c in angle.findall("clip")]})
            media.append({"id": m.get("id"), "name": m.get("name"), "angles": angles})
        projects = []
        for project in event.findall("project"):
            sequence = project.find("sequence")
            frame_duration = self.frame_duration(sequence.get("format"))
            spine = [self.clip(c, "spine", frame_duration) for c in sequence.find("spine")]
            projects.append({"name": project.get("name"), "keywords": sequence.get("keywords"),
                             "duration": self.frames(sequence.get("duration"), frame_duration, "sequence duration"),
                             "tcFormat": sequence.get("tcFormat"), "spine": spine})
        return {"root": root.tag, "version": root.get("version"), "event": event.get("name"),
                "collections": [c.get("name") for c in event.findall("keyword-collection")],
                "clips": clips, "media": media, "projects": projects,
                "assets": [self.asset(a) for a in root.findall("resources/asset")],
                "problems": self.problems}


def read_each(paths):
    """Fields of each document, in order; each also written set aside beside itself."""
    result = []
    for path in paths:
        tree = ET.parse(path)
        root = tree.getroot()
        result.append(Fcpxml(root).fields() if root.tag == "fcpxml" else Xmeml(root).fields())
        set_aside(root)
        tree.write(path + ".set-aside.xml", encoding="UTF-8", xml_declaration=True)
    json.dump(result, sys.stdout, ensure_ascii=True)


def main():
    if sys.argv[1] == "--each":
        read_each(sys.argv[2:])
        return
    tree = ET.parse(sys.argv[1])
    root = tree.getroot()
    fields = Fcpxml(root).fields() if root.tag == "fcpxml" else Xmeml(root).fields()
    if len(sys.argv) > 2:
        set_aside(root)
        tree.write(sys.argv[2], encoding="UTF-8", xml_declaration=True)
    json.dump(fields, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
