#!/usr/bin/env bash
# SIGTERM (a logout, a shutdown) while a dialog of the program waits for an answer: the entry's text is
# stored and the program ends normally, and the answer half given is not acted on: no search, no
# deletion, no password set. At the password gate the journal is not even opened.
#   end_during_dialog.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

run_dialog() {
    local dialog=$1 folder="$e2e_dir/$1"
    local text="Typed before the question: $dialog"
    start_and_press_ok "$folder"
    wait_window '^Wendle Journal Entry  1/ 1'
    click_text3
    type_text "$text"
    case $dialog in
        search)
            xdotool key ctrl+f
            wait_dialog "Search"
            # What would find the entry, not yet confirmed.
            xdotool type -- "Typed"
            ;;
        delete)
            choose_menu f d
            wait_dialog "Wendle Journal 95"
            ;;
        password)
            choose_menu p s
            wait_dialog "Password Entry"
            xdotool type -- "secret"
            ;;
    esac
    kill -TERM "$app_pid"
    wait_exit 0
    expect_file_bytes "$folder/entries.dat" "SIGTERM during the $dialog dialog" < <(record_bytes "" "" "$text" 0)
    [ ! -e "$folder/password.dat" ] || fail "$dialog: a password was set"
    [ ! -e "$folder/entries.draft" ] || fail "$dialog: entries.draft is left"
}

start_x
for dialog in search delete password; do
    step "== $dialog"
    run_dialog "$dialog"
done

# The password gate: a password set in the journal of the delete case, then SIGTERM at the gate's
# question at the next start.
step "== password gate"
folder="$e2e_dir/delete"
start_and_press_ok "$folder"
wait_window '^Wendle Journal Entry  1/ 1'
choose_menu p s
wait_dialog "Password Entry"
xdotool type -- "secret"
xdotool key Return
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1'
choose_menu f x
wait_exit
cp "$folder/entries.dat" "$e2e_dir/before"
start_and_press_ok "$folder"
wait_dialog "PASSWORD GATE"
xdotool type -- "secret"
kill -TERM "$app_pid"
wait_exit 0
expect_file_bytes "$folder/entries.dat" "SIGTERM at the password gate" <"$e2e_dir/before"
