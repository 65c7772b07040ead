#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and the packages ordnerpack-cli and
# ordnerpack from the working tree (committed or not, ignored files left
# out) and checks them with lintian. dpkg-buildpackage writes its results
# next to the source folder, so the tree is copied to OUT/src and the
# packages land in OUT. The source package is native (the project is its own
# upstream): dpkg-source packs the tree itself, no upstream tarball needed.
#   build-deb.sh [OUT [JOBS]]
set -eu
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
jobs=${2:-$(nproc)}

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "build-deb.sh braucht einen git-Klon: Es kopiert die Dateien, die git kennt." >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out/src"
# Tracked files that were deleted in the tree are passed over.
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$out/src"

# The tests are `make test`'s work; the package build leaves them out.
(cd "$out/src" &&
  DEB_BUILD_OPTIONS="nocheck" dpkg-buildpackage -us -uc -Pnocheck -j"$jobs" >"$out/build.log" 2>&1) || {
  tail -n 40 "$out/build.log"
  echo "Der Paketbau ist gescheitert; das ganze Protokoll steht in $out/build.log." >&2
  exit 1
}
rm -rf "$out/src"

changes=$(ls "$out"/ordnerpack_*.changes)
lintian --fail-on error,warning "$changes"
echo "Pakete in $out:"
ls "$out"/*.deb "$out"/*.dsc | sed 's/^/  /'
