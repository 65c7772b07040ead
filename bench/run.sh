#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs and unpacks the same folders with ordnerpack-cli and GNU tar, side by
# side in one run, and prints one row per case: the medians of wall time and
# of CPU time (user + system) of tar and of ours, and their ratios (RUNS
# runs each after one warm-up run; every command runs under
# bench/cpu_time.cpp, which logs the wall and the CPU time of each run).
# The rows come in groups; BENCH_ROWS picks some (default all, in this order):
#   cold     pack with the page cache dropped before each run
#   pack     pack with a warm page cache; beside the small files the limit:
#            bench/io_limit.cpp doing only the open, read, write, close and
#            link calls on 1 and on LIMIT_THREADS threads
#   replace  pack over an existing 1 GiB archive
#   unpack   unpack with a warm page cache, the limit beside the small files
#   load     pack and unpack 10,000 × 4 KiB while a busy loop runs on every
#            core this process may use (its affinity mask): tar, ours, and
#            ours pinned to one core (taskset), at most LOAD_SECONDS long
#   ref      ours against the engine before the parallel writers
#            (REF_COMMIT), built once from the history into build-bench-ref/
# The commands of a row take turns, one run of each a round, instead of all
# runs of one command before the next: a shared machine that drifts during
# the row then touches both sides of their ratios alike.
#   bench/run.sh [BUILD_DIR]        (WORK=/path chooses where the data lives)
#   e.g. RUNS=15 BENCH_ROWS="load ref" bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build}")/bin"
RUNS="${RUNS:-7}"
LIMIT_THREADS="${LIMIT_THREADS:-4}"
LOAD_SECONDS="${LOAD_SECONDS:-300}"
REF_COMMIT="${REF_COMMIT:-5dac743}"
REF_DIR="build-bench-ref/$REF_COMMIT"
JOBS="${JOBS:-$(nproc)}"
ALL_ROWS="cold pack replace unpack load ref"
BENCH_ROWS="${BENCH_ROWS:-$ALL_ROWS}"
BENCH_ROWS="${BENCH_ROWS//,/ }"
for group in $BENCH_ROWS; do
  if [[ " $ALL_ROWS " != *" $group "* ]]; then
    echo "bench/run.sh: unknown row group '$group' (BENCH_ROWS: $ALL_ROWS)" >&2
    exit 2
  fi
done
WORK="${WORK:-$(mktemp -d /var/tmp/ordnerpack-bench-XXXXXX)}"
wants() { [[ " $BENCH_ROWS " == *" $1 "* ]]; }
wants_any() {
  local group
  for group in "$@"; do wants "$group" && return 0; done
  return 1
}

load_pids=()
# Ends the busy loops of the load rows.
stop_load() {
  [ "${#load_pids[@]}" -eq 0 ] && return 0
  kill "${load_pids[@]}" 2>/dev/null || true
  wait "${load_pids[@]}" 2>/dev/null || true
  load_pids=()
}
trap 'stop_load; rm -rf "$WORK"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The cores this process may run on, as nproc counts them.
usable_cores() { python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))'; }

# One busy loop pinned to each usable core, at normal priority; each ends
# after LOAD_SECONDS by itself, should this script die without its traps.
start_load() {
  local cpu
  for cpu in $(usable_cores); do
    taskset -c "$cpu" timeout "$LOAD_SECONDS" sh -c 'while :; do :; done' &
    load_pids+=("$!")
  done
  load_started=$SECONDS
}

wants_any cold pack unpack load ref && python3 bench/make_tree.py "$WORK/small" 10000 4096
wants_any pack unpack && python3 bench/make_tree.py "$WORK/many" 100000 1024
wants_any cold pack replace unpack && python3 bench/make_tree.py "$WORK/large" 4 $((256 << 20))
wants ref && python3 bench/make_tree.py "$WORK/mid" 2000 60000

# Dropping the page cache needs root (and a kernel that lets a container do it).
DROP='sync && echo 3 > /proc/sys/vm/drop_caches'
if (eval "$DROP") 2>/dev/null; then can_drop=1; else can_drop=0; fi

