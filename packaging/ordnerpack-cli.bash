# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for ordnerpack-cli: subcommands, options, and per operand a
# folder, an archive (*.dat) or, after the archive of unpack and list, the
# names of its entries. Works with and without the bash-completion package's
# helpers.

_ordnerpack_cli_archives() {
    local cur=$1
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -X '!*.[dD][aA][tT]' -- "$cur"; compgen -d -- "$cur")
}

_ordnerpack_cli_folders() {
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$1")
}

# The entries of archive $1 whose names begin with $2, as list shows them.
_ordnerpack_cli_entries() {
    local archive=$1 cur=$2 size name
    [[ -f $archive ]] || return 0
    compopt -o filenames 2>/dev/null
    while IFS=$'\t' read -r size name; do
        [[ $name == "$cur"* ]] && COMPREPLY+=("$name")
    done < <("${COMP_WORDS[0]}" list -- "$archive" 2>/dev/null)
}

_ordnerpack_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command="" archive="" operands=0 options_end=0 skip=0 i word
    COMPREPLY=()

    # Find the subcommand and count its operands up to the word being
    # completed; a mask value ("-m M", "--mask M", "--mask=M", which bash
    # splits at "=") is no operand.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((skip > 0)); then
            ((skip--))
            continue
        fi
        if ((!options_end)); then
            case $word in
                --) options_end=1; continue ;;
                --mask)
                    if [[ ${COMP_WORDS[i + 1]} == = ]]; then skip=2; else skip=1; fi
                    continue ;;
                -m | -[!-]*m) skip=1; continue ;;
                -?*) continue ;;
            esac
        fi
        if [[ -z $command ]]; then
            command=$word
        else
            [[ $operands == 0 ]] && archive=$word
            ((operands++))
        fi
    done

    if ((!options_end)); then
        # The mask is free text: nothing to offer.
        case $prev in
            --mask | -m | -[!-]*m) return 0 ;;
            =) [[ ${COMP_WORDS[COMP_CWORD - 2]} == --mask ]] && return 0 ;;
        esac
        [[ $cur == --mask=* ]] && return 0
        if [[ $cur == -* ]]; then
            local options="-q --quiet -v --verbose -h --help -V --version --"
            [[ -z $command || $command == pack ]] && options="$options -m --mask="
            [[ -z $command || $command == unpack ]] &&
                options="$options -k --keep-old-files --skip-old-files -p --parents"
            mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
            [[ ${COMPREPLY[*]} == --mask= ]] && compopt -o nospace 2>/dev/null
            return 0
        fi
    fi

    if [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "pack unpack list" -- "$cur")
        return 0
    fi
    case $command:$operands in
        pack:0 | unpack:1) _ordnerpack_cli_folders "$cur" ;;
        pack:1 | unpack:0 | list:0) _ordnerpack_cli_archives "$cur" ;;
        unpack:* | list:*) _ordnerpack_cli_entries "$archive" "$cur" ;;
    esac
    return 0
} && complete -F _ordnerpack_cli ordnerpack-cli
