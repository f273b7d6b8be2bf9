#!/usr/bin/env bash
# What Orca says of Go to Date and Statistics, worked by the keyboard alone: Ctrl+G opens the calendar on
# the entry's day, the arrows move through the days, each said as one sentence, Enter shows the day's
# first entry and the journal window says it; Escape leaves Statistics, whose summary is read first.
# Skipped where Orca is not installed.
#   calendar_speech.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v orca >/dev/null 2>&1 || { echo "e2e: Orca is not installed; skipped"; exit 77; }

mkdir -p "$e2e_journal"
{
    record_bytes "Monday" "March 02, 2026" "First of the day." 4
    record_bytes "Monday" "March 02, 2026" "Second of the day." 4
    record_bytes "Wednesday" "March 04, 2026" "Not rated." 0
} >"$e2e_journal/entries.dat"
journal_before=$(od -An -tx1 -v "$e2e_journal/entries.dat")

start_x
start_accessibility_bus
start_orca ""


start_and_press_ok
wait_window '^Wendle Journal Entry  3/ 3$'
settle

mark
xdotool key ctrl+g
wait_window_matching "Go to Date" --name '^Go to Date$'
expect_said "Ctrl+G" "Wednesday, 4 March 2026: 1 entry, not rated."
settle
mark
xdotool key Left
expect_said "Left" "Tuesday, 3 March 2026: no entries."
settle
mark
xdotool key Left
expect_said "Left again" "Monday, 2 March 2026: 2 entries, Good."
settle
mark
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 3$'
expect_said "Enter" "Entry 1 of 3, Monday, March 02, 2026, rated Good."
settle

# Into the Find menu and down to its second item, once the journal window has the keyboard back: the
# screen reader is told of each on the way.
wait_for "the journal window to have the keyboard again" focused
mark
# Alt held down a moment first, as a person presses it: the toolkit hands each key to Orca and waits for
# its answer, and on a loaded machine a quick Alt+I can come apart from its Alt.
xdotool keydown alt
sleep 0.5
xdotool key i
xdotool keyup alt
wait_for "the Find menu to open" menu_open
expect_said "alt+i" "Find All..."
# Down past Find Next, Find Previous, Go to Date and Tags to the last item.
for item in "Find Next." "Find Previous." "Go to Date..." "Tags..."; do
    xdotool key Down
    expect_said "Down in the Find menu" "$item"
done
xdotool key Down
expect_said "Down in the Find menu" "Statistics..."
xdotool key Return
wait_window_matching "Statistics" --name '^Statistics$'
# The summary is one utterance of several lines, which spoken() (a line each) does not give: it is read
# from Orca's log, from its first line to its last, the entry's characters against its limit.
wait_for "Orca to read the summary" eval "grep -q \"SPEECH OUTPUT: 'Entries: 3\\.\$\" \"\$orca_log\""
wait_for "Orca to read the summary to its end" \
    eval "grep -q \"^ *Entry 1 holds 17 of 6000 characters\\.'\" \"\$orca_log\""
step "Statistics: Orca read the summary, from the entries to the entry's characters"
settle
mark
xdotool key Escape
wait_window '^Wendle Journal Entry  1/ 3$'
settle

# Nothing was changed by looking: every entry was shown as the journal held it.
[ "$(od -An -tx1 -v "$e2e_journal/entries.dat")" = "$journal_before" ] || fail "the journal changed"
# The Exit image.
click_control $((8400 + 120)) $((1920 + 3360)) 465 495
wait_exit
