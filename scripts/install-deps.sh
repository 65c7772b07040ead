#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Ordnerpack needs.
#   install-deps.sh            what building and `make run` need
#   install-deps.sh GROUP...   that, and the tools of the named make targets
# Runs apt only when something is missing, and says first how many packages
# that brings. Not as root it uses sudo; without sudo it asks once for the
# root password through su (on a terminal), or else prints the one line to
# run as root and exits with status 1.
# The group deb adds the Build-Depends of debian/control.
set -eu
cd "$(dirname "$0")/.."
SCRIPT="$(pwd)/scripts/install-deps.sh"
BUILD_DEPS=no

# Building, running the window and the tests. The fonts give the window its
# Tahoma-like face and the offscreen tests real text metrics; the Qt
# translations give Qt's own dialogs in the user's language. scdoc, appstream and
# desktop-file-utils (together under 1 MB) let the tests build the manual
# pages and validate the desktop entry and the AppStream data; libacl1-dev
# lets them set and read the ACLs that a replaced file must keep. libxcb and
# libwayland-client answer whether a screen can be reached. gettext builds
# the message catalogs; locales holds the sources from which the build makes
# the tests' locales (de_DE.UTF-8, en_US.UTF-8, ...) with localedef.
PACKAGES="build-essential cmake ninja-build pkg-config gettext locales \
  qt6-base-dev qt6-base-private-dev qt6-translations-l10n libgl-dev libgtest-dev libacl1-dev \
  libxcb1-dev libwayland-dev \
  fonts-dejavu-core fonts-liberation2 \
  scdoc appstream desktop-file-utils"

for group in "$@"; do
  case $group in
    fuzz) PACKAGES="$PACKAGES clang libclang-rt-dev" ;;
    bench) PACKAGES="$PACKAGES libbenchmark-dev hyperfine python3 time" ;;
    # What `make test` runs besides: the window on a virtual X screen (Xvfb,
    # xwininfo and xprop) and on a headless Wayland compositor with Qt's
    # Wayland platform.
    test) PACKAGES="$PACKAGES xvfb x11-utils weston qt6-wayland" ;;
    screenshot) PACKAGES="$PACKAGES xvfb x11-utils" ;;
    lint) PACKAGES="$PACKAGES clang-format clang-tidy" ;;
    # The Windows programs: MinGW-w64 with POSIX threads, Wine to run them and
    # their tests (wine64 is Debian's 64-bit Wine; wine gives its loader), the
    # GoogleTest sources to build the tests for Windows, zip for the zip. Wine
    # draws the window on a virtual X screen (Xvfb); xdotool types and clicks
    # into it, xwininfo (x11-utils) finds it.
    windows) PACKAGES="$PACKAGES g++-mingw-w64-x86-64-posix wine wine64 googletest zip \
      xvfb x11-utils xdotool" ;;
    deb) PACKAGES="$PACKAGES dpkg-dev debhelper lintian"; BUILD_DEPS=yes ;;
    *)
      echo "Unbekannte Gruppe »$group« (test, fuzz, bench, screenshot, lint, deb, windows)." >&2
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

# The package build needs what debian/control lists as Build-Depends (the
# tests' own left out: the package build does not run them).
build_deps_missing=no
if [ "$BUILD_DEPS" = yes ] && ! dpkg-checkbuilddeps -P nocheck >/dev/null 2>&1; then
  build_deps_missing=yes
fi
[ -n "$missing" ] || [ "$build_deps_missing" = yes ] || exit 0

# Who may install: root itself, a user through sudo, else root through su.
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  [ -z "$missing" ] || echo "Es fehlen Pakete:$missing" >&2
  [ "$build_deps_missing" = no ] || echo "Es fehlen Build-Depends aus debian/control." >&2
  if [ -t 0 ] && command -v su >/dev/null 2>&1; then
    # The same script as root, so that the password is asked for only once.
    echo "Ohne sudo installiert root sie; su fragt nach dem root-Passwort." >&2
    exec su -c "sh '$SCRIPT' $*" root
  fi
  echo "Ohne sudo und ohne Terminal für su installiert sie nur root. Als root ausführen:" >&2
  echo "  sh '$SCRIPT' $*" | sed 's/ *$//' >&2
  exit 1
fi

updated=no
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  updated=yes
  # What apt will install, counted from its simulation, with the sizes of
  # those packages once unpacked (Installed-Size, KiB).
  new=$(apt-get install -s --no-install-recommends $missing | sed -n 's/^Inst \([^ ]*\) .*/\1/p')
  count=$(echo "$new" | grep -c . || true)
  kib=$(apt-cache show --no-all-versions $new 2>/dev/null |
    awk '/^Installed-Size:/ { sum += $2 } END { print sum + 0 }')
  echo "Installiere $count Pakete, zusammen $((kib / 1024)) MiB: die fehlenden$missing und was sie brauchen."
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

if [ "$build_deps_missing" = yes ]; then
  echo "Installiere die Build-Depends aus debian/control"
  [ "$updated" = yes ] || $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get build-dep -y -qq --no-install-recommends -P nocheck ./
fi
