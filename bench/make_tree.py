#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""make_tree.py FOLDER COUNT SIZE [NAME_LENGTH]: COUNT files of SIZE
pseudo-random bytes, named datei000000.bin, … or, with NAME_LENGTH, with
names of exactly that many bytes."""
import os
import random
import sys

folder, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
name_length = int(sys.argv[4]) if len(sys.argv) > 4 else 0


def name(i):
    if not name_length:
        return f"datei{i:06d}.bin"
    return f"datei{i:06d}".ljust(name_length - 4, "n") + ".bin"


os.makedirs(folder, exist_ok=True)
rng = random.Random(1)
block = rng.randbytes(min(size, 1 << 20))
for i in range(count):
    with open(os.path.join(folder, name(i)), "wb") as f:
        left = size
        while left > 0:
            f.write(block[: min(left, len(block))])
            left -= len(block)
