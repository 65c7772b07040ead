#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real window on a virtual X screen (Xvfb) and saves a picture of
# it, found by its window id, as docs/screenshot.png.
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build}")/bin"
OUT="${2:-docs/screenshot.png}"
TITLE="Eigene Datei-Archive erstellen"

# Xvfb for the screen, xwininfo (x11-utils) to find the window.
sh scripts/install-deps.sh screenshot

DISPLAY_NUMBER=99
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ]; do DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1)); done
export DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb

Xvfb "$DISPLAY" -screen 0 800x500x24 -nolisten tcp &
XVFB=$!
APP=""
# The window first, so that it does not see its screen go away.
stop() {
  if [ -n "$APP" ]; then
    kill "$APP" 2>/dev/null || true
    wait "$APP" 2>/dev/null || true
  fi
  kill "$XVFB" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done

# Settings of its own, so that no remembered mask shows up in the picture.
XDG_CONFIG_HOME="$(mktemp -d)" "$BIN/ordnerpack" &
APP=$!

WINDOW=""
for _ in $(seq 100); do
  WINDOW="$(xwininfo -root -tree 2>/dev/null |
    awk -v title="\"$TITLE\"" 'index($0, title) { print $1; exit }')"
  [ -n "$WINDOW" ] && break
  sleep 0.1
done
if [ -z "$WINDOW" ]; then
  echo "Das Fenster »$TITLE« ist nicht erschienen." >&2
  exit 1
fi
sleep 1  # the first paint
mkdir -p "$(dirname "$OUT")"
"$BIN/screen-grab" "$OUT" "$WINDOW"
echo "Bild gespeichert: $OUT"
