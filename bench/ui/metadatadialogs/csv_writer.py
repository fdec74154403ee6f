"""Python's csv module writing rows to a file, as the log-entry CSV export writes the same
rows. Reads the rows as a JSON list of lists from ROWS, prints the seconds the writing took
and the number of rows, so that the caller can leave the interpreter's start and the JSON
reading out of the time.
Usage: csv_writer.py ROWS OUT"""
import csv
import json
import sys
import time

with open(sys.argv[1], encoding="utf-8") as f:
    rows = json.load(f)
start = time.perf_counter()
with open(sys.argv[2], "w", newline="", encoding="utf-8") as f:
    csv.writer(f).writerows(rows)
elapsed = time.perf_counter() - start
print(f"{elapsed:.9f} {len(rows)}")
