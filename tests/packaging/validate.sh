#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a data file with Debian's own validator; when that validator is not
# installed, says so in a line "[  SKIPPED ] reason" and exits 77 (ctest:
# skipped).
#   validate.sh desktop FILE           desktop-file-validate, no warnings
#   validate.sh appstream FILE         appstreamcli validate --no-net
#   validate.sh man HELP_FILE SCD...   scdoc builds each page, groff warns of
#                                      nothing, and each page names every
#                                      command and option of HELP_FILE
set -u
mode=$1
shift

need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "[  SKIPPED ] $1 is not installed (sh scripts/install-deps.sh)"
        exit 77
    fi
}

case $mode in
desktop)
    need desktop-file-validate
    output=$(desktop-file-validate "$1" 2>&1)
    status=$?
    [ -n "$output" ] && echo "$output"
    [ $status -eq 0 ] && [ -z "$output" ]
    exit $?
    ;;
appstream)
    need appstreamcli
    exec appstreamcli validate --no-net "$1"
    ;;
man)
    need scdoc
    help=$1
    shift
    # Options as --help lists them: -x and --long, not parts of words.
    options=$(grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alpha:]-]*' "$help" |
        grep -oE -- '--?[[:alpha:]][[:alpha:]-]*' | sort -u)
    [ -n "$options" ] || { echo "no options found in $help"; exit 1; }
    failed=0
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    for page in "$@"; do
        if ! scdoc <"$page" >"$work/page" || [ ! -s "$work/page" ]; then
            echo "FAIL: scdoc cannot build $page"
            failed=1
            continue
        fi
        if command -v groff >/dev/null 2>&1; then
            warnings=$(groff -k -man -ww -z -Tutf8 "$work/page" 2>&1)
            if [ -n "$warnings" ]; then
                echo "FAIL: groff warns about $page:"
                echo "$warnings"
                failed=1
            fi
        fi
        case $(basename "$page") in
        ordnerpack-cli.*)
            for word in $options pack unpack list; do
                if ! grep -qF -- "*$word*" "$page"; then
                    echo "FAIL: $page does not describe $word"
                    failed=1
                fi
            done
            ;;
        esac
    done
    exit $failed
    ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
