#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# clang-tidy over the Windows sources, with the compile commands of the
# MinGW build and its C++ and Windows headers (not GCC's own intrinsics,
# which only GCC understands: clang brings its own).
#   tidy-windows.sh WINDOWS_BUILD_DIR JOBS
set -eu
build=$1
jobs=$2
cxx=x86_64-w64-mingw32-g++-posix
args="-extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc++"
for dir in $("$cxx" -E -x c++ - -v </dev/null 2>&1 |
  sed -n '/#include <...> search starts here/,/End of search list/p' |
  grep '^ /' | grep -v '/include-fixed$' | grep -v '/[0-9][^/]*/include$'); do
  args="$args -extra-arg=-isystem$dir"
done
# Window messages carry handles and pointers in their integer parameters,
# as the system defines them: a cast from an integer is how they are read.
args="$args -checks=-performance-no-int-to-ptr"
files=$(git ls-files 'window/win32/*.cpp' 'platform/ui/win32/*.cpp' 'platform/*/win32/*.cpp' \
  'tests/win32/*.cpp' 'tests/win32/tools/*.cpp' 'tests/support/win32/*.cpp')
# shellcheck disable=SC2086 # the arguments are words on purpose
run-clang-tidy-14 -p "$build" -quiet -j "$jobs" $args $files >"$build/tidy.log" 2>&1 ||
  { grep -E 'warning:|error:' "$build/tidy.log"; exit 1; }
