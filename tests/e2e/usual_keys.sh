#!/usr/bin/env bash
# The usual keys with real key presses, each running its menu item's command: Ctrl+S saves what was typed
# (and says so), Ctrl+N adds an entry, F1 shows the list of keys, read here from the accessibility bus
# (keys_speech.sh hears Orca say it), which Escape closes; Ctrl+W closes the window with the entry stored, and after a second
# start Ctrl+Q stores and exits.
#   usual_keys.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "the Python bindings of AT-SPI are missing; scripts/setup installs python3-gi and gir1.2-atspi-2.0"

mkdir -p "$e2e_journal"
record_bytes "Monday" "March 02, 2026" "First" 5 >"$e2e_journal/entries.dat"

# The bytes of entry n of the journal.
entry_bytes() { dd if="$e2e_journal/entries.dat" bs=6057 skip=$(($1 - 1)) count=1 status=none; }

start_x
start_accessibility_bus
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'

click_text3
xdotool key ctrl+End
type_text " typed"
xdotool key ctrl+s
wait_dialog "Wendle Journal 95"
"$python" "$(dirname "${BASH_SOURCE[0]}")/message_text.py" "$app_pid" >"$e2e_dir/heard" ||
    fail "reading the message box from the accessibility bus"
grep -qxF "Entry Saved" "$e2e_dir/heard" || fail "Ctrl+S did not say \"Entry Saved\": $(cat "$e2e_dir/heard")"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
expect_file_bytes "$e2e_journal/entries.dat" "after Ctrl+S" < <(record_bytes "Monday" "March 02, 2026" "First typed" 5)

xdotool key ctrl+n
wait_window '^Wendle Journal Entry  2/ 2$'
step "Ctrl+N added entry 2"

xdotool key F1
wait_dialog "Wendle Journal 95 - Keys"
"$python" "$(dirname "${BASH_SOURCE[0]}")/message_text.py" "$app_pid" >"$e2e_dir/heard" ||
    fail "reading the list of keys from the accessibility bus"
for line in "Ctrl+N: New Entry" "Ctrl+S: Save Entry" "Ctrl+P: Print" "Ctrl+Q: Exit" "F1: Keys" "Ctrl+F: Search" \
    "Ctrl+W: Close the window (the entry is saved)"; do
    grep -qF -- "$line" "$e2e_dir/heard" || fail "the list of keys lacks \"$line\": $(tr '\n' '|' <"$e2e_dir/heard")"
done
step "F1 shows the keys, read from the accessibility bus"
xdotool key Escape
wait_window '^Wendle Journal Entry  2/ 2$'
step "Escape closed the list of keys"

click_text3
type_text "Second"
xdotool key ctrl+w
wait_exit
[ "$(stat -c %s "$e2e_journal/entries.dat")" = $((2 * 6057)) ] || fail "after Ctrl+W the journal is not two entries"
entry_bytes 2 | cut -b 56-61 | grep -qx "Second" || fail "Ctrl+W did not store entry 2's text"
step "Ctrl+W stored entry 2 and ended the program"

start_and_press_ok
wait_window '^Wendle Journal Entry  2/ 2$'
click_text3
xdotool key ctrl+End
type_text " again"
xdotool key ctrl+q
wait_exit
entry_bytes 2 | cut -b 56-67 | grep -qx "Second again" || fail "Ctrl+Q did not store entry 2's text"
entry_bytes 1 >"$e2e_dir/entry1"
expect_file_bytes "$e2e_dir/entry1" "entry 1 after Ctrl+Q" < <(record_bytes "Monday" "March 02, 2026" "First typed" 5)
