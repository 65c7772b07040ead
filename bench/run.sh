#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs and unpacks the same folders with ordnerpack-cli and GNU tar, side by
# side in one run with a warm page cache, and prints medians and ratios.
#   bench/run.sh [BUILD_DIR]        (WORK=/path chooses where the data lives)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build}")/bin"
WORK="${WORK:-$(mktemp -d /var/tmp/ordnerpack-bench-XXXXXX)}"
RUNS="${RUNS:-7}"
trap 'rm -rf "$WORK"' EXIT
export BIN WORK

python3 bench/make_tree.py "$WORK/small" 10000 4096
python3 bench/make_tree.py "$WORK/large" 4 $((256 << 20))

for set in small large; do
  cat "$WORK/$set"/* >/dev/null
  # Both write a new archive: replacing a 1 GiB file costs ext4 the freeing
  # of its blocks, which would swamp the copy being measured.
  hyperfine --runs "$RUNS" --warmup 1 --style basic --export-json "$WORK/pack-$set.json" \
    --prepare "rm -f $WORK/$set.dat $WORK/$set.tar" \
    -n "ordnerpack pack $set" "$BIN/ordnerpack-cli pack $WORK/$set $WORK/$set.dat" \
    -n "tar -cf $set" "tar -cf $WORK/$set.tar -C $WORK/$set ." >/dev/null
  "$BIN/ordnerpack-cli" pack "$WORK/$set" "$WORK/$set.dat" >/dev/null
  tar -cf "$WORK/$set.tar" -C "$WORK/$set" .
  hyperfine --runs "$RUNS" --warmup 1 --style basic --export-json "$WORK/unpack-$set.json" \
    --prepare "rm -rf $WORK/out && mkdir $WORK/out" \
    -n "ordnerpack unpack $set" "$BIN/ordnerpack-cli unpack $WORK/$set.dat $WORK/out" \
    -n "tar -xf $set" "tar -xf $WORK/$set.tar -C $WORK/out" >/dev/null
done
python3 bench/report.py "$WORK"/pack-small.json "$WORK"/pack-large.json \
  "$WORK"/unpack-small.json "$WORK"/unpack-large.json
