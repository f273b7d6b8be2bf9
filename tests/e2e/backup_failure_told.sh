#!/usr/bin/env bash
# A day's backup that the launcher cannot make is told in the program's window, over the title window,
# once: a program started from the desktop's menu has no terminal where the launcher's line is read. The
# journal opens all the same, and a backup that works tells nothing.
#   backup_failure_told.sh <program> <launcher of the build folder>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
launcher=$2
data=$e2e_dir/data
journal=$data/wendle-journal

start_x
mkdir -p -m 0700 "$journal/backups" "$e2e_dir/elsewhere"
record_bytes "Monday" "March 02, 2026" "Kept." 3 >"$journal/entries.dat"
# The day's backup folder is a link: the backup refuses it, and the program is told.
ln -s "$e2e_dir/elsewhere" "$journal/backups/2024-03-01"
start_program "$e2e_dir/started-from" env XDG_DATA_HOME="$data" WENDLE_JOURNAL_TODAY=2024-03-01 "$launcher"
wait_dialog "Wendle Journal 95"
[ -n "$(find_windows --classname '^wendle-journal$' || true)" ] || fail "no window of the program under the message"
grep -q "no backup today.*it is a symbolic link, not a folder" "$e2e_dir/app.log" ||
    fail "the launcher's line is not on standard error: $(cat "$e2e_dir/app.log")"
xdotool key Return
wait_title_window
click_ok
wait_window '^Wendle Journal Entry  1/ 1$'
# Told once: no second message on the way to the journal.
[ -z "$(find_windows --name '^Wendle Journal 95$' || true)" ] || fail "the failure was told twice"
choose_menu f x
wait_exit
[ -z "$(ls -A "$e2e_dir/elsewhere")" ] || fail "the backup went through the link"
step "a failed backup is told once over the title window"

# With the link gone the backup works, and nothing is told.
rm "$journal/backups/2024-03-01"
start_program "$e2e_dir/started-from" env XDG_DATA_HOME="$data" WENDLE_JOURNAL_TODAY=2024-03-01 "$launcher"
wait_title_window
sleep 1
[ -z "$(find_windows --name '^Wendle Journal 95$' || true)" ] || fail "a backup that worked was told as failed"
[ -f "$journal/backups/2024-03-01/entries.dat" ] || fail "no backup was made"
click_ok
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu f x
wait_exit
step "a backup that works tells nothing"
