#!/usr/bin/env bash
# A sync tool renames the other machine's copy of the journal over entries.dat while the program has it
# open and the person is typing: Save (real keys) keeps both that copy's change and what was typed, and
# says once what happened. The folder holds the program's mark (entries.open) while it runs, and none
# after Exit.
#   outside_change.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "the Python bindings of AT-SPI are missing; scripts/setup installs python3-gi and gir1.2-atspi-2.0"

mkdir -p "$e2e_journal"
{
    record_bytes "Monday" "March 02, 2026" "First" 5
    record_bytes "Tuesday" "March 03, 2026" "Second" 4
} >"$e2e_journal/entries.dat"

start_x
start_accessibility_bus
start_and_press_ok
wait_window '^Wendle Journal Entry  2/ 2$'
[ -s "$e2e_journal/entries.open" ] || fail "no entries.open while the journal is open"
grep -qxF "host=$(hostname)" "$e2e_journal/entries.open" ||
    fail "entries.open does not name this machine: $(cat "$e2e_journal/entries.open")"
step "entries.open names this machine"

click_text3
xdotool key ctrl+End
type_text " typed"

# The other machine changed entry 1; its copy comes in as a sync tool brings it, by a rename.
{
    record_bytes "Monday" "March 02, 2026" "First, written on the laptop" 5
    record_bytes "Tuesday" "March 03, 2026" "Second" 4
} >"$e2e_journal/.syncthing.entries.dat.tmp"
mv "$e2e_journal/.syncthing.entries.dat.tmp" "$e2e_journal/entries.dat"
step "the other machine's copy renamed over entries.dat"

xdotool key ctrl+s
wait_dialog "Wendle Journal 95"
"$python" "$(dirname "${BASH_SOURCE[0]}")/message_text.py" "$app_pid" >"$e2e_dir/heard" ||
    fail "reading the message box from the accessibility bus"
grep -qxF "Entry Saved" "$e2e_dir/heard" || fail "Save did not say \"Entry Saved\": $(cat "$e2e_dir/heard")"
xdotool key Return

told() {
    "$python" "$(dirname "${BASH_SOURCE[0]}")/message_text.py" "$app_pid" >"$e2e_dir/heard" 2>/dev/null &&
        grep -qF "Another program (a sync tool, or this journal open on another machine) changed entries.dat" \
            "$e2e_dir/heard"
}
wait_for "the message that the journal was changed from outside" told
grep -qF "What you typed was stored in entry 2 on top of them." "$e2e_dir/heard" ||
    fail "the message does not say where the typed text went: $(cat "$e2e_dir/heard")"
step "told once what happened"
xdotool key Return
wait_window '^Wendle Journal Entry  2/ 2$'

expect_file_bytes "$e2e_journal/entries.dat" "after Save" < <(
    record_bytes "Monday" "March 02, 2026" "First, written on the laptop" 5
    record_bytes "Tuesday" "March 03, 2026" "Second typed" 4
)

xdotool key ctrl+q
wait_exit
[ ! -e "$e2e_journal/entries.open" ] || fail "entries.open is left after Exit"
step "no entries.open after Exit"
