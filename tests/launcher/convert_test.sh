#!/usr/bin/env bash
# wendle-journal --encrypt and --decrypt through the launcher, as a person or a script runs them: the
# password on standard input, the recovery key printed once and taken back, nothing of an entry left
# readable in the folder, a wrong password or option refused, and the very bytes of the journal back.
#   convert_test.sh <launcher configured with stub_program.sh>
set -euo pipefail
export LC_ALL=C
launcher=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/wendle-convert.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "convert_test: FAILED: $*" >&2
    exit 1
}
step() { echo "convert_test: $*"; }

home=$work/home
journal=$home/.local/share/wendle-journal
status=0
# Runs the launcher with the arguments given and the text of $input on its standard input, detached
# from any terminal; keeps its status and output in $status, $work/out and $work/err.
input=""
run() {
    set +e
    printf '%s' "$input" | setsid env -i PATH="$PATH" HOME="$home" sh "$launcher" "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
}
expect_status() {
    [ "$status" = "$1" ] || fail "$2: status $status, expected $1: $(cat "$work/err")"
}
# One record of the old file: the three text fields filled with blanks, and the rating.
record() { printf '%-20s%-35s%-6000s' "$1" "$2" "$3"; printf "$4"; }

mkdir -p "$journal/backups/2024-03-01" "$journal/backups/2024-02-01"
# A backup of the time the journal was encrypted before: its sealed bytes alone.
head -c 8192 /dev/urandom >"$journal/backups/2024-02-01/entries.sealed"
{
    record Friday "1 March 2024" "Zanzibar in the rain, and tea." '\003\000'
    record Saturday "2 March 2024" "Quetzalcoatl at the museum." '\377\377'
} >"$journal/entries.dat"
cp "$journal/entries.dat" "$work/plain"
cp "$journal/entries.dat" "$journal/backups/2024-03-01/entries.dat"
printf '%-20s' OCELOT7 >"$journal/password.dat"

step "a journal with a password is encrypted only with that password"
input=$'Wombat\n' run --encrypt --password-stdin
expect_status 1 "a wrong password"
grep -q "not the journal's password" "$work/err" || fail "a wrong password: $(cat "$work/err")"
cmp -s "$journal/entries.dat" "$work/plain" || fail "a wrong password changed the journal"

step "encrypting prints the recovery key once and leaves nothing readable"
input=$'ocelot7\n' run --encrypt --password-stdin
expect_status 0 "encrypting"
grep -q "Encrypted the journal: 2 entries" "$work/out" || fail "encrypting said: $(cat "$work/out")"
grep -q "on paper" "$work/out" || fail "no advice to keep the recovery key on paper"
grep -q "Its 1 backups held the entries unencrypted and were removed" "$work/out" || fail "the backups' removal is not told"
grep -q "Its 1 backups from when it was encrypted before held the entries encrypted" "$work/out" ||
    fail "the sealed backup's removal is not told apart: $(cat "$work/out")"
