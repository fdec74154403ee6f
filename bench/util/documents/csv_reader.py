"""Python's csv module reading a CSV file into rows of fields, kept in memory as
CsvUtils keeps its document. Prints the seconds the reading took and the number of
rows, so that the caller can leave the interpreter's start out of the time.
Usage: csv_reader.py FILE"""
import csv
import sys
import time

path = sys.argv[1]
start = time.perf_counter()
with open(path, newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
elapsed = time.perf_counter() - start
print(f"{elapsed:.9f} {len(rows)}")
