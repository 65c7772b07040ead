#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Names each test that a ctest run skipped, with the reason the test gave,
# read from that run's log (Testing/Temporary/LastTest.log). A GoogleTest
# test gives its reason with GTEST_SKIP() << "..."; a script prints a line
# "[  SKIPPED ] reason". Prints nothing when no test was skipped.
#   skipped-tests.sh LOG
set -eu
log=$1
[ -f "$log" ] || exit 0
awk '
  # A test block starts with "N/M Test: NAME" and ends with its end time.
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name)
                             reason = ""; in_reason = 0; marker = ""; next }
  /^<end of output>$/ { in_reason = 0; next }
  in_reason && /^\[/ { in_reason = 0 }
  in_reason && NF { reason = reason (reason == "" ? "" : " ") $0; next }
  # GoogleTest: "file.cpp:LINE: Skipped", then the reason up to "[  SKIPPED ]".
  /: Skipped$/ { in_reason = 1; next }
  /^\[  SKIPPED \] / && marker == "" { marker = $0; sub(/^\[  SKIPPED \] /, "", marker); next }
  /^Skip regular expression found in output/ {
    if (reason == "") reason = marker
    skipped[++count] = "  " name ": " reason
  }
  END {
    if (count == 0) exit
    print "Übersprungen (" count "):"
    for (i = 1; i <= count; i++) print skipped[i]
  }
' "$log"
