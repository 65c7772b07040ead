#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine, in the Wine prefix of the build folder:
# WINEPREFIX as set (make test-windows sets it), else the prefix beside the
# program's own folder (build-windows/wine). Wine's own messages are left
# out; a wineserver started for the test run (wineserver -p) is used when
# there is one. No screen, except for a window test that asks for one with
# ORDNERPACK_WANTS_DISPLAY=1: it gets the test run's virtual screen
# (ORDNERPACK_TEST_DISPLAY, from wine-tests.sh) where there is one.
set -eu
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(cd "$(dirname "$1")/.." && pwd)/wine"
fi
export WINEPREFIX
export WINEDEBUG=-all
# No Mono and no Gecko: a fresh prefix would otherwise ask to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
if [ "${ORDNERPACK_WANTS_DISPLAY:-}" = 1 ] && [ -n "${ORDNERPACK_TEST_DISPLAY:-}" ]; then
  export DISPLAY="$ORDNERPACK_TEST_DISPLAY"
else
  unset DISPLAY
fi
exec /usr/lib/wine/wine64 "$@"
