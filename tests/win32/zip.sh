#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The zip to hand out holds the two programs (the window and the command
# line), the licence and the two read-me texts, nothing else; the command
# line, alone in a folder, runs; the window is a program of the window
# subsystem (no console); neither needs a DLL but those every Windows has.
#   zip.sh ZIP WINE_RUN OBJDUMP VERSION
set -euo pipefail
zip=$1 wine_run=$2 objdump=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
(cd "$work" && cmake -E tar xf "$zip")
listed=$(cd "$work" && ls -A | sort | tr '\n' ' ')
if [ "$listed" != "COPYING.txt LIESMICH.txt README.txt ordnerpack-cli.exe ordnerpack.exe " ]; then
  echo "the zip holds: $listed" >&2
  failed=1
fi
said=$(WINEPREFIX="${WINEPREFIX:-$(dirname "$zip")/wine}" "$wine_run" "$work/ordnerpack-cli.exe" --version)
if [[ $said != "ordnerpack-cli $version"* ]]; then
  echo "the program alone says: $said" >&2
  failed=1
fi
# The system's own DLLs only.
for program in ordnerpack-cli.exe ordnerpack.exe; do
  while read -r dll; do
    case ${dll^^} in
      KERNEL32.DLL | MSVCRT.DLL | SHELL32.DLL | ADVAPI32.DLL | USER32.DLL) ;;
      GDI32.DLL | COMCTL32.DLL | COMDLG32.DLL | OLE32.DLL)
        [ "$program" = ordnerpack.exe ] || { echo "$program imports $dll" >&2; failed=1; } ;;
      *) echo "$program imports $dll" >&2; failed=1 ;;
    esac
  done < <("$objdump" -p "$work/$program" | sed -n 's/^\s*DLL Name: //p')
done
subsystem=$("$objdump" -p "$work/ordnerpack.exe" | sed -n 's/^Subsystem\s*//p')
if [[ $subsystem != *"(Windows GUI)"* ]]; then
  echo "ordnerpack.exe is of the subsystem $subsystem" >&2
  failed=1
fi
# The manifest lies in the resources as it was written, in UTF-8.
if ! grep -aq 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$work/ordnerpack.exe" ||
  ! grep -aq '>PerMonitorV2<' "$work/ordnerpack.exe"; then
  echo "ordnerpack.exe carries no manifest for the common controls 6 and per-monitor dpi" >&2
  failed=1
fi
# Texts with Windows line ends.
if [ "$(tr -cd '\n' <"$work/README.txt" | wc -c)" != "$(tr -cd '\r' <"$work/README.txt" | wc -c)" ]; then
  echo "README.txt has lines without CR LF" >&2
  failed=1
fi
exit "$failed"
