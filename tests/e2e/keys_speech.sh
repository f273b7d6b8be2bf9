#!/usr/bin/env bash
# What Orca says of F1's list of keys: the list is read as it opens, each key with its command, and
# Escape closes it. Orca runs on the test's own accessibility bus with no speech server (it logs what it
# would say). Skipped where Orca is not installed.
#   keys_speech.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v orca >/dev/null 2>&1 || { echo "e2e: Orca is not installed; skipped"; exit 77; }

mkdir -p "$e2e_journal"
record_bytes "Monday" "March 02, 2026" "First" 5 >"$e2e_journal/entries.dat"

start_x
start_accessibility_bus
start_orca ""

start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'
settle
mark
xdotool key F1
wait_dialog "Wendle Journal 95 - Keys"
deadline=$((SECONDS + e2e_wait))
until spoken | tail -n +$((heard + 1)) | grep -qF "Ctrl+W: Close the window (the entry is saved)"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "after F1 Orca did not read the list of keys; it said: $(spoken | tail -n +$((heard + 1)) | tr '\n' '|')"
    sleep 0.1
done
said=$(spoken | tail -n +$((heard + 1)) | tr '\n' ' ')
for words in "Keys of Wendle Journal 95" "Ctrl+N: New Entry" "Ctrl+S: Save Entry" "Ctrl+Q: Exit" "F1: Keys" \
    "Ctrl+F: Search"; do
    grep -qF -- "$words" <<<"$said" || fail "Orca's reading of the list lacks \"$words\": $said"
done
step "after F1 Orca read the list of keys"
xdotool key Escape
wait_window '^Wendle Journal Entry  1/ 1$'
step "Escape closed the list"
xdotool key ctrl+q
wait_exit
