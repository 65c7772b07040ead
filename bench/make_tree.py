#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""make_tree.py FOLDER COUNT SIZE: COUNT files of SIZE pseudo-random bytes."""
import os
import random
import sys

folder, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(folder, exist_ok=True)
rng = random.Random(1)
block = rng.randbytes(min(size, 1 << 20))
for i in range(count):
    with open(os.path.join(folder, f"datei{i:06d}.bin"), "wb") as f:
        left = size
        while left > 0:
            f.write(block[: min(left, len(block))])
            left -= len(block)
