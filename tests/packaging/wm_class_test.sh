#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real window on a virtual X screen and reads the WM_CLASS the X
# server holds for it: its class must be the desktop entry's StartupWMClass
# and its instance the program that Exec starts. Without Xvfb, xwininfo and
# xprop (sh scripts/install-deps.sh test) it says so in a line
# "[  SKIPPED ] reason" and exits 77 (ctest: skipped).
#   wm_class_test.sh WINDOW_BINARY DESKTOP_FILE
set -u
binary=$1
desktop=$2
for tool in Xvfb xwininfo xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "[  SKIPPED ] $tool is not installed (sh scripts/install-deps.sh test)"
        exit 77
    fi
done

expected_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
expected_instance=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -n "$expected_class" ] || { echo "FAIL: $desktop has no StartupWMClass"; exit 1; }

work=$(mktemp -d)
# Xvfb picks a free display itself and writes its number to fd 3;
# -noreset keeps it from starting over (and refusing connections for a
# moment) when the readiness probe below disconnects.
Xvfb -displayfd 3 -noreset -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
app=""
stop() {
    [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT
i=0
until [ -s "$work/display" ] && xwininfo -display ":$(cat "$work/display")" -root >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -lt 100 ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

# Settings of its own, so that nothing remembered changes the run.
QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work" "$binary" >"$work/out" 2>&1 &
app=$!

# The window is the mapped top-level window whose WM_CLASS names an
# instance; Qt's own hidden helper windows are not mapped.
found=""
i=0
while [ -z "$found" ] && [ $i -lt 100 ]; do
    for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
        xwininfo -id "$id" | grep -q 'Map State: IsViewable' || continue
        found=$(xprop -id "$id" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p')
        [ -n "$found" ] && break
    done
    i=$((i + 1))
    [ -n "$found" ] || sleep 0.1
done
if [ -z "$found" ]; then
    echo "FAIL: no window with a WM_CLASS appeared"
    cat "$work/out"
    exit 1
fi

expected="\"$expected_instance\", \"$expected_class\""
echo "WM_CLASS: $found"
if [ "$found" != "$expected" ]; then
    echo "FAIL: WM_CLASS is $found, the desktop entry expects $expected"
    exit 1
fi
