#!/usr/bin/env bash
# One program at a time on a journal folder. A second program started on a folder that another holds on
# the same display brings the first one's window to the front before it shows any window of its own, and
# ends with status 0, without a message;
# on another display, or beside a first program that does not answer, it says after its title window that
# the journal is open and ends with status 1. Either way it reads, asks
# and writes nothing; entries.dat stays what the first one wrote. The hold goes with its program: after a SIGKILL of the first, the next start opens the journal.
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
# The pictures come from PNG files and the socket is a plain one: neither Qt SVG nor Qt Network (with the
# Kerberos, proxy and resolver libraries it brings) is loaded, at start or with the journal window.
loaded=$(grep -oE '[^/ ]*(Qt6Svg|Qt6Network|qsvg|krb5|proxy)[^/ ]*\.so[^ ]*' "/proc/$app_pid/maps" | sort -u | tr '\n' ' ' || true)
[ -z "$loaded" ] || fail "the program loaded $loaded"
click_text3
type_text "$text"
choose_menu f s
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
expect_file_bytes "$e2e_journal/entries.dat" "after Save in the first window" < <(record_bytes "" "" "$text" 0)
state_before=$(entries_state)
set_aside

first_window=$window
expect_unchanged() {
    expect_file_bytes "$e2e_journal/entries.dat" "after the $1 program" < <(record_bytes "" "" "$text" 0)
    state_after=$(entries_state)
    [ "$state_after" = "$state_before" ] ||
        fail "the $1 program changed the folder: $state_before before, $state_after after"
    alive "$aside_pid" || fail "the first program ended when the $1 started"
    step "the folder is as the first program left it"
}

# On the same display: the first window, minimized, comes back to the front; the second program shows no
# window of its own, not even the title window, and ends quietly.
xdotool windowminimize "$first_window"
wait_for "the first window to be minimized" eval 'xprop -id "$first_window" _NET_WM_STATE | grep -q HIDDEN'
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/mapped_windows.py" >"$e2e_dir/mapped" 2>>"$e2e_dir/watch.log" &
watch_pid=$!
wait_for "the watch on the windows shown" grep -q '^watching$' "$e2e_dir/mapped"
# The same display under another of its names: screen 0 of it.
DISPLAY="$DISPLAY.0" start_app
second_pid=$app_pid
wait_exit 0
front() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$first_window" ]; }
wait_for "the first program's window at the front" front
xprop -id "$first_window" _NET_WM_STATE | grep -q HIDDEN && fail "the first program's window is still minimized"
kill "$watch_pid"
wait "$watch_pid" 2>/dev/null || true
! grep -q "^$second_pid " "$e2e_dir/mapped" ||
    fail "the second program showed a window: $(grep "^$second_pid " "$e2e_dir/mapped" | head -n 1)"
[ -z "$(grep -v 'QStandardPaths' "$e2e_dir/app.log" | grep -i journal || true)" ] ||
    fail "the second program said: $(cat "$e2e_dir/app.log")"
step "the second program on the same display (as $DISPLAY.0) brought the first window to the front and ended, showing nothing"
expect_unchanged second

# A first program that holds the journal but does not answer (stopped here): the second start goes on as
# any start does, to its title window, and after OK the lock turns it away with the message.
kill -STOP "$aside_pid"
start_and_press_ok
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_exit 1
kill -CONT "$aside_pid"
step "a start beside a program that does not answer showed its title window and was turned away by the lock"
expect_unchanged fourth

# On another display (an X server of its own with its window manager), nobody answers: the message of
# the second program is the only window it shows after OK.
: >"$e2e_dir/display2"
# Without a display number the server takes a free one and writes it out.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp \
    3>"$e2e_dir/display2" >>"$e2e_dir/xvfb2.log" 2>&1 &
second_x_pid=$!
second_wm_pid=""
trap 'status=$?; set +e; kill "$second_wm_pid" "$second_x_pid" 2>/dev/null; (exit $status); e2e_cleanup' EXIT
wait_for "the second X server" test -s "$e2e_dir/display2"
first_display=$DISPLAY
DISPLAY=:$(cat "$e2e_dir/display2")
openbox --sm-disable >>"$e2e_dir/openbox2.log" 2>&1 &
second_wm_pid=$!
wait_for "the second window manager" wm_running
step "a second X server on $DISPLAY"
start_and_press_ok
wait_dialog "Wendle Journal 95"
[ -z "$(find_windows --name '^Wendle Journal Entry' || true)" ] ||
    fail "the program on the other display shows a journal window"
xdotool key Return
wait_exit 1
expect_unchanged third
kill "$second_wm_pid" "$second_x_pid" 2>/dev/null || true
DISPLAY=$first_display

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
