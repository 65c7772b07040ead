#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""report.py JSON...: median of each hyperfine command and its ratio to the
last command of the same file (the peer)."""
import json
import statistics
import sys

for path in sys.argv[1:]:
    results = json.load(open(path))["results"]
    peer = results[-1]
    peer_median = statistics.median(peer["times"])
    for r in results:
        median = statistics.median(r["times"])
        print(f"{r['command']:<28} median {median * 1000:9.1f} ms   "
              f"{median / peer_median:5.2f} x {peer['command']}")
