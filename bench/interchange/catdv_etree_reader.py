"""Python's xml.etree doing the work of the CatDV import: the document parsed, and per clip its
name without directory and extension, notes, scene, take, project, tape, user fields by name,
media path, and the events text split into markers and ranges with their times and texts.
Prints the seconds that took and the number of clips, so that the caller can leave the
interpreter's start and the file's reading out of the time.
Usage: catdv_etree_reader.py FILE"""
import os
import sys
import time
import xml.etree.ElementTree as ET

with open(sys.argv[1], "rb") as f:
    data = f.read()

start = time.perf_counter()
clips = []
for clip in ET.fromstring(data).iter("CLIP"):
    values = {k: clip.findtext(".//" + k) for k in ("NAME", "NOTES", "SCENE", "TAKE", "PROJECT", "TAPE", "MEDIAPATH")}
    if values["NAME"] is not None:
        values["NAME"] = os.path.splitext(os.path.basename(values["NAME"]))[0]
    if clip.get("INDEX") is not None:
        values["CLIPINDEX"] = clip.get("INDEX")
    values["custom"] = {c.get("name"): c.text or "" for c in clip if c.tag.startswith("USER") and c.get("name")}
    markers, ranges = [], []
    for line in (clip.findtext(".//EVENTS") or "").split("\n"):
        fields = line.split("\t")
        if len(fields) < 4:
            continue
        kind = fields[1].strip().lower()
        time_text, _, name = fields[0].partition(" ")
        if kind == "event":
            markers.append((time_text, " - ".join(t for t in (name, fields[3]) if t)))
        elif kind == "range":
            ranges.append((time_text, fields[2], name, fields[3]))
    values["markers"], values["ranges"] = markers, ranges
    clips.append(values)
elapsed = time.perf_counter() - start
print(f"{elapsed:.9f} {len(clips)}")
