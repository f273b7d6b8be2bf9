#!/usr/bin/env bash
# An encrypted journal as a person works it, with real keys: the gate with a wrong password, a damaged
# header, a file cut short and one of a later version (each told in its own words, read from the
# accessibility bus, and nothing written), and SIGTERM while the key is derived; the right password of
# any script; Cyrillic, Greek and emoji typed, stored, the program started again and the text read back
# through the bus; a byte flipped in one record names that entry while the others open; the draft of a
# killed program kept sealed and stored at the next start; and no word typed readable in any file of the
# folder.
#   sealed_journal.sh <program> <backup helper>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

helper=${2:?give the path of the backup helper as the second argument}
python=/usr/bin/python3
here=$(dirname "${BASH_SOURCE[0]}")
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "the Python bindings of AT-SPI are missing; scripts/setup installs python3-gi and gir1.2-atspi-2.0"

password='сова λύκος 🦉 forty-two'
typed=' Привет мир, γειά σου 😀🌍'
after_kill=' Сова летит'
sealed="$e2e_journal/entries.sealed"
header=4096
record=24576

mkdir -p "$e2e_journal"
{
    record_bytes "Monday" "March 02, 2026" "Harbour walk at dawn." 5
    record_bytes "Tuesday" "March 03, 2026" "Quiet library afternoon." 3
    record_bytes "Wednesday" "March 04, 2026" "Orchard letters arrived." 4
} >"$e2e_journal/entries.dat"
printf '%s\n' "$password" | LC_ALL=C.UTF-8 "$helper" "$e2e_journal" encrypt stdin >"$e2e_dir/encrypt.out" ||
    fail "could not encrypt the journal: $(cat "$e2e_dir/encrypt.out")"
[ -f "$sealed" ] && [ ! -e "$e2e_journal/entries.dat" ] || fail "the journal was not encrypted"
cp "$sealed" "$e2e_dir/sealed.whole"
step "the journal is encrypted"

start_x
start_accessibility_bus
# Every character of the password and of the text typed gets a key of its own.
map_keys "$(printf '%s' "$password$typed$after_kill" | LC_ALL=C.UTF-8 grep -o '[^ -~]' | LC_ALL=C.UTF-8 sort -u | tr -d '\n')"

type_utf8() { LC_ALL=C.UTF-8 xdotool type --delay 30 -- "$1"; }
# Past the title window, the password typed at the gate.
open_with() {
    start_and_press_ok
    wait_dialog "PASSWORD GATE"
    type_utf8 "$1"
    xdotool key Return
}
# The message box's text as a screen reader reads it, then closed with Enter.
expect_message() {
    local want=$1 said
    said=$("$python" "$here/message_text.py" "$app_pid") || fail "could not read the message box"
    [ "$said" = "$want" ] || fail "the message said \"$said\", expected \"$want\""
    wait_dialog "Wendle Journal 95"
    xdotool key Return
    step "told: $want"
}
entry_text() { "$python" "$here/entry_text.py" "$app_pid" "$1" || fail "could not read the entry at$1"; }
folder_state() { (cd "$e2e_journal" && find . -type f -printf '%p %s %i %T@\n' | sort); }

# Refused starts: nothing of the folder changes, not a byte, not a time.
refused() {
    local what=$1 answer=$2 message=$3 status=$4 before
    before=$(folder_state)
    open_with "$answer"
    expect_message "$message"
    wait_exit "$status"
    [ "$(folder_state)" = "$before" ] || fail "$what changed the folder: $(folder_state)"
    step "$what: the folder is as it was"
}
refused "a wrong password" "сова λύκος 🦉 forty-one" "Password INCORRECT!" 0
printf '\x55' | dd of="$sealed" bs=1 seek=60 conv=notrunc status=none
refused "a damaged header" "$password" \
    "$sealed has a damaged header, so no password can open it. Nothing was changed." 1
head -c 2000 "$e2e_dir/sealed.whole" >"$sealed"
refused "a file cut short" "$password" \
    "$sealed is cut short: the file ends inside its header, so no password can open it. Nothing was changed." 1
cp "$e2e_dir/sealed.whole" "$sealed"
printf '\x03' | dd of="$sealed" bs=1 seek=8 conv=notrunc status=none
refused "a later version" "$password" \
    "$sealed was encrypted by a later version of Wendle Journal 95, which this one cannot read. Nothing was changed." 1