# run_alternating NAME PREPARE LABEL=COMMAND...: runs the commands, each under
# cpu-time, which logs the wall and CPU time of every run into
# $WORK/NAME.LABEL.cpu, and writes their wall times into $WORK/NAME.json. The
# commands take turns, one run each a round (RUNS rounds after one warm-up
# round), so that a machine that gets faster or slower during the row (the
# load of others on a shared one) touches each command alike; PREPARE runs
# before each run. The last command is the peer the others are measured
# against.
run_alternating() {
  local name="$1" prepare="$2" c
  shift 2
  local logs=() argv
  for c in "$@"; do
    logs+=("$WORK/$name.${c%%=*}.cpu")
    rm -f "${logs[-1]}"
  done
  for _ in $(seq 0 "$RUNS"); do
    for c in "$@"; do
      eval "$prepare"
      read -ra argv <<<"${c#*=}"
      "$BIN/cpu-time" "$WORK/$name.${c%%=*}.cpu" "${argv[@]}" >/dev/null
    done
  done
  python3 - "$WORK/$name.json" "$RUNS" "${logs[@]}" <<'PY'
import json, sys
export, runs, logs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
results = []
for log in logs:
    command = log[len(export) - len("json"):-len(".cpu")]
    walls = [float(line.split()[2]) for line in open(log) if line.strip()]
    results.append({"command": command, "times": walls[-runs:]})
json.dump({"results": results}, open(export, "w"), indent=1)
PY
}

# compare NAME PREPARE OURS PEER [LIMIT_ARGS]: ours against tar; with
# LIMIT_ARGS also io-limit on 1 and on LIMIT_THREADS threads.
compare() {
  local cases=("ordnerpack=$3")
  if [ -n "${5:-}" ]; then
    cases+=("limit-1=$BIN/io-limit $5 1" "limit-$LIMIT_THREADS=$BIN/io-limit $5 $LIMIT_THREADS")
  fi
  run_alternating "$1" "$2" "${cases[@]}" "tar=$4"
}

# archives SET: $WORK/SET.dat and $WORK/SET.tar of the folder $WORK/SET.
archives() {
  "$BIN/ordnerpack-cli" pack "$WORK/$1" "$WORK/$1.dat" >/dev/null
  tar -cf "$WORK/$1.tar" -C "$WORK/$1" .
}

label_of() {
  case "$1" in
    small) echo "10,000 × 4 KiB" ;;
    many) echo "100,000 × 1 KiB" ;;
    large) echo "4 × 256 MiB" ;;
    mid) echo "2,000 × 60 KB" ;;
  esac
}

rows=("=against GNU tar|tar")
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
  if [ "$set" = many ] || ! wants cold; then
    :  # the cold row of many small files is the 10,000-file one
  elif [ "$can_drop" = 1 ]; then
    compare "cold-$set" "$fresh && $DROP" "$pack" "$tar_pack"
    rows+=("cold pack $label|$WORK/cold-$set.json")
  else
    rows+=("cold pack $label|skipped|the page cache cannot be dropped here (needs root)")
  fi
  wants pack || continue
  find "$WORK/$set" -type f -exec cat {} + >/dev/null
  compare "pack-$set" "$fresh" "$pack" "$tar_pack" "$limit"
  rows+=("warm pack $label|$WORK/pack-$set.json")
done

# Replacing: each run finds the archive the run before it wrote.
if wants replace; then
  [ -e "$WORK/large.dat" ] || archives large
  compare "replace-large" "sync" "$BIN/ordnerpack-cli pack $WORK/large $WORK/large.dat" \
    "tar -cf $WORK/large.tar -C $WORK/large ."
  baseline=""
  [ -e "$WORK/pack-large.json" ] && baseline="|$WORK/pack-large.json"
  rows+=("replace 1 GiB archive|$WORK/replace-large.json$baseline")
fi

if wants unpack; then
  for set in small many large; do
    label="$(label_of "$set")"
    limit=""
    [ "$set" != large ] && limit="unpack $WORK/$set.dat $WORK/out"
    archives "$set"
    compare "unpack-$set" "rm -rf $WORK/out && mkdir $WORK/out && sync" \
      "$BIN/ordnerpack-cli unpack $WORK/$set.dat $WORK/out" "tar -xf $WORK/$set.tar -C $WORK/out" "$limit"
    rows+=("unpack $label|$WORK/unpack-$set.json")
  done
