#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the packages of the commit HEAD twice, from two clones in two
# folders of different names and depths, and compares their checksums:
# the same source must give the same bytes. The files' times differ too,
# since each clone is checked out at its own time.
#   deb-check.sh [WORK [JOBS]]
set -eu
cd "$(dirname "$0")/.."
work=$(realpath -m "${1:-build-deb-check}")
jobs=${2:-$(nproc)}
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "Hinweis: Geprüft wird der Commit $commit; Änderungen, die nicht committet sind, fehlen darin."
fi

rm -rf "$work"
# build CLONE UMASK ENVIRONMENT...: the second build also runs with another
# umask (the clone's files too), time zone and language, as a builder
# elsewhere would.
build() (
  clone=$1
  umask "$2"
  shift 2
  git clone -q --no-local . "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  echo "Baue in $clone …"
  env "$@" sh "$clone/scripts/build-deb.sh" "$clone/build-deb" "$jobs" >"$clone.log" 2>&1 || {
    cat "$clone.log"
    exit 1
  }
  (cd "$clone/build-deb" && sha256sum -- *.deb) >"$clone.sha256"
)
build "$work/eins/ordnerpack" 022
build "$work/zwei/ein/tieferer/ordner/op" 077 TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8

first="$work/eins/ordnerpack.sha256"
second="$work/zwei/ein/tieferer/ordner/op.sha256"
cat "$first"
if cmp -s "$first" "$second"; then
  echo "Beide Bauten sind Byte für Byte gleich."
  rm -rf "$work"
else
  echo "Die Bauten unterscheiden sich:" >&2
  diff "$first" "$second" >&2 || true
  echo "Die Pakete liegen in $work/*/…/build-deb; diffoscope zeigt, wo sie sich unterscheiden." >&2
  exit 1
fi
