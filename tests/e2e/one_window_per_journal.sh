#!/usr/bin/env bash
# One program at a time on a journal folder. A second program started on a folder that another holds says
# so and ends with status 1 before it reads, asks or writes anything; entries.dat stays what the first one
# wrote. The hold goes with its program: after a SIGKILL of the first, the next start opens the journal.
# A failure of the file system, too, ends the program with status 1 after its message.
#   one_window_per_journal.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

text="Written by the first window."
entries_state() {
    stat -c 'inode %i, %s bytes, modified %y, changed %z' "$e2e_journal/entries.dat"
    ls -A "$e2e_journal"
}

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'
click_text3
type_text "$text"
choose_menu f s
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
expect_file_bytes "$e2e_journal/entries.dat" "after Save in the first window" < <(record_bytes "" "" "$text" 0)
state_before=$(entries_state)
set_aside

# The message of the second program is the only window it shows after OK.
start_and_press_ok
wait_dialog "Wendle Journal 95"
[ -z "$(find_windows --name '^Wendle Journal Entry' || true)" ] ||
    fail "the second program shows a journal window"
xdotool key Return
wait_exit 1
expect_file_bytes "$e2e_journal/entries.dat" "after the second program" < <(record_bytes "" "" "$text" 0)
state_after=$(entries_state)
[ "$state_after" = "$state_before" ] ||
    fail "the second program changed the folder: $state_before before, $state_after after"
step "the folder is as the first program left it"
alive "$aside_pid" || fail "the first program ended when the second started"

kill_aside
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu f x
wait_exit
expect_file_bytes "$e2e_journal/entries.dat" "after the start that followed the kill" < <(record_bytes "" "" "$text" 0)

# A journal file that cannot be opened: the message, then the end with status 1.
mkdir -p "$e2e_dir/broken/entries.dat"
start_and_press_ok "$e2e_dir/broken"
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_exit 1