key=$(grep -Eo '^    ([0-9A-Z]{4}-){12}[0-9A-Z]{4}$' "$work/out" | tr -d ' ')
[ -n "$key" ] || fail "no recovery key in: $(cat "$work/out")"
left=$(cd "$journal" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./entries.sealed " ] || fail "the folder holds $left"
! grep -rqaE 'Zanzibar|Quetzalcoatl|OCELOT7|ocelot7' "$journal" || fail "a word of the journal is readable"

step "the program is started on the encrypted journal, and no plain journal is made beside it"
set +e
env -i PATH="$PATH" HOME="$home" DISPLAY=:99 STUB_RECORD="$work/record" WENDLE_JOURNAL_BACKUPS=0 \
    sh "$launcher" >"$work/out" 2>"$work/err"
status=$?
set -e
expect_status 0 "starting on the encrypted journal"
[ -e "$work/record" ] && [ ! -e "$journal/entries.dat" ] || fail "the program was not started on the encrypted journal alone"
rm -f "$work/record"

step "a start after an encrypt cut off before the plain journal went finishes its removal"
cp "$work/plain" "$journal/entries.dat"
printf '%-20s' OCELOT7 >"$journal/password.dat"
set +e
env -i PATH="$PATH" HOME="$home" DISPLAY=:99 STUB_RECORD="$work/record" WENDLE_JOURNAL_BACKUPS=0 \
    sh "$launcher" >"$work/out" 2>"$work/err"
status=$?
set -e
expect_status 0 "starting after a cut encrypt"
left=$(cd "$journal" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./entries.sealed " ] && [ -e "$work/record" ] || fail "after a cut encrypt the folder holds $left"
rm -f "$work/record"

step "the plain journal's backups went with it: none is left to restore"
input="" run --restore 2024-03-01
expect_status 1 "a restore"
grep -q 'there is no backup "2024-03-01"' "$work/err" || fail "a restore said: $(cat "$work/err")"

step "a second encrypt is refused"
input=$'ocelot7\n' run --encrypt --password-stdin
expect_status 1 "encrypting twice"

step "a wrong password or recovery key decrypts nothing"
input=$'OCELOT7\n' run --decrypt --password-stdin
expect_status 1 "a wrong password"
wrong=0${key:1}
[ "${key:0:1}" != 0 ] || wrong=1${key:1}
input="$wrong"$'\n' run --decrypt --recovery-key --password-stdin
expect_status 1 "a wrong recovery key"
[ -f "$journal/entries.sealed" ] && [ ! -e "$journal/entries.dat" ] || fail "a refused decrypt changed the folder"

step "the recovery key, typed in small letters, gives back the very bytes and no password"
input="$(printf '%s' "$key" | tr 'A-Z' 'a-z')"$'\n' run --decrypt --recovery-key --password-stdin
expect_status 0 "decrypting with the recovery key"
cmp -s "$journal/entries.dat" "$work/plain" || fail "the journal did not come back byte for byte"
[ ! -e "$journal/password.dat" ] && [ ! -e "$journal/entries.sealed" ] || fail "left behind: $(ls "$journal")"
grep -q "no password now" "$work/out" || fail "the missing password is not told: $(cat "$work/out")"

step "decrypting with the password writes it back into password.dat"
input=$'Ocelot7\n' run --encrypt --password-stdin
expect_status 0 "encrypting again"
input=$'Ocelot7\n' run --decrypt --password-stdin
expect_status 0 "decrypting with the password"
cmp -s "$journal/entries.dat" "$work/plain" || fail "the journal did not come back byte for byte"
[ "$(cat "$journal/password.dat")" = "Ocelot7             " ] || fail "password.dat holds \"$(cat "$journal/password.dat")\""

step "without --password-stdin and with no terminal, nothing is changed"
input="" run --encrypt
expect_status 1 "no terminal"
grep -q "no terminal" "$work/err" || fail "no terminal: $(cat "$work/err")"
cmp -s "$journal/entries.dat" "$work/plain" || fail "the journal changed"

step "on the terminal the password is asked twice and never echoed"
rm -f "$journal/password.dat"
set +e
env -i PATH="$PATH" HOME="$home" python3 "$(dirname "$0")/terminal_answer.py" \
    "Password for the encrypted journal: " "Tamarind9" "The same password again: " "Tamarind9" -- \
    sh "$launcher" --encrypt >"$work/out" 2>&1
status=$?
set -e
expect_status 0 "encrypting on the terminal"
! grep -q Tamarind9 "$work/out" || fail "the password was echoed: $(cat "$work/out")"
grep -q "Encrypted the journal" "$work/out" || fail "encrypting on the terminal said: $(cat "$work/out")"
input=$'Tamarind9\n' run --decrypt --password-stdin
expect_status 0 "decrypting what was encrypted on the terminal"
cmp -s "$journal/entries.dat" "$work/plain" || fail "the journal did not come back byte for byte"

step "wrong command lines"
for args in "--encrypt --fold" "--encrypt --recovery-key" "--decrypt --again"; do
    # shellcheck disable=SC2086 # each case is a few words
    input="" run $args
    expect_status 2 "$args"
done

step "passed"
