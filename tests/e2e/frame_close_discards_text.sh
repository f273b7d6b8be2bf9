#!/usr/bin/env bash
# Text typed into the journal window and left by closing the window by its frame (alt+F4, the window
# manager's keyboard command) is not stored: entries.dat keeps the empty entry that the first show wrote.
#   frame_close_discards_text.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

text=$'Never to be kept,\nas the window is closed by its frame.'

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
expect_window_name "Wendle Journal Entry  1/ 1"
click_text3
type_text "$text"
# The text must be in the window, or its absence from the file would prove nothing.
shown=$(window_text)
[ "$shown" = "$text" ] || fail "the window shows \"$shown\", expected \"$text\" before closing"
xdotool key alt+F4
wait_exit
expect_file_bytes "$e2e_journal/entries.dat" "after closing by the frame" < <(record_bytes "" "" "" 0)
