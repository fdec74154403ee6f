"""Python's xml.etree and json doing the work of the own XML and JSON round trips: the bytes
parsed into values (one dict per log entry, custom values by name), then written out again.
Prints the seconds that took and the number of entries, so that the caller can leave the
interpreter's start and the file's reading out of the time.
Usage: own_documents.py xml|json|csv FILE"""
import csv
import io
import json
import sys
import time
import xml.etree.ElementTree as ET

kind, path = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    data = f.read()

start = time.perf_counter()
if kind == "xml":
    root = ET.fromstring(data)
    entries = []
    for m in root.iter("marker"):
        custom = {}
        for field in m.iter("customfield"):
            values = [v.text or "" for v in field.findall("value")]
            custom[field.get("username") or field.get("id")] = values if values else (field.text or "")
        entries.append({k: m.findtext(k) or "" for k in ("in", "out", "name", "comment", "rating", "color")}
                       | {"custom": custom})
    out = ET.Element("qorm", version="2")
    markers = ET.SubElement(out, "markers")
    for e in entries:
        m = ET.SubElement(markers, "marker")
        for k in ("in", "out", "name", "comment", "rating", "color"):
            ET.SubElement(m, k).text = e[k]
        c = ET.SubElement(m, "custom")
        for name, value in sorted(e["custom"].items()):
            f = ET.SubElement(c, "customfield", id=name, username=name)
            if isinstance(value, list):
                for v in value:
                    ET.SubElement(f, "value").text = v
            else:
                f.text = value
    ET.indent(out, space="    ")
    written = ET.tostring(out, encoding="utf-8", xml_declaration=True)
    count = len(entries)
elif kind == "csv":
    rows = [r for r in csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")) if r and not r[0].startswith("#")]
    out = io.StringIO(newline="")
    csv.writer(out, lineterminator="\n").writerows(rows)
    written = out.getvalue().encode("utf-8")
    count = len(rows) - 1
else:
    entries = json.loads(data.decode("utf-8"))
    written = json.dumps(entries, indent=4, ensure_ascii=False).encode("utf-8")
    count = len(entries)
elapsed = time.perf_counter() - start
print(f"{elapsed:.9f} {count}")