cp "$e2e_dir/sealed.whole" "$sealed"

# SIGTERM as the key is being derived (the answer has just been given): the program ends normally, and
# nothing of the folder changes.
before=$(folder_state)
open_with "$password"
# The derivation takes a good part of a second; the request comes a moment into it.
sleep 0.05
kill -TERM "$app_pid"
wait_exit 0
[ "$(folder_state)" = "$before" ] || fail "an end request at the gate changed the folder: $(folder_state)"
step "SIGTERM at the gate ended the program and changed nothing"

# The right password; words of three scripts typed at the end of the last entry, and Save.
open_with "$password"
wait_window '^Wendle Journal Entry  3/ 3$'
click_text3
xdotool key ctrl+End
type_utf8 "$typed"
choose_menu f s
wait_dialog "Wendle Journal 95"
xdotool key Return
choose_menu f x
wait_exit
open_with "$password"
wait_window '^Wendle Journal Entry  3/ 3$'
shown=$(entry_text " 3/ 3")
[ "$shown" = "Orchard letters arrived.$typed" ] || fail "after a restart entry 3 reads \"$shown\""
step "after a restart entry 3 reads back what was typed"
choose_menu f x
wait_exit

# One byte of record 2 flipped: entry 2 is named, shown empty and left as it was; the others open.
at=$((header + record + 100))
printf '\x01' | dd of="$sealed" bs=1 seek=$at conv=notrunc status=none
cp "$sealed" "$e2e_dir/sealed.flipped"
open_with "$password"
wait_window '^Wendle Journal Entry  3/ 3$'
click_control $((360 + 120)) $((5160 + 120)) 3975 495
expect_message "Entry 2 of this journal is damaged and cannot be read. It is shown empty and stays as it is in the journal unless you type into it and save; the other entries are not affected."
click_control $((360 + 120)) $((5160 + 120)) 3975 495
shown=$(entry_text " 1/ 3")
[ "$shown" = "Harbour walk at dawn." ] || fail "entry 1 reads \"$shown\""
choose_menu f x
wait_exit
cmp -s <(tail -c +$((header + record + 1)) "$sealed" | head -c $record) \
    <(tail -c +$((header + record + 1)) "$e2e_dir/sealed.flipped" | head -c $record) ||
    fail "the damaged record was written over"
step "the damaged record 2 is as it was, entry 1 reads as ever"

# Typed, the draft written, and the program killed: the draft holds sealed bytes alone, and the next
# start stores it.
draft="$e2e_journal/entries.sealed-draft"
open_with "$password"
wait_window '^Wendle Journal Entry  3/ 3$'
click_text3
xdotool key ctrl+End
type_utf8 "$after_kill"
# A draft written a good while after the last key was taken after it, and holds all that was typed.
typed_at=$(date +%s.%N)
written_after() { [ -s "$draft" ] && awk -v m="$(stat -c %.9Y "$draft")" -v t="$typed_at" 'BEGIN { exit !(m > t + 0.2) }'; }
wait_for "a sealed draft written after the last key" written_after
kill -KILL "$app_pid"
wait_exit 137
! grep -qaF -- "летит" "$draft" || fail "the draft holds the typed text in the clear"
step "the draft of the killed program holds no word in the clear"
open_with "$password"
expect_message "What was typed into entry 3 (Wednesday, March 04, 2026) before Wendle Journal 95 last ended was not saved then. It has been kept."
wait_window '^Wendle Journal Entry  3/ 3$'
shown=$(entry_text " 3/ 3")
[ "$shown" = "Orchard letters arrived.$typed$after_kill" ] || fail "after the kill entry 3 reads \"$shown\""
choose_menu f x
wait_exit
step "the draft was stored at the next start"

# No word typed or stored is readable in any file of the folder.
for word in Привет γειά 😀 Сова летит Harbour Orchard library сова; do
    ! grep -rqaF -- "$word" "$e2e_journal" || fail "\"$word\" is readable in $(grep -rlaF -- "$word" "$e2e_journal")"
done
step "no word is readable in any file of the folder: $(cd "$e2e_journal" && ls | tr '\n' ' ')"
