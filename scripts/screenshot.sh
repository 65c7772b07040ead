#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real window on a virtual X screen (Xvfb) and saves a picture of
# it, found by its window id, as docs/screenshot.png (German) or
# docs/screenshot-LL.png for another language LL.
#   [SCREENSHOT_LOCALE=LOCALE] scripts/screenshot.sh [BUILD_DIR] [OUTPUT]
# LOCALE is the window's locale, C.UTF-8 (German) unless given, for example
# en_US.UTF-8.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="$(realpath "${1:-build}")"
BIN="$BUILD/bin"
LOCALE="${SCREENSHOT_LOCALE:-C.UTF-8}"
case $LOCALE in
  C | C.* | POSIX | de | de_*) LL="" ;;
  *) LL="-${LOCALE%%[_.@]*}" ;;
esac
OUT="${2:-docs/screenshot$LL.png}"
# The locales the build made for the tests, so that none need be installed.
export LOCPATH="$BUILD/locale"
# The caption in the window's language, from the build's catalog.
TITLE="$(env -u LANGUAGE LC_ALL="$LOCALE" TEXTDOMAINDIR="$BUILD/share/locale" \
  gettext -d ordnerpack "Eigene Datei-Archive erstellen")"

# Xvfb for the screen, xwininfo (x11-utils) to find the window.
sh scripts/install-deps.sh screenshot

DISPLAY_NUMBER=99
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ]; do DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1)); done
export DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb

# -noreset: a server that starts over when its last client leaves refuses
# connections for a moment, which the window could run into.
Xvfb "$DISPLAY" -noreset -screen 0 800x500x24 -nolisten tcp &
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
XDG_CONFIG_HOME="$(mktemp -d)" env -u LANGUAGE LC_ALL="$LOCALE" "$BIN/ordnerpack" &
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
