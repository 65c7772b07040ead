#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the Windows program's window under Wine on a virtual X screen
# (Xvfb) and saves a picture of it, in Wine's look, as
# docs/screenshot-windows.png (German) or docs/screenshot-windows-LL.png for
# another language LL: the same window at rest as docs/screenshot.png.
#   [SCREENSHOT_LOCALE=LOCALE] scripts/screenshot-windows.sh [WINDOWS_BUILD_DIR [BUILD_DIR [OUTPUT]]]
# WINDOWS_BUILD_DIR holds bin/ordnerpack.exe (build-windows unless given),
# BUILD_DIR the Linux build with its screen-grab and catalogs (build).
# LOCALE is the window's locale, C.UTF-8 (German) unless given.
set -euo pipefail
cd "$(dirname "$0")/.."
WINDOWS_BUILD="$(realpath "${1:-build-windows}")"
BUILD="$(realpath "${2:-build}")"
LOCALE="${SCREENSHOT_LOCALE:-C.UTF-8}"
case $LOCALE in
  C | C.* | POSIX | de | de_*) LL="" ;;
  *) LL="-${LOCALE%%[_.@]*}" ;;
esac
OUT="${3:-docs/screenshot-windows$LL.png}"
# The caption in the window's language, from the Linux build's catalog.
export LOCPATH="$BUILD/locale"
TITLE="$(env -u LANGUAGE LC_ALL="$LOCALE" TEXTDOMAINDIR="$BUILD/share/locale" \
  gettext -d ordnerpack "Eigene Datei-Archive erstellen")"

# Wine, Xvfb and xwininfo come with the group windows.
sh scripts/install-deps.sh windows

# A prefix of its own, so that a test run's wineserver on the build's
# prefix is neither used nor ended here. No Mono, no Gecko: a fresh prefix
# would otherwise ask to install them.
export WINEPREFIX="$WINDOWS_BUILD/wine-screenshot" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

DISPLAY_NUMBER=99
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] || [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
export DISPLAY=":$DISPLAY_NUMBER"
unset WAYLAND_DISPLAY

# The screen of the Qt window's picture; -noreset as there.
Xvfb "$DISPLAY" -noreset -screen 0 800x500x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
XVFB=$!
APP=""
# The window first, then Wine's server, then the screen.
stop() {
  if [ -n "$APP" ]; then
    kill "$APP" 2>/dev/null || true
    wait "$APP" 2>/dev/null || true
  fi
  /usr/lib/wine/wineserver -k </dev/null >/dev/null 2>&1 || true
  kill "$XVFB" 2>/dev/null || true
  wait "$XVFB" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done

# Wine's server and its desktop process on this screen, on /dev/null, made
# (on the first run) with the prefix.
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
env -u LANGUAGE LC_ALL="$LOCALE" /usr/lib/wine/wine64 "$WINDOWS_BUILD/bin/ordnerpack.exe" \
  </dev/null >/dev/null 2>&1 &
APP=$!

WINDOW=""
for _ in $(seq 300); do
  WINDOW="$(xwininfo -root -tree 2>/dev/null |
    awk -v title="\"$TITLE\"" 'index($0, title) { print $1; exit }')"
  [ -n "$WINDOW" ] && break
  sleep 0.1
done
if [ -z "$WINDOW" ]; then
  echo "Das Fenster »$TITLE« ist unter Wine nicht erschienen." >&2
  exit 1
fi
sleep 2  # the first paint, and the caret's first blink over
mkdir -p "$(dirname "$OUT")"
QT_QPA_PLATFORM=xcb "$BUILD/bin/screen-grab" "$OUT" "$WINDOW"
echo "Bild gespeichert: $OUT"
