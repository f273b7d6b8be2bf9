#!/usr/bin/env bash
# What Orca says as a message box of the program opens: its title once, its text once, then the focused
# button; and as F1's list of keys opens: the window's name with the list, once. Orca runs on the test's
# own accessibility bus with no speech server (it logs what it would say). Skipped where Orca is not
# installed.
#   message_speech.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v orca >/dev/null 2>&1 || { echo "e2e: Orca is not installed; skipped"; exit 77; }

mkdir -p "$e2e_journal"
record_bytes "Monday" "March 02, 2026" "First" 5 >"$e2e_journal/entries.dat"

start_x
start_accessibility_bus
start_orca ""

heard=0
mark() { heard=$(spoken | wc -l); }
since() { spoken | tail -n +$((heard + 1)); }
# Orca said each of the words given exactly once since the mark, in that order, once it fell silent.
expect_said_once() {
    local what=$1
    shift
    local deadline=$((SECONDS + e2e_wait))
    until since | grep -qxF -- "${!#}"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "after $what Orca did not say \"${!#}\"; it said: $(since | tr '\n' '|')"
        sleep 0.1
    done
    settle
    local said at last=0 words
    said=$(since)
    for words in "$@"; do
        [ "$(grep -cxF -- "$words" <<<"$said")" = 1 ] ||
            fail "after $what Orca did not say \"$words\" once: $(tr '\n' '|' <<<"$said")"
        at=$(grep -nxF -- "$words" <<<"$said" | cut -d: -f1)
        [ "$at" -gt "$last" ] || fail "after $what Orca said \"$words\" out of its place: $(tr '\n' '|' <<<"$said")"
        last=$at
    done
    step "after $what Orca said: $(printf '%s|' "$@")"
}

start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'
settle

mark
xdotool key ctrl+s
wait_dialog "Wendle Journal 95"
expect_said_once "Save" "alert Wendle Journal 95." "Entry Saved." "OK push button."
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
settle

# A refusal of two sentences, said whole as one text.
choose_menu p s
wait_dialog "Password Entry"
settle
mark
type_text "abcdefghijklmnopqrstuvwxyz"
xdotool key Return
wait_dialog "Wendle Journal 95"
expect_said_once "a password too long" "alert Wendle Journal 95." \
    "Password not set: a password can have at most 20 characters. Nothing was changed." "OK push button."
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
[ ! -e "$e2e_journal/password.dat" ] || fail "the refused password was kept"
settle

# F1's list: the window's name and the list as one reading, then its button; nothing of it said again.
mark
xdotool key F1
wait_dialog "Wendle Journal 95 - Keys"
keys="Wendle Journal 95 - Keys dialog Keys of Wendle Journal 95 Ctrl+N: New Entry Ctrl+S: Save Entry"
keys+=" Ctrl+P: Print Ctrl+Q: Exit Ctrl+Shift+F: Find All F3: Find Next Shift+F3: Find Previous"
keys+=" Ctrl+G: Go to Date F7: Check Spelling F1: Keys Ctrl+F: Search"
keys+=" Ctrl+W: Close the window (the entry is saved) Alt and the underlined letter: open a menu."
expect_said_once "F1" "$keys" "Close push button."
[ "$(since | grep -c 'Ctrl+W: Close the window')" = 1 ] ||
    fail "after F1 Orca read the list more than once: $(since | tr '\n' '|')"
xdotool key Escape
wait_window '^Wendle Journal Entry  1/ 1$'
xdotool key ctrl+q
wait_exit
