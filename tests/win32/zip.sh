#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The zip to hand out holds the program, the licence and the two read-me
# texts, nothing else; the program, alone in a folder, runs, and needs no
# DLL but those every Windows has.
#   zip.sh ZIP WINE_RUN OBJDUMP VERSION
set -euo pipefail
zip=$1 wine_run=$2 objdump=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
(cd "$work" && cmake -E tar xf "$zip")
listed=$(cd "$work" && ls -A | sort | tr '\n' ' ')
if [ "$listed" != "COPYING.txt LIESMICH.txt README.txt ordnerpack-cli.exe " ]; then
  echo "the zip holds: $listed" >&2
  failed=1
fi
said=$(WINEPREFIX="${WINEPREFIX:-$(dirname "$zip")/wine}" "$wine_run" "$work/ordnerpack-cli.exe" --version)
if [[ $said != "ordnerpack-cli $version"* ]]; then
  echo "the program alone says: $said" >&2
  failed=1
fi
# The system's own DLLs only.
while read -r dll; do
  case ${dll^^} in
    KERNEL32.DLL | MSVCRT.DLL | SHELL32.DLL | ADVAPI32.DLL | USER32.DLL) ;;
    *) echo "imports $dll" >&2; failed=1 ;;
  esac
done < <("$objdump" -p "$work/ordnerpack-cli.exe" | sed -n 's/^\s*DLL Name: //p')
# Texts with Windows line ends.
if [ "$(tr -cd '\n' <"$work/README.txt" | wc -c)" != "$(tr -cd '\r' <"$work/README.txt" | wc -c)" ]; then
  echo "README.txt has lines without CR LF" >&2
  failed=1
fi
exit "$failed"
