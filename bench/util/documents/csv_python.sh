#!/bin/sh
# Times Python's csv module reading the file that bench_util_documents leaves in the
# temporary folder, as a yardstick for CsvUtils. Usage: csv_python.sh [file]
file=${1:-${TMPDIR:-/tmp}/zuredi-bench-documents/lines-100000x20.csv}

if ! command -v python3 >/dev/null 2>&1; then
    echo "python3 is not installed: nothing to compare with."
    exit 0
fi
if [ ! -f "$file" ]; then
    echo "$file does not exist: run bench_util_documents first." >&2
    exit 1
fi

python3 - "$file" <<'PYTHON'
import csv
import sys
import time

path = sys.argv[1]
best = None
for _ in range(5):
    start = time.perf_counter()
    with open(path, newline="", encoding="utf-8") as f:
        rows = sum(1 for _ in csv.reader(f))
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(f"python3 csv.reader: {rows} rows of {path} in {best * 1000:.0f} ms (best of 5)")
PYTHON
