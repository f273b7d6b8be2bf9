#!/usr/bin/env bash
# Text typed into a new journal and left by File, Exit is in entries.dat and, at the next start, in the
# window; leaving again by Exit without a change keeps the record byte for byte.
#   exit_stores_text.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

text=$'Dear diary,\nthe first day with the new journal: 3 < 4 & "all" is well.'

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
expect_window_name "Wendle Journal Entry  1/ 1"
click_text3
type_text "$text"
choose_menu f x
wait_exit
# The first start found no journal, so the day, the date and the rating of entry 1 stay empty.
expect_file_bytes "$e2e_journal/entries.dat" "after Exit" < <(record_bytes "" "" "$text" 0)
# The redo file of the record writes goes with the program that ended normally.
[ ! -e "$e2e_journal/entries.redo" ] || fail "entries.redo is left after Exit"
step "no redo file is left"

start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
expect_window_name "Wendle Journal Entry  1/ 1"
click_text3
shown=$(window_text)
[ "$shown" = "$text" ] || fail "the window shows \"$shown\", expected \"$text\""
step "the window shows the stored text"
choose_menu f x
wait_exit
expect_file_bytes "$e2e_journal/entries.dat" "after the second Exit" < <(record_bytes "" "" "$text" 0)
