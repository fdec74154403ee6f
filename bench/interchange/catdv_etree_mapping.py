"""Python's xml.etree doing the work of the CatDV mapping pass: the document parsed, the clips
indexed by name, and for each asset's clip its twenty user field values found by their ID.
Prints the seconds that took and the number of values found, so that the caller can leave the
interpreter's start and the file's reading out of the time.
Usage: catdv_etree_mapping.py FILE ASSETS FIELDS"""
import sys
import time
import xml.etree.ElementTree as ET

with open(sys.argv[1], "rb") as f:
    data = f.read()
assets, fields = int(sys.argv[2]), int(sys.argv[3])

start = time.perf_counter()
by_name = {}
for clip in ET.fromstring(data).iter("CLIP"):
    by_name.setdefault(clip.findtext("NAME"), clip)
found = 0
for i in range(assets):
    clip = by_name.get(f"Clip {i}")
    if clip is None:
        continue
    for f in range(1, fields + 1):
        value = clip.find(f'USER{f}[@ID="{f}"]')
        if value is not None and value.text:
            found += 1
elapsed = time.perf_counter() - start
print(f"{elapsed:.9f} {found}")
