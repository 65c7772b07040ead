#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""report.py ROW...: one table row per case.

Each ROW is "LABEL|JSON" (a hyperfine export with the commands "ordnerpack"
and "tar", and possibly "limit-N": the system calls alone on N threads, of
which the fastest is shown beside ours), "LABEL|JSON|BASELINE" (the same, and how much longer each took
than in the BASELINE export) or "LABEL|skipped".

report.py JSON...: the median of every command in each export and its ratio
to the last command of the same export (the peer)."""
import json
import statistics
import sys


def medians(path):
    results = json.load(open(path))["results"]
    return {r["command"]: statistics.median(r["times"]) for r in results}


def each_command(path):
    m = medians(path)
    peer = list(m)[-1]
    for command, median in m.items():
        print(f"{command:<28} median {median * 1000:9.1f} ms   "
              f"{median / m[peer]:5.2f} x {peer}")


def case_row(row):
    label, *files = row.split("|")
    if files == ["skipped"]:
        print(f"{label:<28} {'skipped':>10}")
        return
    m = medians(files[0])
    line = (f"{label:<28} {m['tar'] * 1000:7.1f} ms {m['ordnerpack'] * 1000:8.1f} ms "
            f"{m['ordnerpack'] / m['tar']:5.2f} x")
    limits = {c: t for c, t in m.items() if c.startswith("limit-")}
    if limits:
        best = min(limits, key=limits.get)
        line += (f"   {best} {limits[best] * 1000:.1f} ms: ordnerpack "
                 f"{m['ordnerpack'] / limits[best]:.2f} x, limit {limits[best] / m['tar']:.2f} x tar ("
                 + ", ".join(f"{c} {t * 1000:.1f} ms" for c, t in limits.items()) + ")")
    if len(files) > 1:
        base = medians(files[1])
        line += (f"   (new archive: tar {base['tar'] * 1000:.1f} ms, ordnerpack "
                 f"{base['ordnerpack'] * 1000:.1f} ms; replacing adds "
                 f"{(m['tar'] - base['tar']) * 1000:+.1f} / "
                 f"{(m['ordnerpack'] - base['ordnerpack']) * 1000:+.1f} ms)")
    print(line)


rows = sys.argv[1:]
if all("|" not in row for row in rows):
    for path in rows:
        each_command(path)
else:
    print(f"{'case':<28} {'tar':>10} {'ordnerpack':>11} {'ratio':>7}")
    for row in rows:
        case_row(row)
