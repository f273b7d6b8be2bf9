#!/usr/bin/env bash
# A word that three of five entries hold, followed through the journal with real keys: Ctrl+F finds the
# first, F3 each next one in turn and then says it is not found, Shift+F3 each one before. Text typed into
# an entry is stored before F3 or Shift+F3 moves on, and after File, Exit entries.dat holds it.
#   find_next.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

texts=("Rain at dawn" "Sun all day" "More rain" "Dry" "RAIN again")
mkdir -p "$e2e_journal"
for i in "${!texts[@]}"; do
    record_bytes "Monday" "March 0$((i + 2)), 2026" "${texts[$i]}" 3
done >"$e2e_journal/entries.dat"

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  5/ 5$'

xdotool key ctrl+f
wait_dialog "Search"
xdotool type --delay 20 rain
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 5$'
step "Ctrl+F finds the first entry that holds the word"

# The message that the text is not found is the only box titled so; Enter closes it.
expect_not_found() {
    wait_dialog "Wendle Journal 95"
    xdotool key Return
    wait_window "^Wendle Journal Entry  $1/ 5\$"
}

xdotool key F3
wait_window '^Wendle Journal Entry  3/ 5$'
xdotool key F3
wait_window '^Wendle Journal Entry  5/ 5$'
xdotool key F3
expect_not_found 5
step "F3 goes to entries 3 and 5, then says the text is not found"

# Typed into entry 5, then stored by Shift+F3 before it moves back.
click_text3
xdotool key ctrl+End
type_text " typed"
xdotool key shift+F3
wait_window '^Wendle Journal Entry  3/ 5$'
xdotool key shift+F3
wait_window '^Wendle Journal Entry  1/ 5$'
click_text3
xdotool key ctrl+End
type_text " too"
xdotool key shift+F3
expect_not_found 1
step "Shift+F3 goes back to entries 3 and 1, then says the text is not found"

choose_menu f x
wait_exit

expect_file_bytes "$e2e_journal/entries.dat" "after F3, Shift+F3 and Exit" < <(
    texts[0]="Rain at dawn too"
    texts[4]="RAIN again typed"
    for i in "${!texts[@]}"; do
        record_bytes "Monday" "March 0$((i + 2)), 2026" "${texts[$i]}" 3
    done
)
