#!/usr/bin/env bash
# A password set by Password Options, Set Password guards the next starts: typed in another letter case
# it opens the journal; typed wrong it gets "Password INCORRECT!" and the program ends before the journal
# window appears, without touching entries.dat.
#   password_gate.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

password='Quill and Ink 42'
wrong='Quill and Ink 24'

# Every window of the program named like the journal window that was ever visible, looked for until the
# program ends.
watch_journal_window() {
    local seen="$e2e_dir/journal-window-seen"
    : >"$seen"
    (
        while ! ended; do
            xdotool search --onlyvisible --name '^Wendle Journal Entry' >>"$seen" 2>/dev/null || true
            sleep 0.05
        done
    ) </dev/null >/dev/null 2>&1 &
    watch_pid=$!
}

# The password dialogs: the journal window's title is not on the screen while the gate asks.
type_password() {
    wait_dialog "$1"
    type_text "$2"
    xdotool key Return
}

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu p s
type_password "Password Entry" "$password"
# The confirmation that the password is set.
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu f x
wait_exit
expect_file_bytes "$e2e_journal/password.dat" "after Set Password" < <(printf '%-20s' "$password")
mode=$(stat -c %a "$e2e_journal/password.dat")
[ "$mode" = 600 ] || fail "password.dat has mode $mode, expected 600: only its owner may read it"
step "password.dat has mode 600"
cp "$e2e_journal/password.dat" "$e2e_dir/password.before"

# The letter case does not count.
start_and_press_ok
type_password "PASSWORD GATE" "${password~~}"
wait_window '^Wendle Journal Entry  1/ 1$'
choose_menu f x
wait_exit
step "the password in another letter case opened the journal"

# Nothing of entries.dat may change at a refused start: not a byte, not its times, not the file itself.
cp "$e2e_journal/entries.dat" "$e2e_dir/entries.before"
entries_stat() { stat -c 'inode %i, %s bytes, modified %y, changed %z' "$e2e_journal/entries.dat"; }
stat_before=$(entries_stat)

start_app
wait_title_window
watch_journal_window
click_ok
type_password "PASSWORD GATE" "$wrong"
# "Password INCORRECT!", the one message of the gate for a typed answer that is wrong.
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_exit
wait "$watch_pid" || true
[ ! -s "$e2e_dir/journal-window-seen" ] || fail "the journal window appeared after a wrong password"
step "no journal window appeared"
expect_file_bytes "$e2e_journal/entries.dat" "after the wrong password" <"$e2e_dir/entries.before"
stat_after=$(entries_stat)
[ "$stat_after" = "$stat_before" ] ||
    fail "entries.dat changed at a refused start: $stat_before before, $stat_after after"
step "entries.dat keeps its $stat_after"
expect_file_bytes "$e2e_journal/password.dat" "after the wrong password" <"$e2e_dir/password.before"
[ ! -e "$e2e_journal/entries.tmp" ] || fail "a refused start left entries.tmp"
