#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program from end to end, as a person uses it: ordnerpack.exe
# under Wine on the test run's virtual screen, driven with xdotool's keys
# and clicks through Wine's own folder browser, save and open dialogs and
# message boxes. It packs a small folder, unpacks the archive into another,
# checks the archive's bytes and the unpacked files, takes a picture of the
# window at rest and holds every control's place to the Qt window's within
# a pixel. The controls are read from outside the program with window_probe.
#   window_e2e.sh WINE_RUN ORDNERPACK_EXE WINDOW_PROBE_EXE WINDOWS_CLI [FORM1_GEOMETRY [SCREEN_GRAB]]
# FORM1_GEOMETRY (the Qt window's places) and SCREEN_GRAB come from the
# Linux build; without the first the places go unchecked, and the test
# says so. Skipped (status 77) without Wine, a screen or xdotool.
set -euo pipefail
wine_run=$1 program=$2 probe=$3 windows_cli=$4 geometry=${5:-} grab=${6:-}

skip() {
  echo "[  SKIPPED ] $*"
  exit 77
}
[ -x /usr/lib/wine/wine64 ] || skip "Wine is not installed (sh scripts/install-deps.sh windows)"
[ -n "${ORDNERPACK_TEST_DISPLAY:-}" ] ||
  skip "no screen for the window: ${ORDNERPACK_TEST_NO_DISPLAY:-not run by scripts/wine-tests.sh, which starts Xvfb}"
command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed (sh scripts/install-deps.sh windows)"
export DISPLAY=$ORDNERPACK_TEST_DISPLAY

caption="Eigene Datei-Archive erstellen"
# In /tmp, three levels below the folder browser's "/", so that its keys
# reach the folders.
work=$(mktemp -d /tmp/ordnerpack-e2e.XXXXXX)
app=""
finish() {
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "FAILED: $*" >&2
  if [ -n "$grab" ] && [ -n "${window_xid:-}" ]; then
    QT_QPA_PLATFORM=xcb "$grab" "$PWD/window-e2e-failed.png" 0x"$(printf %x "$window_xid")" 2>/dev/null &&
      echo "The window as it was: $PWD/window-e2e-failed.png" >&2
  fi
  exit 1
}

# The Windows name of a folder of this side: Wine's drive Z: is "/".
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# One look at a top-level window: "window ..." and "control ..." lines
# (window_probe.cpp), or nothing when none is there.
look() { "$wine_run" "$probe" "$@" 2>/dev/null | tr -d '\r' || true; }

# Field $3 of the control with id $2 in the look $1, as awk counts the
# fields of a control line: 5 the class, 6 visible, 7 enabled, 8-11 left,
# top, width, height, 12 the text.
field() { awk -F'\t' -v id="$2" -v n="$3" '$1 == "control" && $4 == id { print $n; exit }' <<<"$1"; }

# Waits up to $1 seconds for a dialog (class #32770) whose look matches the
# extended regular expression $2; prints the look.
wait_dialog() {
  local seconds=$1 pattern=$2 end=$((SECONDS + $1)) seen
  while ((SECONDS < end)); do
    seen=$(look --wait 2 --class '#32770')
    if grep -Eq -- "$pattern" <<<"$seen"; then
      printf '%s\n' "$seen"
      return 0
    fi
  done
  return 1
}

# Waits up to $1 seconds until no dialog is open.
wait_no_dialog() {
  local end=$((SECONDS + $1))
  while ((SECONDS < end)); do
    [ -n "$(look --wait 0 --class '#32770')" ] || return 0
    sleep 0.3
  done
  return 1
}

