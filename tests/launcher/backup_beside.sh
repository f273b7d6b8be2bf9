#!/usr/bin/env bash
# The day's backup copies the journal beside the program, holding the journal's folder and its mark on
# backups/ as wendle-journal-backup does. OK pressed while it copies waits, with no message, and the
# journal window comes as soon as the copy lets the folder go; a folder held by another program without
# the backup's mark is refused at once, as it always was.
#   backup_beside.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

holder=""
# Takes the locks on the paths given, in their order, in a process of its own, until release.
hold() {
    python3 -c '
import fcntl, os, sys, time
fds = [os.open(p, os.O_RDONLY) for p in sys.argv[1:]]
for fd in fds:
    fcntl.flock(fd, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(600)' "$@" >"$e2e_dir/held" &
    holder=$!
    wait_for "the locks on $*" grep -q held "$e2e_dir/held"
}
release() {
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    holder=""
    rm -f "$e2e_dir/held"
}
# The test's status goes on to the shared clean-up, which reports it.
trap 'ended=$?; [ -z "$holder" ] || kill "$holder" 2>/dev/null; (exit "$ended"); e2e_cleanup' EXIT

start_x
mkdir -p -m 0700 "$e2e_journal/backups"
record_bytes "Monday" "March 02, 2026" "Kept." 3 >"$e2e_journal/entries.dat"

# The backup at work: its mark first, then the folder.
hold "$e2e_journal/backups" "$e2e_journal"
start_app
wait_title_window
click_ok
# For as long as the copy runs the program waits: no journal window, no message, still alive.
sleep 0.5
[ -z "$(find_windows --name '^Wendle Journal' || true)" ] ||
    fail "a window came while the backup held the journal: $(find_windows --name '^Wendle Journal' | xargs -r -n1 xdotool getwindowname)"
alive "$app_pid" || fail "the program ended while the backup held the journal"
step "OK pressed during the copy: the program waits"
release
wait_window '^Wendle Journal Entry  1/ 1$'
step "the copy done: the journal window"
choose_menu f x
wait_exit

# Another program's hold, without the backup's mark: refused at once, with today's message.
hold "$e2e_journal"
start_app
wait_title_window
click_ok
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_exit 1
release
step "a journal held by another program is refused at once"
