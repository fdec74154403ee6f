"""Python's expat-based ElementTree reading a document into its tree, as
XmlUtils::loadDomDocument is handed it. Prints the seconds the reading took, the number of
attributes of the root and the number of elements, so that the caller can leave the
interpreter's start out of the time.
Usage: xml_attributes_reader.py FILE"""
import sys
import time
import xml.etree.ElementTree as ElementTree

path = sys.argv[1]
start = time.perf_counter()
with open(path, "rb") as f:
    root = ElementTree.fromstring(f.read())
elapsed = time.perf_counter() - start
print(f"{elapsed:.9f} {len(root.attrib)} {sum(1 for _ in root.iter())}")
