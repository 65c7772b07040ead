#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs and unpacks the same folders with ordnerpack-cli and GNU tar, side by
# side in one run, and prints one row per case with tar's median, ours and the
# ratio (hyperfine, RUNS runs each after one warm-up run):
#   pack with the page cache dropped before each run (cold), pack and unpack
#   with a warm page cache, and pack over an existing 1 GiB archive. Beside
#   the small-file rows stands the limit: bench/io_limit.cpp doing only the
#   open, read, write, close and link calls on 1 and on LIMIT_THREADS threads.
#   bench/run.sh [BUILD_DIR]        (WORK=/path chooses where the data lives)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build}")/bin"
WORK="${WORK:-$(mktemp -d /var/tmp/ordnerpack-bench-XXXXXX)}"
RUNS="${RUNS:-7}"
LIMIT_THREADS="${LIMIT_THREADS:-4}"
trap 'rm -rf "$WORK"' EXIT

python3 bench/make_tree.py "$WORK/small" 10000 4096
python3 bench/make_tree.py "$WORK/many" 100000 1024
python3 bench/make_tree.py "$WORK/large" 4 $((256 << 20))

# Dropping the page cache needs root (and a kernel that lets a container do it).
DROP='sync && echo 3 > /proc/sys/vm/drop_caches'
if (eval "$DROP") 2>/dev/null; then can_drop=1; else can_drop=0; fi

# compare NAME PREPARE OURS PEER [LIMIT_ARGS]: the commands into $WORK/NAME.json;
# with LIMIT_ARGS also io-limit on 1 and on LIMIT_THREADS threads.
compare() {
  local limits=()
  if [ -n "${5:-}" ]; then
    limits=(-n limit-1 "$BIN/io-limit $5 1" -n "limit-$LIMIT_THREADS" "$BIN/io-limit $5 $LIMIT_THREADS")
  fi
  hyperfine --runs "$RUNS" --warmup 1 --style basic --export-json "$WORK/$1.json" \
    --prepare "$2" -n ordnerpack "$3" "${limits[@]}" -n tar "$4" >/dev/null
}

label_of() {
  case "$1" in
    small) echo "10,000 × 4 KiB" ;;
    many) echo "100,000 × 1 KiB" ;;
    large) echo "4 × 256 MiB" ;;
  esac
}

rows=()
for set in small many large; do
  label="$(label_of "$set")"
  dat="$WORK/$set.dat" tar="$WORK/$set.tar"
  pack="$BIN/ordnerpack-cli pack $WORK/$set $dat"
  tar_pack="tar -cf $tar -C $WORK/$set ."
  # Each pack writes a new archive: renaming over an existing file makes ext4
  # write the new one back first (so that a crash leaves the old or the new
  # archive), and tar, truncating its old archive, pays the same at close.
  # That cost has its own row; the sync keeps the last run's write-back out.
  fresh="rm -f $dat $tar && sync"
  limit=""
  [ "$set" != large ] && limit="pack $WORK/$set $dat"
  if [ "$set" = many ]; then
    :  # the cold row of many small files is the 10,000-file one
  elif [ "$can_drop" = 1 ]; then
    compare "cold-$set" "$fresh && $DROP" "$pack" "$tar_pack"
    rows+=("cold pack $label|$WORK/cold-$set.json")
  else
    rows+=("cold pack $label|skipped")
  fi
  find "$WORK/$set" -type f -exec cat {} + >/dev/null
  compare "pack-$set" "$fresh" "$pack" "$tar_pack" "$limit"
  rows+=("warm pack $label|$WORK/pack-$set.json")
done

# Replacing: each run finds the archive the run before it wrote.
compare "replace-large" "sync" "$BIN/ordnerpack-cli pack $WORK/large $WORK/large.dat" \
  "tar -cf $WORK/large.tar -C $WORK/large ."
rows+=("replace 1 GiB archive|$WORK/replace-large.json|$WORK/pack-large.json")

for set in small many large; do
  label="$(label_of "$set")"
  limit=""
  [ "$set" != large ] && limit="unpack $WORK/$set.dat $WORK/out"
  "$BIN/ordnerpack-cli" pack "$WORK/$set" "$WORK/$set.dat" >/dev/null
  tar -cf "$WORK/$set.tar" -C "$WORK/$set" .
  compare "unpack-$set" "rm -rf $WORK/out && mkdir $WORK/out" \
    "$BIN/ordnerpack-cli unpack $WORK/$set.dat $WORK/out" "tar -xf $WORK/$set.tar -C $WORK/out" "$limit"
  rows+=("unpack $label|$WORK/unpack-$set.json")
done

if [ "$can_drop" = 1 ]; then
  echo "page cache: dropped before each cold run"
else
  echo "page cache: cannot be dropped here (needs root); cold rows skipped"
fi
python3 bench/report.py "${rows[@]}"
