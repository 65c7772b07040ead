#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests of a Windows build under Wine: one wineserver for the whole
# run, started on /dev/null and ended at the end, the Wine prefix inside the
# build folder. The command-line tests get no screen; the window tests get
# one virtual X screen (Xvfb) for the run, on which Wine's X11 driver draws
# their windows (or on the X display ORDNERPACK_TEST_DISPLAY names, where
# that is given): its name is in ORDNERPACK_TEST_DISPLAY, and wine-run.sh
# hands it over as DISPLAY to a test that asks for it with
# ORDNERPACK_WANTS_DISPLAY=1. Without Xvfb the window tests skip and give
# the reason, which ORDNERPACK_TEST_NO_DISPLAY holds; the list of skipped
# tests at the end names them with it.
#   wine-tests.sh BUILD_DIR JOBS [CTEST_OPTION...]
# CTEST_OPTION: what ctest takes besides, such as -R WindowEndToEnd.
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
jobs=$2
shift 2
export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
# No Mono and no Gecko: a fresh prefix would otherwise ask to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY ORDNERPACK_TEST_NO_DISPLAY
mkdir -p "$WINEPREFIX"

xvfb=""
stop() {
  /usr/lib/wine/wineserver -k </dev/null >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The screen first, so that Wine's own services started below know it: an
# X display given in ORDNERPACK_TEST_DISPLAY, else an Xvfb on a display
# number that neither a running server nor a stale lock holds. -noreset: a
# server that starts over when its last client leaves refuses connections
# for a moment, which the next test could run into.
if [ -n "${ORDNERPACK_TEST_DISPLAY:-}" ]; then
  export ORDNERPACK_TEST_DISPLAY
elif command -v Xvfb >/dev/null 2>&1; then
  number=90
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
  done
  Xvfb ":$number" -noreset -nolisten tcp -screen 0 1024x768x24 </dev/null >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$number" ]; then
    export ORDNERPACK_TEST_DISPLAY=":$number"
  else
    export ORDNERPACK_TEST_NO_DISPLAY="Xvfb did not start on display :$number"
  fi
else
  export ORDNERPACK_TEST_NO_DISPLAY="Xvfb is not installed (sh scripts/install-deps.sh windows)"
fi

/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
# The prefix is made (once) and Wine's own services are started here, on
# /dev/null: started by the first test instead, they would hold its output
# pipe open for as long as the wineserver runs. Its desktop process, which
# starts here too, draws every window of the run: it gets the screen, or
# no window could appear on it later.
DISPLAY="${ORDNERPACK_TEST_DISPLAY:-}" /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
cd "$build"
status=0
ctest --output-on-failure -j "$jobs" "$@" || status=$?
sh "$scripts/skipped-tests.sh" Testing/Temporary/LastTest.log
exit $status
