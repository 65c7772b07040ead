#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On a console the Windows program writes the console's own characters, so
# that umlauts, »«, € show as they are: Wine's console hands them to the
# terminal it runs on (script(1) gives it one) in UTF-8. Bytes written to the
# console as they are would show in its code page (437), garbled.
#   console.sh WINE_RUN WINDOWS_CLI
set -euo pipefail
wine_run=$1 windows=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An archive with the one entry "Größe »€«.txt", its name in Windows-1252.
printf '\x01\x00\x00\x00\x0D\x00Gr\xF6\xDFe \xBB\x80\xAB.txt\x00\x00\x00\x00' >"$work/a.dat"

on_console() {
  LC_ALL=C.UTF-8 script -qec "$(printf '%q ' "$wine_run" "$windows" "$@")" /dev/null </dev/null |
    tr -d '\r'
}

failed=0
expect() {
  local said=$1 text=$2
  if [[ $said != *"$text"* ]]; then
    echo "not on the console: $text" >&2
    printf '%s\n' "$said" | od -c | head -20 >&2
    failed=1
  fi
}

expect "$(on_console list "$work/a.dat")" 'Größe »€«.txt'
expect "$(on_console list)" 'ordnerpack-cli: »list« erwartet ARCHIV.'
expect "$(on_console unpack "$work/fehlt.dat" "$work")" 'Das Archiv »'
exit "$failed"
