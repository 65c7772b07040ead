#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Archives made by one system unpack byte for byte on the other, with a name
# for every character of Windows-1252 that a Windows name may hold.
#   cross_system.sh LinuxToWindows|WindowsToLinux LINUX_CLI WINE_RUN WINDOWS_CLI
# Windows tells no upper case from lower case, so the names come in two
# folders: those whose case has no other form among them, and the upper-case
# ones whose lower case is in the first.
set -euo pipefail
direction=$1 linux=$2 wine_run=$3 windows=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

windows() { "$wine_run" "$windows" "$@"; }

# The UTF-8 form of each byte 0x80-0x9F, by the published chart; the five
# bytes the chart leaves open are the C1 controls of the same value.
high=(€ $'\xC2\x81' ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ $'\xC2\x8D' Ž $'\xC2\x8F'
      $'\xC2\x90' ‘ ’ “ ” • – — ˜ ™ š › œ $'\xC2\x9D' ž Ÿ)

character() {
  local b=$1
  if ((b < 0x80)); then
    printf "\\x$(printf %02X "$b")"
  elif ((b < 0xA0)); then
    printf '%s' "${high[b - 0x80]}"
  else
    printf "\\x$(printf %02X $((b < 0xC0 ? 0xC2 : 0xC3)))\\x$(printf %02X $((0x80 | (b & 0x3F))))"
  fi
}

# Upper case whose lower case is in the set too: A-Z, Š Œ Ž Ÿ, À-Þ but ×.
is_upper() {
  local b=$1
  ((b >= 0x41 && b <= 0x5A)) || ((b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9F)) ||
    ((b >= 0xC0 && b <= 0xDE && b != 0xD7))
}

# Forbidden in Windows names: < > : " / \ | ? *
is_forbidden() {
  case $(printf "\\x$(printf %02X "$1")") in
    '<' | '>' | ':' | '"' | '/' | '\' | '|' | '?' | '*') return 0 ;;
  esac
  return 1
}

failed=0
for set in lower upper; do
  source=$work/$set/quelle
  mkdir -p "$source" "$work/$set/ziel"
  count=0
  for ((b = 0x20; b <= 0xFF; b++)); do
    is_forbidden "$b" && continue
    if is_upper "$b"; then [ "$set" = upper ] || continue; else [ "$set" = lower ] || continue; fi
    printf 'Byte %d\r\n' "$b" >"$source/n$(character "$b").txt"
    count=$((count + 1))
  done
  archive=$work/$set/archiv.dat
  if [ "$direction" = LinuxToWindows ]; then
    "$linux" -q pack "$source" "$archive"
    windows -q unpack "$archive" "$work/$set/ziel"
  else
    windows -q pack "$source" "$archive"
    "$linux" -q unpack "$archive" "$work/$set/ziel"
  fi
  # The same names and bytes, and both read the archive alike.
  if ! diff -r "$source" "$work/$set/ziel"; then
    echo "$set: the files differ after the trip ($direction)" >&2
    failed=1
  fi
  unpacked=$(find "$work/$set/ziel" -type f | wc -l)
  if [ "$unpacked" -ne "$count" ]; then
    echo "$set: $count files packed, $unpacked unpacked ($direction)" >&2
    failed=1
  fi
  if ! diff <("$linux" list "$archive") <(windows list "$archive"); then
    echo "$set: the two list the archive differently" >&2
    failed=1
  fi
  # The stored names are the Windows-1252 bytes: one archive of the folder
  # from each system holds the same entries, whatever the order.
  "$linux" -q pack "$source" "$work/$set/linux.dat"
  windows -q pack "$source" "$work/$set/windows.dat"
  if ! diff <("$linux" list "$work/$set/linux.dat" | sort) \
            <("$linux" list "$work/$set/windows.dat" | sort); then
    echo "$set: the archives of the two systems hold different entries" >&2
    failed=1
  fi
  echo "$set: $count names, $direction"
done
exit "$failed"
