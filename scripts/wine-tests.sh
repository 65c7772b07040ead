#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests of a Windows build under Wine: one wineserver for the whole
# run, started on /dev/null and ended at the end, the Wine prefix inside the
# build folder, no screen.
#   wine-tests.sh BUILD_DIR JOBS
set -eu
build=$(cd "$1" && pwd)
jobs=$2
export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The window tests draw on the X display ORDNERPACK_TEST_DISPLAY, if given.
if [ -n "${ORDNERPACK_TEST_DISPLAY:-}" ]; then export DISPLAY="$ORDNERPACK_TEST_DISPLAY"; fi
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
trap '/usr/lib/wine/wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT INT TERM
# The prefix is made (once) and Wine's own services are started here, on
# /dev/null: started by the first test instead, they would hold its output
# pipe open for as long as the wineserver runs.
/usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
cd "$build"
ctest --output-on-failure -j "$jobs"
