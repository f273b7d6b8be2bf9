#!/usr/bin/env bash
# F7 walks the misspelt words of the entry with a screen reader: Orca says each word, its sentence and
# its suggestions as the dialog comes to it, and says when the check is complete. Skipped where Orca or
# the American English dictionary is not installed.
#   spelling_speech.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v orca >/dev/null 2>&1 || { echo "e2e: Orca is not installed; skipped"; exit 77; }
[ -f /usr/share/hunspell/en_US.dic ] || { echo "e2e: no American English dictionary; skipped"; exit 77; }

mkdir -p "$e2e_journal"
record_bytes "Monday" "March 02, 2026" "It was cld. I wrte every day." 3 >"$e2e_journal/entries.dat"

start_x
start_accessibility_bus
start_orca ""

heard=0
mark() { heard=$(spoken | wc -l); }
# Orca said a line that starts with the words given, since the mark; prints that line.
said_starting() {
    local what=$1 words=$2 line
    local deadline=$((SECONDS + e2e_wait))
    until line=$(spoken | tail -n +$((heard + 1)) | grep -m 1 -F -- "$words") && [ "${line#"$words"}" != "$line" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "after $what Orca did not say \"$words...\"; it said: $(spoken | tail -n +$((heard + 1)) | tr '\n' '|')"
        sleep 0.1
    done
    step "after $what Orca said \"$line\""
    printf '%s\n' "$line"
}

start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
settle
mark
xdotool key F7
first=$(said_starting "F7" "notification Not in dictionary: cld. Sentence: It was cld. Suggestions: ")
grep -q 'cold' <<<"$first" || fail "the suggestions for cld do not hold cold: $first"
mark
# Ignore by its access key: on to the next word.
xdotool key alt+i
said_starting "Ignore" "notification Not in dictionary: wrte. Sentence: I wrte every day. Suggestions: " >/dev/null
mark
xdotool key alt+i
said_starting "the last Ignore" "notification The spelling check is complete." >/dev/null
xdotool key Escape
