#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests and the benchmarks need.
# Runs apt only when something is missing; uses sudo only when not root.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-private-dev qt6-translations-l10n libgl-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang clang-format clang-tidy libclang-rt-dev \
  xvfb xauth fonts-dejavu-core fonts-liberation2 hyperfine python3 time"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installiere fehlende Pakete:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
