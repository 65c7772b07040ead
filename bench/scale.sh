#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs and unpacks folders of 1,000, 10,000 and 100,000 files of 4 KiB and
# one of four 1 GiB files with ordnerpack-cli. Checks that each unpacked tree
# is byte-identical to its original (SHA-256 of every file) and reports the
# median time per file of three runs and the peak memory (maximum resident
# set size) of each command. Then packs 100,000 files with 240-byte names and
# sets their peak memory beside the bound of 16 MiB plus 1.25 times the bytes
# of the stored names. Last, 1,000,000 files of 100 bytes are packed and
# unpacked by ordnerpack-cli and by GNU tar, side by side (MILLION_RUNS runs).
#   bench/scale.sh [BUILD_DIR] [names|million]   (either: only that row)
set -euo pipefail
cd "$(dirname "$0")/.."
CLI="$(realpath "${1:-build}")/bin/ordnerpack-cli"
WORK="${WORK:-$(mktemp -d /var/tmp/ordnerpack-scale-XXXXXX)}"
RUNS="${RUNS:-3}"
trap 'rm -rf "$WORK"' EXIT

# measure COMMAND...: runs the command RUNS times and prints "seconds peak_kib":
# the median wall time and the largest maximum resident set size.
measure() {
  local times=() peak=0
  for _ in $(seq "$RUNS"); do
    [ -n "${PREPARE:-}" ] && eval "$PREPARE"
    local start end kib
    start=$(date +%s%N)
    kib=$( { /usr/bin/time -f "%M" "$@" >/dev/null; } 2>&1 | tail -1)
    end=$(date +%s%N)
    times+=("$(python3 -c "print(($end - $start) / 1e9)")")
    [ "$kib" -gt "$peak" ] && peak="$kib"
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p" | tr '\n' ' '
  echo "$peak"
}

checksums() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# names_row COUNT LENGTH: peak memory of packing COUNT files with LENGTH-byte names.
names_row() {
  local count="$1" length="$2" src="$WORK/names" archive="$WORK/names.dat"
  python3 bench/make_tree.py "$src" "$count" 100 "$length"
  read -r _ kib < <(PREPARE="rm -f $archive" measure "$CLI" pack "$src" "$archive")
  local listed
  listed=$("$CLI" list "$archive" | wc -l)
  python3 - "$count" "$length" "$kib" "$listed" <<'PY'
import sys
count, length, kib, listed = map(int, sys.argv[1:])
names_mib = count * length / 2**20
bound = 16 + 1.25 * names_mib
peak = kib / 1024
verdict = "eingehalten" if peak <= bound else "ÜBERSCHRITTEN"
def german(n):
    return f"{n:,}".replace(",", ".")
print(f"{german(count)} Namen zu {length} Bytes ({names_mib:.1f} MiB Namen, {german(listed)} im Archiv): "
      + f"Packen Spitzenspeicher {peak:.1f} MiB, Schranke 16 MiB + 1,25 × {names_mib:.1f} MiB"
      + f" = {bound:.1f} MiB: {verdict}")
PY
  rm -rf "$src" "$archive"
}

# million_row: 1,000,000 × 100 B, ours beside tar: time, time per file, peak memory.
million_row() {
  local count=1000000 src="$WORK/million" out="$WORK/million-out"
  python3 bench/make_tree.py "$src" "$count" 100
  find "$src" -type f -exec cat {} + >/dev/null
  local runs="${MILLION_RUNS:-1}" results=()
  local -a cases=(
    "Packen ordnerpack|rm -f $WORK/m.dat|$CLI pack $src $WORK/m.dat"
    "Packen tar|rm -f $WORK/m.tar|tar -cf $WORK/m.tar -C $src ."
    "Entpacken tar|rm -rf $out; mkdir $out|tar -xf $WORK/m.tar -C $out"
    "Entpacken ordnerpack|rm -rf $out; mkdir $out|$CLI unpack $WORK/m.dat $out"
  )
  printf '%-22s %10s %10s %10s\n' "1.000.000 × 100 B" "Zeit s" "µs/Datei" "MiB"
  for c in "${cases[@]}"; do
    IFS='|' read -r label prepare command <<<"$c"
    read -r seconds kib < <(RUNS="$runs" PREPARE="$prepare" measure $command)
    results+=("$seconds")
    python3 -c "print(f'{\"$label\":<22} {$seconds:10.2f} {$seconds / $count * 1e6:10.1f} {$kib / 1024:10.1f}')"
  done
  # The last unpack was ours.
  if [ "$(checksums "$src")" = "$(checksums "$out")" ]; then same="gleich"; else same="VERSCHIEDEN"; fi
  python3 -c "print(f'zu tar: Packen {${results[0]} / ${results[1]}:.2f} x, Entpacken {${results[3]} / ${results[2]}:.2f} x; Prüfsummen $same')"
  rm -rf "$src" "$out" "$WORK/m.dat" "$WORK/m.tar"
}

if [ "${2:-}" = names ]; then
  names_row 100000 240
  exit 0
fi
if [ "${2:-}" = million ]; then
  million_row
  exit 0
fi

printf '%-14s %12s %12s %10s %10s %s\n' "Satz" "Packen µs/D" "Entp. µs/D" "Pack MiB" "Entp. MiB" "Prüfsummen"
declare -A PER_FILE
for set in 1000:4096 10000:4096 100000:4096 4:$((1 << 30)); do
  count="${set%%:*}" size="${set#*:}"
  src="$WORK/src-$count" archive="$WORK/a-$count.dat" out="$WORK/out-$count"
  python3 bench/make_tree.py "$src" "$count" "$size"
  find "$src" -type f -exec cat {} + >/dev/null
  read -r pack_s pack_kib < <(PREPARE="rm -f $archive" measure "$CLI" pack "$src" "$archive")
  read -r unpack_s unpack_kib < <(PREPARE="rm -rf $out && mkdir $out" measure "$CLI" unpack "$archive" "$out")
  if [ "$(checksums "$src")" = "$(checksums "$out")" ]; then same="gleich"; else same="VERSCHIEDEN"; fi
  pack_us=$(python3 -c "print(f'{$pack_s / $count * 1e6:.1f}')")
  unpack_us=$(python3 -c "print(f'{$unpack_s / $count * 1e6:.1f}')")
  PER_FILE[$count]="$pack_us $unpack_us"
  printf '%-14s %12s %12s %10.1f %10.1f %s\n' "$count × $size" "$pack_us" "$unpack_us" \
    "$(python3 -c "print($pack_kib / 1024)")" "$(python3 -c "print($unpack_kib / 1024)")" "$same"
  rm -rf "$src" "$archive" "$out"
done
read -r p1 u1 <<<"${PER_FILE[1000]}"
read -r p3 u3 <<<"${PER_FILE[100000]}"
python3 -c "print(f'Zeit je Datei, 100.000 zu 1.000 Dateien: Packen {$p3 / $p1:.2f} x, Entpacken {$u3 / $u1:.2f} x')"
names_row 100000 240
million_row
