#!/usr/bin/env bash
# A close request that comes just before a command puts up the busy cursor is honoured once the command
# has ended, with no other X event to wake the program. Both kinds of request: WM_DELETE_WINDOW sent
# straight to the window, and _NET_CLOSE_WINDOW sent to the root, which openbox passes on.
#
# First a window of ours (busy_close_probe) whose command is sent a close request, or a key, while it
# stores, before the cursor goes up, and after which nothing happens on the screen: the request or the key
# comes in after the command, never while it runs, and at once. Then the real program, asked to close a
# few milliseconds after F3, which stores what was typed, walks the journal under the busy cursor and shows
# the next entry that holds the word: it stores and ends. (The program repaints after F3, which wakes its
# event loop by itself; the probe shows nothing after its command, so only the busy cursor can.)
#   busy_close_requests.sh <program> <busy_close_probe> [rounds]   probe rounds of each kind (default 4)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

probe=${2:?give the path of busy_close_probe}
rounds=${3:-${E2E_BUSY_CLOSE_ROUNDS:-4}}
entries=3000
kinds=(delete net)
probe_kinds=(delete net key)
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || fail "python3-xlib is missing; scripts/setup installs it"

probe_round() {
    local round=$1 kind=$2
    start_program "$e2e_dir/probe" "$probe" "$kind"
    # The probe ends by itself: 0 once its window was closed or had the key after the command, 1 when
    # nothing came within 3 s of the command's end, 3 when it came while the command ran.
    wait_exit 0
    step "probe round $round: $(tail -n 1 "$e2e_dir/app.log")"
}

# Entry 1 and the last entry hold "rain"; the entries between are long and dry, so the walk of F3 from
# entry 1 reads the whole journal. typed_text, when given, is what entry 1 holds after it.
journal() {
    /usr/bin/python3 - "$entries" "${1:-}" <<'PY'
import sys
entries, typed = int(sys.argv[1]), sys.argv[2]
out = sys.stdout.buffer
def record(text):
    out.write(b"Monday".ljust(20) + b"March 02, 2026".ljust(35) + text.encode().ljust(6000) + b"\x03\x00")
for n in range(1, entries + 1):
    if n == 1:
        record("Rain at the start" + typed)
    elif n == entries:
        record("Rain at the end")
    else:
        record(("A dry day, the %dth, and nothing else to tell. " % n * 40)[:5990].rstrip(" "))
PY
}

program_round() {
    local kind=$1 folder="$e2e_dir/journal-$1"
    local typed=" and typed before a $kind close request"
    step "== the program, asked to close right after F3: $kind"
    mkdir -p "$folder"
    journal >"$folder/entries.dat"
    start_and_press_ok "$folder"
    wait_window "^Wendle Journal Entry  $entries/ $entries\$"
    xdotool key ctrl+f
    wait_dialog "Search"
    xdotool type --delay 20 rain
    xdotool key Return
    wait_window "^Wendle Journal Entry  1/ $entries\$"
    click_text3
    xdotool key ctrl+End
    type_text "$typed"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/key_then_close.py" F3 2 "$kind" "$window" ||
        fail "could not press F3 and send the $kind close request"
    # A few seconds are plenty for the walk, the store and the end; a held request waits for ever.
    e2e_wait=10 wait_exit 0
    expect_file_bytes "$folder/entries.dat" "after F3 and the $kind close request" < <(journal "$typed")
}

start_x
for round in $(seq 1 "$rounds"); do
    for kind in "${probe_kinds[@]}"; do probe_round "$round" "$kind"; done
done
for kind in "${kinds[@]}"; do program_round "$kind"; done
step "every close request and key of $rounds probe rounds of each kind, and the program's, came in after the command"