fi

if wants load; then
  cores="$(usable_cores)"
  first_core="${cores%% *}"
  archives small
  rows+=("=under load: a busy loop on each of the $(nproc) usable cores; one-core: ours under taskset -c $first_core|tar")
  start_load
  run_alternating load-pack "rm -f $WORK/load.dat $WORK/load.tar && sync" \
    "ordnerpack=$BIN/ordnerpack-cli pack $WORK/small $WORK/load.dat" \
    "one-core=taskset -c $first_core $BIN/ordnerpack-cli pack $WORK/small $WORK/load.dat" \
    "tar=tar -cf $WORK/load.tar -C $WORK/small ."
  run_alternating load-unpack "rm -rf $WORK/out && mkdir $WORK/out" \
    "ordnerpack=$BIN/ordnerpack-cli unpack $WORK/small.dat $WORK/out" \
    "one-core=taskset -c $first_core $BIN/ordnerpack-cli unpack $WORK/small.dat $WORK/out" \
    "tar=tar -xf $WORK/small.tar -C $WORK/out"
  loaded_for=$((SECONDS - load_started))
  stop_load
  if [ "$loaded_for" -lt "$LOAD_SECONDS" ]; then
    rows+=("pack $(label_of small)|$WORK/load-pack.json" "unpack $(label_of small)|$WORK/load-unpack.json")
  else
    why="the busy loops ended before the rows did (${loaded_for} s; raise LOAD_SECONDS)"
    rows+=("pack $(label_of small)|skipped|$why" "unpack $(label_of small)|skipped|$why")
  fi
fi

if wants ref; then
  rows+=("=against $REF_COMMIT, the engine before the parallel writers|reference")
  if ! git cat-file -e "$REF_COMMIT^{commit}" 2>/dev/null; then
    why="commit $REF_COMMIT is not in this clone's history (shallow clone or no git)"
    for c in "unpack $(label_of small)" "unpack $(label_of mid)" "pack $(label_of small)"; do
      rows+=("$c|skipped|$why")
    done
  else
    ref="$REF_DIR/build/bin/ordnerpack-cli"
    if [ ! -x "$ref" ]; then
      echo "building ordnerpack-cli of $REF_COMMIT in $REF_DIR" >&2
      rm -rf "$REF_DIR"
      mkdir -p "$REF_DIR/src"
      git archive "$REF_COMMIT" | tar -x -C "$REF_DIR/src"
      cmake -S "$REF_DIR/src" -B "$REF_DIR/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORDNERPACK_WINDOW=OFF -DORDNERPACK_TESTS=OFF >/dev/null
      cmake --build "$REF_DIR/build" -j "$JOBS" --target ordnerpack-cli >/dev/null
    fi
    ref="$(realpath "$ref")"
    [ -e "$WORK/small.dat" ] || archives small
    archives mid
    for set in small mid; do
      run_alternating "ref-unpack-$set" "rm -rf $WORK/out && mkdir $WORK/out" \
        "ordnerpack=$BIN/ordnerpack-cli unpack $WORK/$set.dat $WORK/out" \
        "reference=$ref unpack $WORK/$set.dat $WORK/out"
      rows+=("unpack $(label_of "$set")|$WORK/ref-unpack-$set.json")
    done
    run_alternating ref-pack-small "rm -f $WORK/ref.dat && sync" \
      "ordnerpack=$BIN/ordnerpack-cli pack $WORK/small $WORK/ref.dat" \
      "reference=$ref pack $WORK/small $WORK/ref.dat"
    rows+=("pack $(label_of small)|$WORK/ref-pack-small.json")
  fi
fi

if wants cold; then
  if [ "$can_drop" = 1 ]; then
    echo "page cache: dropped before each cold run"
  else
    echo "page cache: cannot be dropped here (needs root); cold rows skipped"
  fi
fi
echo "$(nproc) usable cores, $RUNS runs each; medians; CPU time = user + system"
python3 bench/report.py "${rows[@]}"
