#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Ordnerpack needs.
#   install-deps.sh            what `make run` and `make test` need
#   install-deps.sh GROUP...   that, and the tools of the named make targets
# Runs apt only when something is missing; uses sudo only when not root.
# The group deb adds the Build-Depends of debian/control.
set -eu
cd "$(dirname "$0")/.."
BUILD_DEPS=no

# Building, running the window and the tests. The fonts give the window its
# Tahoma-like face and the offscreen tests real text metrics; the Qt
# translations give Qt's own dialogs in the user's language. scdoc, appstream and
# desktop-file-utils (together under 1 MB) let the tests build the manual
# pages and validate the desktop entry and the AppStream data; libacl1-dev
# lets them set and read the ACLs that a replaced file must keep. libxcb and
# libwayland-client answer whether a screen can be reached. gettext builds
# the message catalogs; locales-all gives the tests their C.UTF-8,
# de_DE.UTF-8 and en_US.UTF-8.
PACKAGES="build-essential cmake ninja-build pkg-config gettext locales-all \
  qt6-base-dev qt6-base-private-dev qt6-translations-l10n libgl-dev libgtest-dev libacl1-dev \
  libxcb1-dev libwayland-dev \
  fonts-dejavu-core fonts-liberation2 \
  scdoc appstream desktop-file-utils"

for group in "$@"; do
  case $group in
    fuzz) PACKAGES="$PACKAGES clang libclang-rt-dev" ;;
    bench) PACKAGES="$PACKAGES libbenchmark-dev hyperfine python3 time" ;;
    screenshot) PACKAGES="$PACKAGES xvfb x11-utils" ;;
    lint) PACKAGES="$PACKAGES clang-format clang-tidy" ;;
    # The Windows program: MinGW-w64 with POSIX threads, Wine to run it and
    # its tests (wine64 is Debian's 64-bit Wine; wine gives its loader), the
    # GoogleTest sources to build the tests for Windows, zip for the zip.
    windows) PACKAGES="$PACKAGES g++-mingw-w64-x86-64-posix wine wine64 googletest zip" ;;
    deb) PACKAGES="$PACKAGES dpkg-dev debhelper lintian"; BUILD_DEPS=yes ;;
    *)
      echo "Unbekannte Gruppe »$group« (fuzz, bench, screenshot, lint, deb, windows)." >&2
      exit 2
      ;;
  esac
done

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
updated=no
if [ -n "$missing" ]; then
  echo "Installiere fehlende Pakete:$missing"
  $SUDO apt-get update -qq
  updated=yes
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# The package build needs what debian/control lists as Build-Depends (the
# tests' own left out: the package build does not run them).
if [ "$BUILD_DEPS" = yes ] && ! dpkg-checkbuilddeps -P nocheck >/dev/null 2>&1; then
  echo "Installiere die Build-Depends aus debian/control"
  [ "$updated" = yes ] || $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get build-dep -y -qq --no-install-recommends -P nocheck ./
fi
