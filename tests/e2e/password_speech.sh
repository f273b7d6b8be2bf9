#!/usr/bin/env bash
# A password typed with a screen reader on is heard as nothing but the field's name and role, and at most a
# neutral word for each key: Orca runs on the test's own accessibility bus and logs what it would say, with
# every echo it has turned on (keys, characters, words), while a password is set through the key image's
# "Password Entry" and typed again at the next start's gate. A listener on the same bus writes down every text
# event of the program and what its source reads as then, which is where a screen reader takes its words
# from. Skipped where Orca is not installed.
#   password_speech.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v orca >/dev/null 2>&1 || { echo "e2e: Orca is not installed; skipped"; exit 77; }
python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "the Python bindings of AT-SPI are missing; scripts/setup installs python3-gi and gir1.2-atspi-2.0"

# Letters that no name, title or entry of the program holds in a run of three, an umlaut and a digit.
password='Qxzvüj 7Kw'
keys=(Q x z v ü j " " 7 K w)
mkdir -p "$e2e_journal"
record_bytes "Monday" "March 02, 2026" "A day." 3 >"$e2e_journal/entries.dat"

start_x
map_keys ü
start_accessibility_bus
start_orca '"enableKeyEcho": true, "enableEchoByCharacter": true, "enableEchoByWord": true,
           "enableAlphabeticKeys": true, "enableNumericKeys": true, "enablePunctuationKeys": true,
           "enableSpace": true,'

events_log="$e2e_dir/events.log"
# Each key on its own, with time for Orca to echo it, as a person types; "mend" takes the last key back
# with Backspace and types it again, so that a removal is heard too.
type_slowly() {
    local key
    for key in "${keys[@]}"; do
        LC_ALL=C.UTF-8 xdotool type -- "$key"
        sleep 0.3
    done
    if [ "${1:-}" = mend ]; then
        xdotool key BackSpace
        sleep 0.3
        xdotool type -- "${keys[-1]}"
        sleep 0.3
    fi
}

# The program started, with a listener on the accessibility bus logging every text event of its own.
start_with_listener() {
    start_app
    "$python" "$(dirname "${BASH_SOURCE[0]}")/password_events.py" "$app_pid" "$events_log" \
        >>"$e2e_dir/events.err" 2>&1 &
    events_pid=$!
    e2e_listeners=$events_pid
}

start_with_listener
wait_for "the listener on the accessibility bus" eval 'head -n 1 "$events_log" 2>/dev/null | grep -qx ready'
wait_title_window
click_ok
wait_window '^Wendle Journal Entry  1/ 1$'
# Orca reads the new window first; keys sent meanwhile are dropped as a flood.
settle
# The key image: the same "Password Entry" as Set Password, without the confirmation after it. Clicked,
# not reached by the menu's access keys, which Orca, busy reading, can take out of order.
click_control $((8400 + 120)) $((1920 + 2040)) 465 495
wait_dialog "Password Entry"
wait_for "Orca's focus in the field of \"Password Entry\"" \
    grep -qF "locusOfFocus: [password text | Enter new password]" "$orca_log"
type_slowly
settle
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
settle
click_control $((8400 + 120)) $((1920 + 3360)) 465 495
wait_exit
# One byte a character in the journal's code page, ü as 0xFC, and blanks to 20.
expect_file_bytes "$e2e_journal/password.dat" "after Set Password" < <(printf 'Qxzv\xfcj 7Kw%10s' '')

kill -TERM "$events_pid" 2>/dev/null || true
wait "$events_pid" 2>/dev/null || true
cat "$events_log" >"$e2e_dir/events-set.log"
start_with_listener
wait_for "the listener on the accessibility bus" eval 'head -n 1 "$events_log" 2>/dev/null | grep -qx ready'
wait_title_window
click_ok
wait_dialog "PASSWORD GATE"
# Orca, busy or not, follows the focus into the field; it does not always speak a dialog that comes with
# no window of the program on the screen.
wait_for "Orca's focus in the gate's field" \
    grep -qF "locusOfFocus: [password text | Enter password:]" "$orca_log"
type_slowly mend
settle
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
settle
click_control $((8400 + 120)) $((1920 + 3360)) 465 495
wait_exit
cat "$events_log" >>"$e2e_dir/events-set.log"

# What was said and handed over: nothing of the password, neither whole nor a word nor a character alone.
leaks() {
    local text=$1 part
    grep -iF -- "$password" <<<"$text" && return 0
    for part in $password; do
        grep -iF -- "$part" <<<"$text" && return 0
    done
    for ((i = 0; i + 3 <= ${#keys[@]}; i++)); do
        part="${keys[i]}${keys[i + 1]}${keys[i + 2]}"
        [[ "$part" == *" "* ]] && continue
        grep -iF -- "$part" <<<"$text" && return 0
    done
    return 1
}
said=$(spoken)
if leaks "$said" >"$e2e_dir/leak"; then
    fail "Orca said of the password: $(tr '\n' '|' <"$e2e_dir/leak")"
fi
alone=$(grep -ixF -e Q -e x -e z -e v -e ü -e j -e 7 -e K -e w -e "cap q" -e "cap k" <<<"$said" || true)
[ -z "$alone" ] || fail "Orca said characters of the password one by one: $(tr '\n' '|' <<<"$alone")"
step "Orca said nothing of the password: $(spoken | tail -n 40 | tr '\n' '|')"
heard=$(grep -v '^ready$' "$e2e_dir/events-set.log" || true)
if leaks "$heard" >"$e2e_dir/leak"; then
    fail "the accessibility bus carried the password: $(head -n 5 "$e2e_dir/leak")"
fi
singles=$(grep -E "any_data='[QxzvüjKw7]'|char_before_caret='[QxzvüjKw7]'" <<<"$heard" || true)
[ -z "$singles" ] || fail "the accessibility bus carried characters of the password: $(head -n 5 <<<"$singles")"
typed=$(grep -c "^object:text-changed:insert.*role='password text'" <<<"$heard" || true)
[ "$typed" -ge ${#keys[@]} ] || fail "the password fields sent $typed insert events for ${#keys[@]} keys each: $(head -n 20 <<<"$heard")"
step "the text events of the password fields carry no character of it ($typed inserts)"
