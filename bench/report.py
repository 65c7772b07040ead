#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""report.py ROW...: one table row per case.

Each ROW is "LABEL|JSON" (a hyperfine export with the commands "ordnerpack"
and "tar"), "LABEL|JSON|BASELINE" (the same, and how much longer each took
than in the BASELINE export) or "LABEL|skipped"."""
import json
import statistics
import sys


def medians(path):
    results = json.load(open(path))["results"]
    return {r["command"]: statistics.median(r["times"]) for r in results}


print(f"{'case':<28} {'tar':>10} {'ordnerpack':>11} {'ratio':>7}")
for row in sys.argv[1:]:
    label, *files = row.split("|")
    if files == ["skipped"]:
        print(f"{label:<28} {'skipped':>10}")
        continue
    m = medians(files[0])
    line = (f"{label:<28} {m['tar'] * 1000:7.1f} ms {m['ordnerpack'] * 1000:8.1f} ms "
            f"{m['ordnerpack'] / m['tar']:5.2f} x")
    if len(files) > 1:
        base = medians(files[1])
        line += (f"   (new archive: tar {base['tar'] * 1000:.1f} ms, ordnerpack "
                 f"{base['ordnerpack'] * 1000:.1f} ms; replacing adds "
                 f"{(m['tar'] - base['tar']) * 1000:+.1f} / "
                 f"{(m['ordnerpack'] - base['ordnerpack']) * 1000:+.1f} ms)")
    print(line)
