#!/usr/bin/env bash
# Find All and Tags worked by the keys alone, with Orca listening: Ctrl+Shift+F, a word, Enter, Down into
# the rows, each row heard as one sentence; Enter shows the row's entry in the journal window, F3 the next
# row's; Escape closes and the keys are back in the journal window. Tags from the Find menu, a tag heard
# with its count, Enter fills Find All with its entries. Skipped where Orca is not installed.
#   find_all_speech.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v orca >/dev/null 2>&1 || { echo "e2e: Orca is not installed; skipped"; exit 77; }

texts=("Rain at dawn #walk" "Sun all day" "Dry, then more rain" "Dry #walk" "RAIN again")
ratings=(5 4 0 2 1)
mkdir -p "$e2e_journal"
for i in "${!texts[@]}"; do
    record_bytes "Monday" "March 0$((i + 2)), 2026" "${texts[$i]}" "${ratings[$i]}"
done >"$e2e_journal/entries.dat"

start_x
start_accessibility_bus
start_orca ''

wait_find_window() {
    wait_window_matching "the window \"$1\"" --name "^$1\$"
    focused || xdotool windowactivate "$window" 2>/dev/null || true
    wait_for "the keyboard focus on \"$1\"" focused
    # Orca has named the window and the control with the focus before the keys go on.
    settle
}

start_and_press_ok
wait_window '^Wendle Journal Entry  5/ 5$'
settle

mark
xdotool key ctrl+shift+f
wait_find_window "Find All"
xdotool type --delay 20 rain
xdotool key Return
expect_said "the search" "3 entries found."
mark
xdotool key Down
expect_said "Down into the rows" "Entry 1, Monday, March 02, 2026, rated Very Good: Rain at dawn #walk."
mark
xdotool key Down
expect_said "Down" "Entry 3, Monday, March 04, 2026, not rated: Dry, then more rain."
xdotool key Return
wait_for "the journal window to show entry 3" eval 'xdotool search --name "^Wendle Journal Entry  3/ 5\$" >/dev/null'
mark
xdotool key F3
expect_said "F3" "Entry 5, Monday, March 06, 2026, rated Very Bad: RAIN again."
wait_for "the journal window to show entry 5" eval 'xdotool search --name "^Wendle Journal Entry  5/ 5\$" >/dev/null'
settle
mark
xdotool key Escape
wait_window '^Wendle Journal Entry  5/ 5$'
expect_said "Escape" "Wendle Journal frame."
step "Escape closed Find All and the keys are back in the journal window"

settle
mark
choose_menu i t
wait_find_window "Tags"
expect_said "Tags" "#walk, 2 entries."
mark
xdotool key Return
wait_find_window "Find All"
expect_said "choosing a tag" "2 entries found."
mark
xdotool key Down
expect_said "Down into the tag's rows" "Entry 1, Monday, March 02, 2026, rated Very Good: Rain at dawn #walk."
mark
xdotool key Escape
wait_find_window "Tags"
expect_said "Escape from Find All" "Tags frame."
mark
xdotool key Escape
wait_window '^Wendle Journal Entry  5/ 5$'
expect_said "Escape from Tags" "Wendle Journal frame."
step "Escape from Find All went back to Tags, and from Tags to the journal window"

settle
choose_menu f x
wait_exit
