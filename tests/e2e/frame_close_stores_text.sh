#!/usr/bin/env bash
# Text typed into the journal window and left by closing the window by its frame (alt+F4, the window
# manager's keyboard command) is stored, as File, Exit stores it.
#   frame_close_stores_text.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

text=$'Kept,\nthough the window is closed by its frame.'

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
expect_window_name "Wendle Journal Entry  1/ 1"
click_text3
type_text "$text"
xdotool key alt+F4
wait_exit
expect_file_bytes "$e2e_journal/entries.dat" "after closing by the frame" < <(record_bytes "" "" "$text" 0)
[ ! -e "$e2e_journal/entries.redo" ] || fail "entries.redo is left after closing by the frame"
