#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packaging says the truth about itself:
# - the source package builds from a copy of the tree alone (dpkg-source,
#   the step of dpkg-buildpackage -S), with the changelog's version;
# - the AppStream data of the package ordnerpack claims only the programs
#   that this package installs (debian/ordnerpack.install), since the
#   package that ships the file answers for each <binary> in it.
# Without dpkg-source or git it says so in a line "[  SKIPPED ] reason" and
# exits 77.
#   source_package_test.sh SOURCE_DIR
set -u
source_dir=$1
for tool in dpkg-source dpkg-parsechangelog git; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "[  SKIPPED ] $tool is not installed (sh scripts/install-deps.sh)"
        exit 77
    fi
done
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "[  SKIPPED ] cannot run here: $source_dir is no git clone, whose files make the copy"
    exit 77
fi

failed=0
fail() {
    echo "FAIL: $1"
    failed=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ordnerpack"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
    tar -xf - -C "$work/ordnerpack"
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
if (cd "$work" && dpkg-source --build ordnerpack >"$work/log" 2>&1); then
    dsc="$work/ordnerpack_$version.dsc"
    [ -f "$dsc" ] || fail "no $dsc: $(ls "$work")"
    grep -qx "Format: 3.0 (native)" "$dsc" 2>/dev/null || fail "the source package is not native"
else
    fail "dpkg-source cannot build the source package: $(cat "$work/log")"
fi

installed=$(sed -n 's|^usr/bin/||p' "$source_dir/debian/ordnerpack.install")
for binary in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' \
    "$source_dir"/resources/*.metainfo.xml); do
    echo "$installed" | grep -qx "$binary" ||
        fail "the AppStream data claims $binary, which the package ordnerpack does not install"
done
exit $failed
