#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs 10,000 files of 4 KiB through the window path (real Form1, picture box
# and event pump, offscreen) and with ordnerpack-cli, side by side in one run.
#   bench/window.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build}")/bin"
WORK="${WORK:-$(mktemp -d /var/tmp/ordnerpack-bench-XXXXXX)}"
RUNS="${RUNS:-10}"
trap 'rm -rf "$WORK"' EXIT
# Offscreen, and with settings of its own, so that the user's are left alone.
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$WORK/config"

python3 bench/make_tree.py "$WORK/small" 10000 4096
mkdir -p "$WORK/empty"
cat "$WORK/small"/* >/dev/null
hyperfine --runs "$RUNS" --warmup 2 --style basic --export-json "$WORK/window.json" \
  --prepare "rm -f $WORK/w.dat $WORK/c.dat" \
  -n "window pack" "$BIN/window-pack $WORK/small $WORK/w.dat" \
  -n "window start, empty folder" "$BIN/window-pack $WORK/empty $WORK/w.dat" \
  -n "ordnerpack-cli pack" "$BIN/ordnerpack-cli pack $WORK/small $WORK/c.dat" >/dev/null
"$BIN/window-pack" "$WORK/small" "$WORK/w.dat" >/dev/null
"$BIN/ordnerpack-cli" pack "$WORK/small" "$WORK/c.dat" >/dev/null
cmp "$WORK/w.dat" "$WORK/c.dat" && echo "Beide Archive sind gleich."
python3 bench/report.py "$WORK/window.json"
