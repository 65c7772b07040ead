#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/install-deps.sh as another user (nobody) on a PATH without
# sudo, as on a Debian whose root has a password and whose user has no sudo.
# Packages count as missing when dpkg's database says so: for that, the test
# points dpkg at an empty database of its own (DPKG_ADMINDIR), where nothing
# is installed. Run as root; elsewhere it says so in a line
# "[  SKIPPED ] reason" and exits 77.
#   install_deps_test.sh SOURCE_DIR
set -u
source_dir=$1

skip() {
    echo "[  SKIPPED ] $1"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "cannot run here: running as another user needs root"
for tool in setpriv script su dpkg-query; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
# The script and what it reads, where nobody can reach them.
mkdir -p "$work/project/scripts" "$work/project/debian"
cp "$source_dir/scripts/install-deps.sh" "$work/project/scripts/"
cp "$source_dir/debian/control" "$work/project/debian/"
script="$work/project/scripts/install-deps.sh"
# Every program of the system but sudo.
mkdir "$work/bin"
for program in /usr/bin/* /usr/sbin/*; do
    name=${program##*/}
    [ "$name" = sudo ] || [ -e "$work/bin/$name" ] || ln -s "$program" "$work/bin/$name"
done
# Where nobody writes what it reports.
mkdir "$work/said"
chown nobody "$work/said"
# An empty dpkg database: nothing is installed.
mkdir -p "$work/dpkg/info" "$work/dpkg/updates"
: >"$work/dpkg/status"
chmod -R a+rX "$work"

failed=0
fail() {
    echo "FAIL: $1"
    failed=1
}
# as_nobody [VARIABLE=VALUE...] COMMAND...: a clean environment, as a login
# would give, in the C locale.
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME=/nonexistent PATH="$work/bin" LC_ALL=C.UTF-8 "$@"
}

# Missing packages, no terminal: the one line to run as root, status 1.
as_nobody DPKG_ADMINDIR="$work/dpkg" sh "$script" test >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 1 ] || fail "without a terminal it exits with $status, not 1"
grep -q "^Es fehlen Pakete: build-essential .* weston qt6-wayland$" "$work/err" ||
    fail "it does not name the missing packages"
line=$(tail -n 1 "$work/err")
[ "$line" = "  sh '$script' test" ] || fail "its last line is not the command for root: $line"
grep -q "sudo: not found\|sudo: nicht gefunden" "$work/out" "$work/err" && fail "it tried sudo"
[ ! -s "$work/out" ] || fail "it wrote to stdout: $(cat "$work/out")"
echo "--- without a terminal:"
cat "$work/err"

# Nothing missing: a database in which each of those packages is installed.
mkdir -p "$work/full/info" "$work/full/updates"
for package in $(sed -n 's/^Es fehlen Pakete://p' "$work/err"); do
    printf 'Package: %s\nStatus: install ok installed\nArchitecture: all\nVersion: 1\n\n' \
        "$package"
done >"$work/full/status"
chmod -R a+rX "$work/full"
as_nobody DPKG_ADMINDIR="$work/full" sh "$script" test >"$work/out" 2>&1 </dev/null
status=$?
[ $status -eq 0 ] || fail "with nothing missing it exits with $status: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "with nothing missing it says: $(cat "$work/out")"

# Missing packages on a terminal: su asks for root's password, once. A
# wrong one is typed, so su fails, and so does the script.
(sleep 2; echo "kein-passwort") | as_nobody DPKG_ADMINDIR="$work/dpkg" \
    script -qec "sh '$script' test; echo \"status \$?\" >'$work/said/status'" /dev/null \
    >"$work/tty" 2>&1
echo "--- on a terminal:"
cat "$work/tty"
grep -q "su fragt nach dem root-Passwort" "$work/tty" || fail "it does not say that su asks"
prompts=$(grep -c "Password:" "$work/tty")
[ "$prompts" -eq 1 ] || fail "su asked $prompts times for a password, not once"
grep -q "sudo: not found\|sudo: nicht gefunden" "$work/tty" && fail "it tried sudo"
status=$(cat "$work/said/status" 2>/dev/null)
case $status in
"status 0") fail "a failed su counts as success" ;;
"status "*) ;;
*) fail "the script on the terminal did not end" ;;
esac

exit $failed
