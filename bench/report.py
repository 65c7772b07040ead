#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""report.py ROW...: one table row per case.

Each ROW is "LABEL|JSON" (an export of each command's wall times,
{"results": [{"command": …, "times": […]}]}, whose last command is the peer,
"tar" or "reference", beside the command "ordnerpack"; possibly also
"limit-N", the system calls alone on N threads, of which the fastest is shown
beside ours, or "one-core", ours pinned to one core), "LABEL|JSON|BASELINE"
(the same, and how much longer each took than in the BASELINE export),
"LABEL|skipped|WHY", or "=TITLE|PEER": a heading and the columns for PEER.
Beside each export, JSON minus ".json" plus ".COMMAND.cpu" holds the CPU
time of each run of COMMAND, one line "USER SYSTEM WALL" a run, the warm-up
first (bench/cpu_time.cpp); the rows show medians of wall and of CPU time.

report.py JSON...: the median of every command in each export and its ratio
to the last command of the same export (the peer)."""
import json
import os
import statistics
import sys


def medians(path):
    results = json.load(open(path))["results"]
    return {r["command"]: statistics.median(r["times"]) for r in results}


def cpu_medians(path):
    """The median of user + system per command, None where no log is."""
    results = json.load(open(path))["results"]
    stem = path[: -len(".json")] if path.endswith(".json") else path
    cpu = {}
    for r in results:
        log = f"{stem}.{r['command']}.cpu"
        if not os.path.exists(log):
            cpu[r["command"]] = None
            continue
        runs = [sum(map(float, line.split()[:2])) for line in open(log) if line.strip()]
        # The log begins with the warm-up runs; the measured ones are last.
        runs = runs[-len(r["times"]):]
        cpu[r["command"]] = statistics.median(runs) if runs else None
    return cpu


def ms(seconds):
    return f"{seconds * 1000:9.1f} ms" if seconds is not None else f"{'n/a':>12}"


def ratio(ours, peer):
    return f"{ours / peer:5.2f} x" if ours is not None and peer else f"{'':7}"


def each_command(path):
    m = medians(path)
    peer = list(m)[-1]
    for command, median in m.items():
        print(f"{command:<28} median {median * 1000:9.1f} ms   "
              f"{median / m[peer]:5.2f} x {peer}")


def header(title, peer):
    print()
    print(title)
    print(f"{'case':<28} {peer + ' wall':>15} {'ours wall':>12} {'ratio':>7}   "
          f"{peer + ' CPU':>15} {'ours CPU':>12} {'ratio':>7}")


def limit_part(m):
    limits = {c: t for c, t in m.items() if c.startswith("limit-")}
    if not limits:
        return ""
    best = min(limits, key=limits.get)
    return (f"   {best} {limits[best] * 1000:.1f} ms: ordnerpack "
            f"{m['ordnerpack'] / limits[best]:.2f} x, limit {limits[best] / m['tar']:.2f} x tar ("
            + ", ".join(f"{c} {t * 1000:.1f} ms" for c, t in limits.items()) + ")")


def one_core_part(m, cpu):
    if "one-core" not in m:
        return ""
    ours, one, tar = m["ordnerpack"], m["one-core"], m["tar"]
    verdict = ["ahead of tar" if ours < tar else "BEHIND TAR",
               "not slower than one core" if ours <= one else "SLOWER THAN ONE CORE"]
    return (f"   one core {one * 1000:.1f} ms, CPU {ms(cpu['one-core']).strip()}: "
            f"ordnerpack {ours / one:.2f} x one core; " + ", ".join(verdict))


def baseline_part(m, path):
    base = medians(path)
    return (f"   (new archive: tar {base['tar'] * 1000:.1f} ms, ordnerpack "
            f"{base['ordnerpack'] * 1000:.1f} ms; replacing adds "
            f"{(m['tar'] - base['tar']) * 1000:+.1f} / "
            f"{(m['ordnerpack'] - base['ordnerpack']) * 1000:+.1f} ms)")


def case_row(row):
    label, *files = row.split("|")
    if files[0] == "skipped":
        why = f": {files[1]}" if len(files) > 1 else ""
        print(f"{label:<28} skipped{why}")
        return
    m, cpu = medians(files[0]), cpu_medians(files[0])
    peer = list(m)[-1]
    ours = "ordnerpack"
    line = (f"{label:<28} {ms(m[peer]):>15} {ms(m[ours])} {ratio(m[ours], m[peer])}   "
            f"{ms(cpu[peer]):>15} {ms(cpu[ours])} {ratio(cpu[ours], cpu[peer])}")
    line += limit_part(m) + one_core_part(m, cpu)
    if len(files) > 1:
        line += baseline_part(m, files[1])
    print(line)


rows = sys.argv[1:]
if all("|" not in row for row in rows):
    for path in rows:
        each_command(path)
else:
    for i, row in enumerate(rows):
        if not row.startswith("="):
            case_row(row)
        elif i + 1 < len(rows) and not rows[i + 1].startswith("="):
            header(*row[1:].split("|"))  # a heading with no rows under it is left out
