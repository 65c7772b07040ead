#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ctrl-C stops a run of the Windows program as SIGINT stops one on Linux: no
# file cut short under its name, no hidden temporary file left, the old
# archive kept, nothing said, status 130. A second Ctrl-C ends the program at
# once and still removes the temporary files. Wine makes SIGINT sent to its
# process the console's Ctrl-C.
#   stop.sh WINE_RUN WINDOWS_CLI
set -euo pipefail
wine_run=$1 windows=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "$*" >&2
  failed=1
}

le32() { printf "\\x$(printf %02X $(($1 & 255)))\\x$(printf %02X $(($1 >> 8 & 255)))\\x$(printf %02X $(($1 >> 16 & 255)))\\x$(printf %02X $(($1 >> 24 & 255)))"; }

# Waits up to ten seconds for a hidden temporary file in folder $1.
wait_for_temporary() {
  for _ in $(seq 1000); do
    compgen -G "$1/~ordnerpack-*.tmp" >/dev/null && return 0
    sleep 0.01
  done
  return 1
}

# Unpacking from a pipe: a small entry, then one of 80 MiB that comes in
# two parts; Ctrl-C (once or twice) while the run waits for the second.
unpack_stopped() {
  local times=$1 dest=$work/ziel-$1 fifo=$work/rohr-$1 big=$((80 << 20))
  mkdir "$dest"
  mkfifo "$fifo"
  "$wine_run" "$windows" unpack - "$dest" <"$fifo" >"$work/out" 2>"$work/err" &
  local pid=$!
  exec 3>"$fifo"
  { le32 2; printf '\x09\x00klein.txt'; le32 1; printf 1
    printf '\x09\x00gross.bin'; le32 $big; head -c $((10 << 20)) /dev/zero; } >&3
  wait_for_temporary "$dest" || fail "unpack: no temporary file appeared"
  kill -INT "$pid"
  if [ "$times" = 2 ]; then
    sleep 0.5
    kill -INT "$pid"
  fi
  head -c $((big - (10 << 20))) /dev/zero >&3 2>/dev/null || true
  exec 3>&-
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 130 ] || fail "unpack, Ctrl-C $times times: status $status, not 130"
  [ ! -s "$work/err" ] || fail "unpack, Ctrl-C $times times: said $(cat "$work/err")"
  [ "$(cat "$dest/klein.txt" 2>/dev/null)" = 1 ] || fail "unpack: the entry before is gone"
  [ ! -e "$dest/gross.bin" ] || fail "unpack, Ctrl-C $times times: a cut file under its name"
  ! compgen -G "$dest/~ordnerpack-*" >/dev/null || fail "unpack, Ctrl-C $times times: left $(ls -A "$dest")"
}

unpack_stopped 1
unpack_stopped 2

# Packing over an old archive: a large (sparse) file keeps the run busy
# long enough to be stopped.
mkdir "$work/quelle"
truncate -s 2000M "$work/quelle/gross.bin"
printf alt >"$work/archiv.dat"
"$wine_run" "$windows" pack "$work/quelle" "$work/archiv.dat" >"$work/out" 2>"$work/err" &
pid=$!
wait_for_temporary "$work" || fail "pack: no temporary file appeared"
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 130 ] || fail "pack: status $status, not 130"
[ ! -s "$work/err" ] && [ ! -s "$work/out" ] || fail "pack: said $(cat "$work/out" "$work/err")"
[ "$(cat "$work/archiv.dat")" = alt ] || fail "pack: the old archive is gone"
! compgen -G "$work/~ordnerpack-*" >/dev/null || fail "pack: left $(ls -A "$work")"
exit "$failed"
