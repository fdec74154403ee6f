"""Python's ElementTree writing a marker whose comment is one text of so many "<", as
XmlUtils::docToXMLData is handed it. Prints the seconds the writing took and the bytes written,
so that the caller can leave the interpreter's start out of the time.
Usage: xml_writer.py CHARACTERS"""
import sys
import time
import xml.etree.ElementTree as ElementTree

characters = int(sys.argv[1])
root = ElementTree.Element("qorm", version="2")
marker = ElementTree.SubElement(ElementTree.SubElement(root, "markers"), "marker")
ElementTree.SubElement(marker, "comment").text = "<" * characters
start = time.perf_counter()
written = ElementTree.tostring(root, encoding="utf-8", xml_declaration=True)
elapsed = time.perf_counter() - start
print(f"{elapsed:.9f} {len(written)}")
