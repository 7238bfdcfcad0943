#!/bin/bash
# The bash completion of kavorex-cli: it offers the commands and each command's options, and
# it knows every option that the program's own usage text lists for a command.
# Usage: tst_completion.sh COMPLETION-FILE KAVOREX-CLI
set -eu
export LC_ALL=C
completion=$1
cli=$2
# shellcheck source=/dev/null
. "$completion"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The words offered for the command line given, the cursor on its last word.
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kavorex_cli
    if [ ${#COMPREPLY[@]} -gt 0 ]; then
        printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
    fi
}

[ "$(offered kavorex-cli '')" = "--help --version add export import info list mount publish pull remove search thumbnail unique update verify " ] \
    || fail "commands: $(offered kavorex-cli '')"
[ "$(offered kavorex-cli add --f)" = "--file-texts --folder-texts --folders-only " ] \
    || fail "add --f: $(offered kavorex-cli add --f)"
[ "$(offered kavorex-cli export lib.kxc out.txt --unit '')" = "Bytes KB MB " ] || fail "export --unit"
[ -z "$(offered kavorex-cli add lib.kxc src --title '')" ] || fail "a free text value offered words"

# Every option of the usage text, per command, is offered.
usage=$("$cli" --help) || fail "$cli --help failed"
pairs=$(printf '%s\n' "$usage" | awk '
    /^  kavorex-cli [a-z]/ { command = $2 }
    /^  kavorex-cli --/ { command = "" }
    /^Every/ { command = "" }
    command != "" { for (i = 1; i <= NF; i++) if (match($i, /--[a-z-]+/)) print command, substr($i, RSTART, RLENGTH) }
' | sort -u)
[ "$(printf '%s\n' "$pairs" | grep -c .)" -gt 10 ] || fail "too few options read from the usage text: $pairs"
while read -r command option; do
    case " $(offered kavorex-cli "$command" --) " in
    *" $option "*) ;;
    *) fail "$command $option is not completed" ;;
    esac
done <<EOF_PAIRS
$pairs
EOF_PAIRS
echo "completion offers every command and option of the usage text"
