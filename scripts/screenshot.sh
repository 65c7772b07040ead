#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real window on a virtual X screen (Xvfb) and saves a picture of
# it as docs/screenshot.png.   scripts/screenshot.sh [BUILD_DIR] [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build}")/bin"
OUT="${2:-docs/screenshot.png}"
DISPLAY_NUMBER=99
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ]; do DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1)); done
export DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb

Xvfb "$DISPLAY" -screen 0 800x500x24 -nolisten tcp &
XVFB=$!
trap 'kill $APP $XVFB 2>/dev/null || true' EXIT
APP=""
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done

"$BIN/ordnerpack" &
APP=$!
sleep 2
mkdir -p "$(dirname "$OUT")"
# The window opens at 155, 76 with a client area of 456 x 337 (no window
# manager, so no frame); a small margin shows its edge.
"$BIN/screen-grab" "$OUT" 150 71 466 347
echo "Bild gespeichert: $OUT"
