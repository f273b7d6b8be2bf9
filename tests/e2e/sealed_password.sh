#!/usr/bin/env bash
# The password menu on the encrypted journal, worked with real keys: Password Options, Encrypt Journal...
# seals the journal that was typed, shows its recovery key once (read from the accessibility bus, as a
# screen reader reads it) and goes on with the sealed journal; no file of the folder holds a word of it
# then. Set Password gives it a new password, which the next start takes and the old one no longer opens.
# Disable Password asks, decrypts it, and the next start asks for nothing.
#   sealed_password.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "the Python bindings of AT-SPI are missing; scripts/setup installs python3-gi and gir1.2-atspi-2.0"

first='Lantern seven by the weir'
second='Тихая река и длинная дорога домой'
words=(Heronwatch Kingfishers Marshlight Willowbank)

# Answers the dialog shown with a key and waits until it is gone, so that the next dialog of the same
# title is never taken for it.
answer() {
    local closing=$window
    xdotool key "$1"
    gone() { ! find_windows --name '' | grep -qx "$closing"; }
    wait_for "the dialog to close after $1" gone
}

type_password() {
    wait_dialog "$1"
    LC_ALL=C.UTF-8 xdotool type --delay 30 -- "$2"
    answer Return
}

# No file of the folder, nor of any folder in it, holds any of the words.
expect_no_word() {
    local word found
    for word in "${words[@]}"; do
        found=$(grep -rlaF -- "$word" "$e2e_journal" || true)
        [ -z "$found" ] || fail "$1: \"$word\" is readable in ${found//$e2e_journal\//}"
    done
    step "$1: no word of the entry in any file of the folder"
}

start_x
start_accessibility_bus
# Every character of the passwords gets a key of its own.
map_keys "$(printf '%s' "$first$second" | LC_ALL=C.UTF-8 grep -o '[^ -~]' | LC_ALL=C.UTF-8 sort -u | tr -d '\n')"
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'
click_text3
type_text "${words[*]}"
choose_menu f s
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
step "typed and saved the entry"

choose_menu p e
type_password "Encrypt Journal" "$first"
type_password "Encrypt Journal" "$first"
wait_dialog "Recovery Key"
"$python" "$(dirname "${BASH_SOURCE[0]}")/copy_box_text.py" "$app_pid" >"$e2e_dir/heard" ||
    fail "reading the recovery key from the accessibility bus"
grep -qE '^([0-9A-HJKMNP-TV-Z]{4}-){12}[0-9A-HJKMNP-TV-Z]{4}$' "$e2e_dir/heard" || {
    cat "$e2e_dir/heard" >&2
    fail "the recovery key is not read out as 13 groups of 4"
}
grep -q 'on paper' "$e2e_dir/heard" || fail "the recovery key's box does not say to keep it on paper"
step "the recovery key and the advice to keep it on paper are read from the bus"
# It comes up focused in a field of its own: select all and copy.
key=$(grep -E '^([0-9A-Z]{4}-){12}[0-9A-Z]{4}$' "$e2e_dir/heard")
window_text | grep -qxF -- "$key" || fail "the recovery key cannot be selected and copied from its box"
step "the recovery key is copied from its box with the keyboard"
answer Return
# That the unencrypted journal and its backups were removed, and what a disk may keep of them.
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
[ -f "$e2e_journal/entries.sealed" ] || fail "there is no entries.sealed after Encrypt Journal..."
[ ! -e "$e2e_journal/entries.dat" ] || fail "entries.dat is still there after Encrypt Journal..."
expect_no_word "after Encrypt Journal..."
# The window goes on with the sealed journal: what it shows is the entry typed.
click_text3
[ "$(window_text)" = "${words[*]}" ] || fail "the window does not show the entry after encrypting"
step "the window goes on with the sealed journal"
choose_menu f x
wait_exit
expect_no_word "after Exit"

start_and_press_ok
type_password "PASSWORD GATE" "$first"
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu p s
type_password "Password Entry" "$second"
type_password "Password Entry" "$second"
# The confirmation that the password is set.
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu f x
wait_exit
step "Set Password gave the sealed journal a new password"

# The old password is refused, and the program ends.
start_and_press_ok
type_password "PASSWORD GATE" "$first"
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_exit
step "the old password no longer opens the journal"

start_and_press_ok
type_password "PASSWORD GATE" "$second"
wait_window '^Wendle Journal Entry  1/ 1$'
click_text3
[ "$(window_text)" = "${words[*]}" ] || fail "the new password did not open the entry"
step "the new password opened the journal"

choose_menu p d
# The question that the journal will be stored unencrypted; No is its default, so Yes takes alt+y.
wait_dialog "Wendle Journal 95"
answer alt+y
# "Password disabled."
wait_dialog "Wendle Journal 95"
"$python" "$(dirname "${BASH_SOURCE[0]}")/message_text.py" "$app_pid" >"$e2e_dir/heard" ||
    fail "reading the message from the accessibility bus"
grep -q '^Password disabled\.' "$e2e_dir/heard" || {
    cat "$e2e_dir/heard" >&2
    fail "Disable Password did not say \"Password disabled.\""
}
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu f x
wait_exit
[ ! -e "$e2e_journal/entries.sealed" ] || fail "entries.sealed is still there after Disable Password"
[ ! -e "$e2e_journal/password.dat" ] || fail "Disable Password left a password.dat"
grep -qaF -- "${words[0]}" "$e2e_journal/entries.dat" || fail "entries.dat does not hold the entry"
step "Disable Password decrypted the journal into entries.dat"

# No password is asked at the next start.
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu f x
wait_exit
step "the decrypted journal opened without a password"