# Clicks the middle of the control with id $2 in the look $1 (client
# coordinates plus the client area's place on the screen).
click_control() {
  local x y
  read -r x y < <(awk -F'\t' -v id="$2" '
    $1 == "window" { ox = $3; oy = $4 }
    $1 == "control" && $4 == id { print ox + $8 + int($10 / 2), oy + $9 + int($11 / 2); exit }' <<<"$1")
  [ -n "${x:-}" ] || fail "no control with id $2 to click in: $1"
  xdotool mousemove "$x" "$y" click 1
}

# Clicks the first control of class $2 in the look $1.
click_class() {
  local id
  id=$(awk -F'\t' -v class="$2" '$1 == "control" && $5 == class && $6 == 1 { print $4; exit }' <<<"$1")
  [ -n "$id" ] || fail "no $2 in the dialog: $1"
  click_control "$1" "$id"
}

# In the folder browser (look $1), goes from its desktop to the folder
# $2 below "/", one level at a time: the tree view selects the item whose
# name is typed, the right arrow opens it. Then OK.
choose_folder() {
  local dialog=$1 folder=$2 part
  # A click into the tree's empty lower part gives it the keyboard.
  local x y
  read -r x y < <(awk -F'\t' '
    $1 == "window" { ox = $3; oy = $4 }
    $1 == "control" && $5 == "SysTreeView32" { print ox + $8 + int($10 / 2), oy + $9 + $11 - 8; exit }' <<<"$dialog")
  [ -n "${x:-}" ] || fail "the folder browser has no folder tree: $dialog"
  xdotool mousemove "$x" "$y" click 1
  sleep 0.5
  xdotool type "/"
  for part in $(tr / ' ' <<<"${folder#/}"); do
    sleep 0.5
    xdotool key Right
    # The tree view starts a new search after a pause.
    sleep 1.5
    xdotool type --delay 40 "$part"
  done
  sleep 1
  xdotool key Return
}

# In a file dialog (look $1), types the path $2 into the file name field
# (replacing what it holds) and confirms it.
enter_file_name() {
  # The file name field: the dialog's one visible edit field (id 1148 in
  # the dialog's own template, inside a combo box).
  local id
  id=$(awk -F'\t' '$1 == "control" && $5 == "Edit" && $6 == 1 { print $4; exit }' <<<"$1")
  [ -n "$id" ] || fail "the file dialog has no file name field: $1"
  click_control "$1" "$id"
  sleep 0.3
  xdotool key End shift+Home BackSpace
  xdotool type --delay 20 "$2"
  sleep 0.3
  xdotool key Return
}

# The message box with the text $1 (a fixed string); OK closes it.
confirm_message() {
  local box
  box=$(wait_dialog 60 $'\t'"Static"$'\t'".*$(sed 's/[][\.*^$(){}?+|]/\\&/g' <<<"$1")") ||
    fail "no message box saying »$1«; open: $(look --wait 0 --class '#32770')"
  click_class "$box" Button
  wait_no_dialog 20 || fail "the message box »$1« did not close"
}

# The folder to pack: two files, one with an umlaut in its name, and a
# subfolder that is not packed.
source=$work/quelle target=$work/ziel
mkdir -p "$source/unter" "$target"
printf 'Hallo\r\nWelt\r\n' >"$source/eins.txt"
head -c 3000 /dev/urandom >"$source/zwei.bin"
printf 'Übersicht\r\n' >"$source/Übersicht.txt"
printf 'nicht im Archiv\n' >"$source/unter/tief.txt"
archive=$work/archiv.dat

# The window, German, as a user starts it.
LC_ALL=C.UTF-8 LANGUAGE='' ORDNERPACK_WANTS_DISPLAY=1 "$wine_run" "$program" \
  </dev/null >"$work/program.out" 2>&1 &
app=$!

window_xid=""
for _ in $(seq 120); do
  window_xid=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -1 || true)
  [ -n "$window_xid" ] && break
  kill -0 "$app" 2>/dev/null || fail "ordnerpack.exe ended before its window appeared: $(cat "$work/program.out")"
  sleep 0.5
done
[ -n "$window_xid" ] || fail "no X window named »$caption« within 60 s"

form=$(look --wait 30 "$caption")
[ -n "$form" ] || fail "window_probe does not find the window »$caption«"
# Wine draws the window as a window of the screen: no virtual desktop
# around it, no installer asking for Mono or Gecko beside it.
sleep 1
for other in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
  [ "$other" = "$window_xid" ] && continue
  fail "a window besides the program's: »$(xdotool getwindowname "$other" 2>/dev/null)«"
done
# Ids: 100 and up in the order of the window's table of controls.
id_of() {
  local names=(Label1\(0\) Label1\(1\) Label1\(2\) Label2\(0\) txtOrdner cmdOrdner Label2\(1\)
               cmbPattern cmdMakeArchiv cmdExtractArchiv Frame1 picProgress Image3
               lblCopyright\(0\) lblURL lblCopyright\(1\))
  local i
  for i in "${!names[@]}"; do [ "${names[i]}" = "$1" ] && echo $((100 + i)) && return; done
  fail "no control $1"
}

# At rest: the pack button disabled, the mask "*.*", no progress box, the
# frame "Status" empty.
sleep 1
form=$(look --wait 5 "$caption")
[ "$(field "$form" "$(id_of cmdMakeArchiv)" 7)" = 0 ] || fail "the pack button is enabled at start"
[ "$(field "$form" "$(id_of cmbPattern)" 12)" = "*.*" ] || fail "the mask is not *.* at start"
[ "$(field "$form" "$(id_of picProgress)" 6)" = 0 ] || fail "the progress box shows at start"
[ "$(field "$form" "$(id_of Frame1)" 12)" = Status ] || fail "the frame is not titled Status"

# The picture of the window at rest.
if [ -n "$grab" ]; then
  QT_QPA_PLATFORM=xcb "$grab" "$PWD/window-e2e.png" 0x"$(printf %x "$window_xid")" 2>/dev/null ||
    fail "no picture of the window"
  echo "Picture of the window: $PWD/window-e2e.png"
fi

# Every control where the Qt window has it, to the pixel (one either way);
# what is not is told at the end, after the run through the dialogs.
misplaced=""
if [ -n "$geometry" ]; then
  [ -x "$geometry" ] || fail "the Qt window's tool $geometry is not built"
  qt=$(XDG_CONFIG_HOME=$work/qt-settings QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$geometry" 2>/dev/null)
  [ "$(wc -l <<<"$qt")" -eq 17 ] || fail "form1-geometry printed: $qt"
  while IFS=$'\t' read -r name left top width height; do
    if [ "$name" = Form1 ]; then
      # The client area, which is also what the picture shows.
      win=$(awk -F'\t' '$1 == "window" { print 0, 0, $5, $6; exit }' <<<"$form")
    else
      id=$(id_of "$name")
      win=$(awk -F'\t' -v id="$id" '$1 == "control" && $4 == id { print $8, $9, $10, $11; exit }' <<<"$form")
    fi
    [ -n "$win" ] || fail "$name (id $id) is not among the window's controls"
    read -r wl wt ww wh <<<"$win"
    for pair in "left $left $wl" "top $top $wt" "width $width $ww" "height $height $wh"; do
      read -r what want got <<<"$pair"
      ((got - want <= 1 && want - got <= 1)) ||
        misplaced+="$name: $what $got px on Windows, $want px in the Qt window"$'\n'
    done
  done <<<"$qt"
  [ -n "$misplaced" ] || echo "The client area and all 16 controls within 1 px of the Qt window's."
else
  echo "The Qt window's places are not at hand (no form1-geometry): not compared."
fi

# Packing: the folder button, the folder browser, the pack button, the save
# dialog, the message.
click_control "$form" "$(id_of cmdOrdner)"
browser=$(wait_dialog 30 'SysTreeView32') || fail "the folder button opened no folder browser"
grep -q 'Wählen Sie das Verzeichnis aus:' <<<"$browser" || fail "the folder browser lacks its prompt: $browser"
choose_folder "$browser" "$source"
wait_no_dialog 20 || fail "the folder browser did not close: $(look --wait 0 --class '#32770')"
form=$(look --wait 5 "$caption")
[ "$(field "$form" "$(id_of txtOrdner)" 12)" = "$(windows_path "$source")" ] ||
  fail "the folder field shows »$(field "$form" "$(id_of txtOrdner)" 12)«, not »$(windows_path "$source")«"
[ "$(field "$form" "$(id_of cmdMakeArchiv)" 7)" = 1 ] || fail "the pack button stays disabled after a folder was chosen"

click_control "$form" "$(id_of cmdMakeArchiv)"
save=$(wait_dialog 30 $'\tEdit\t') || fail "the pack button opened no save dialog"
grep -q 'Archiv (\*\.dat)' <<<"$save" || fail "the save dialog lacks the filter »Archiv (*.dat)«: $save"
# Without an extension: the dialog adds ".dat".
enter_file_name "$save" "$(windows_path "$work/archiv")"
confirm_message "3 Dateien in Archivdatei $(windows_path "$archive") gepackt!"

[ -f "$archive" ] || fail "no archive $archive after packing"
"$wine_run" "$windows_cli" -q pack "$source" "$work/cli.dat" || fail "ordnerpack-cli.exe could not pack $source"
cmp "$archive" "$work/cli.dat" || fail "the window's archive differs from ordnerpack-cli.exe's of the same folder"
[ "$(head -c 4 "$archive" | od -An -tu4 | tr -d ' ')" = 3 ] || fail "the archive does not count 3 entries"

# Unpacking: the unpack button, the open dialog, the folder browser for the
# destination, the message.
click_control "$form" "$(id_of cmdExtractArchiv)"
open=$(wait_dialog 30 $'\tEdit\t') || fail "the unpack button opened no open dialog"
grep -q 'Archiv-Datei (\*\.dat)' <<<"$open" || fail "the open dialog lacks the filter »Archiv-Datei (*.dat)«: $open"
enter_file_name "$open" "$(windows_path "$archive")"
browser=$(wait_dialog 30 'SysTreeView32') || fail "no folder browser for the destination after the open dialog"
grep -q 'Bitte Ziel-Verzeichnis auswählen:' <<<"$browser" || fail "the destination browser lacks its prompt: $browser"
choose_folder "$browser" "$target"
confirm_message "3 Dateien nach $(windows_path "$target") extrahiert!"

rm -r "$source/unter"
diff -r "$source" "$target" || fail "the unpacked files differ from the packed ones"

# Alt+F4 closes the window, and that ends the program.
click_control "$form" "$(id_of Label2\(0\))"
xdotool key alt+F4
for _ in $(seq 60); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$app" 2>/dev/null && fail "the program still runs 30 s after Alt+F4"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/program.out")"
echo "Packed and unpacked through the window; closed with Alt+F4."
[ -z "$misplaced" ] || fail "controls not where the Qt window has them:"$'\n'"$misplaced"
