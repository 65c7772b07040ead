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
check "-- --help --keep-old-files --mask= --parents --quiet --skip-old-files --verbose --version -V -h -k -m -p -q -v" ordnerpack-cli -
check "--mask="                          ordnerpack-cli pack --ma
check "-- --help --quiet --verbose --version -V -h -q -v" ordnerpack-cli list -
check "-- --help --keep-old-files --parents --quiet --skip-old-files --verbose --version -V -h -k -p -q -v" ordnerpack-cli unpack -
check "--skip-old-files"                 ordnerpack-cli unpack --sk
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
check "sub"                              ordnerpack-cli unpack -k -p a.dat ""
# After the archive: the names of its entries, as the program lists them.
printf '\002\000\000\000\005\000a.txt\001\000\000\000x\007\000b c.txt\000\000\000\000' >e.dat
ordnerpack-cli() { "$ORDNERPACK_CLI" "$@"; }
if [[ -n ${ORDNERPACK_CLI:-} ]]; then
    check "a.txt b c.txt"                ordnerpack-cli list e.dat ""
    check "b c.txt"                      ordnerpack-cli unpack e.dat sub b
    check "a.txt b c.txt"                ordnerpack-cli unpack -q e.dat sub a.txt ""
fi

if ((failures > 0)); then
    echo "$failures completion cases failed"
    exit 1
fi
echo "all completion cases passed"
