#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the bash completion of ordnerpack-cli as bash would: COMP_WORDS and
# COMP_CWORD set, the function called, COMPREPLY compared.
#   completion_test.sh COMPLETION_FILE
set -u
source "$1" || exit 1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir sub
touch a.dat B.DAT notes.txt

failures=0
# check EXPECTED WORD... : the last word is the one being completed.
check() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _ordnerpack_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$expected" ]]; then
        echo "FAIL: ${COMP_WORDS[*]}| expected [$expected], got [$got]"
        failures=$((failures + 1))
    fi
}

check "list pack unpack"                 ordnerpack-cli ""
check "pack"                             ordnerpack-cli pa
check "list pack unpack"                 ordnerpack-cli -q ""
check "list pack unpack"                 ordnerpack-cli -- ""
check "-- --help --mask= --quiet --version -V -h -m -q" ordnerpack-cli -
check "--mask="                          ordnerpack-cli pack --ma
check "-- --help --quiet --version -V -h -q" ordnerpack-cli list -
check "sub"                              ordnerpack-cli pack ""
check "B.DAT a.dat sub"                  ordnerpack-cli pack sub ""
check ""                                 ordnerpack-cli pack sub a.dat ""
check ""                                 ordnerpack-cli pack -m ""
check ""                                 ordnerpack-cli pack --mask ""
check ""                                 ordnerpack-cli pack --mask = ""
check "sub"                              ordnerpack-cli pack -m "*.txt" ""
check "sub"                              ordnerpack-cli pack --mask = "*.txt" ""
check "sub"                              ordnerpack-cli -qm "*.txt" pack ""
check "B.DAT a.dat sub"                  ordnerpack-cli pack sub -q ""
check "B.DAT a.dat sub"                  ordnerpack-cli -q unpack ""
check "sub"                              ordnerpack-cli unpack a.dat ""
check "B.DAT a.dat sub"                  ordnerpack-cli list ""
check "a.dat"                            ordnerpack-cli list a
check "B.DAT a.dat sub"                  ordnerpack-cli list -- ""
check ""                                 ordnerpack-cli list a.dat ""

if ((failures > 0)); then
    echo "$failures completion cases failed"
    exit 1
fi
echo "all completion cases passed"
