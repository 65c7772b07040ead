#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine without a screen (or on the X display
# ORDNERPACK_TEST_DISPLAY, where the window tests draw), in the Wine prefix of
# the build folder: WINEPREFIX as set (make test-windows sets it), else the
# prefix beside the program's own folder (build-windows/wine). Wine's own
# messages are left out; a wineserver started for the test run (wineserver
# -p) is used when there is one.
set -eu
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(cd "$(dirname "$1")/.." && pwd)/wine"
fi
export WINEPREFIX
export WINEDEBUG=-all
# No Mono and no Gecko: a fresh prefix would otherwise ask to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The window tests draw on the X display the run was given, if any.
if [ -n "${ORDNERPACK_TEST_DISPLAY:-}" ]; then export DISPLAY="$ORDNERPACK_TEST_DISPLAY"; fi
exec /usr/lib/wine/wine64 "$@"
