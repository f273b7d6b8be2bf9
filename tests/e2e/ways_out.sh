#!/usr/bin/env bash
# Every way out of the program keeps what was typed: closing the window by its close box or alt+F4, the
# signals of a logout, a shutdown or a closed terminal, the X server going away, and SIGKILL (a crash, the
# out-of-memory killer) once the draft holds the last key, or in the middle of typing. Each way starts on
# a new journal; after it, and after the next start where the program could not store, entries.dat holds
# the text. The next start tells of a text it kept in a message. Nothing waits a fixed time: each step
# waits for what it needs (the draft holding the text, the program's end), up to E2E_WAIT seconds.
#   ways_out.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ended_somehow() {
    wait_for "the program (pid $app_pid) to end" ended
    step "the program ended with status $(cat "$app_status")"
    app_pid=""
}

# The entry's text field in entries.dat, without its fill.
stored_text() {
    dd if="$1/entries.dat" bs=1 skip=55 count=6000 2>/dev/null | sed -e 's/ *$//' | tr -d '\r'
}

# The next start, in a folder whose last program could not store: its message tells that the text was
# kept, and the journal holds it before the window opens.
start_after_loss() {
    local folder=$1
    start_and_press_ok "$folder"
    wait_dialog "Wendle Journal 95"
    xdotool key Return
    wait_window '^Wendle Journal Entry  1/ 1'
    choose_menu f x
    wait_exit
    [ ! -e "$folder/entries.draft" ] || fail "entries.draft is left after the next start"
}

run_way() {
    local way=$1 folder="$e2e_dir/$1"
    local text="Typed before the way out: $way"
    start_and_press_ok "$folder"
    wait_window '^Wendle Journal Entry  1/ 1'
    click_text3
    case $way in
        close_box | alt_f4 | sigterm | sighup | sigint)
            type_text "$text"
            case $way in
                close_box)
                    local l r t b
                    read -r l r t b < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
                    # openbox puts the close button last in the title bar, at its right end.
                    xdotool mousemove $((win_x + win_width + r - 12)) $((win_y - t / 2)) click 1
                    ;;
                alt_f4) xdotool key alt+F4 ;;
                sigterm) kill -TERM "$app_pid" ;;
                sighup) kill -HUP "$app_pid" ;;
                sigint) kill -INT "$app_pid" ;;
            esac
            wait_exit 0
            [ ! -e "$folder/entries.draft" ] || fail "$way: entries.draft is left after a normal end"
            # The mark that tells other machines the journal is open goes with every normal end.
            [ ! -e "$folder/entries.open" ] || fail "$way: entries.open is left after a normal end"
            ;;
        x_server_killed)
            type_text "$text"
            wait_draft "$folder" "$text"
            kill -KILL "$xvfb_pid"
            ended_somehow
            stop_x
            start_x
            start_after_loss "$folder"
            ;;
        sigkill_after_pause)
            type_text "$text"
            wait_draft "$folder" "$text"
            kill -KILL "$app_pid"
            ended_somehow
            start_after_loss "$folder"
            ;;
        sigkill_while_typing)
            # The kill comes while the second part is still being typed, once the draft, written at least
            # every two seconds while typing goes on, holds the first part and a word of the second.
            local first="Typed before the way out: " second=""
            type_text "$first"
            second=$(printf 'word%02d ' $(seq 1 40))
            xdotool type --delay 60 -- "$second" &
            local typing=$!
            wait_draft "$folder" "${first}word01"
            alive "$typing" || fail "$way: the second part was typed to its end before the kill"
            kill -KILL "$app_pid"
            kill "$typing" 2>/dev/null || true
            wait "$typing" 2>/dev/null || true
            ended_somehow
            start_after_loss "$folder"
            local kept
            kept=$(stored_text "$folder")
            [[ $kept == "$first"* ]] || fail "$way: the journal holds \"$kept\", not all of \"$first\""
            [[ "$first$second" == "$kept"* ]] || fail "$way: the journal holds \"$kept\", not typed so"
            [ "${#kept}" -gt "${#first}" ] || fail "$way: nothing of the second part was kept"
            step "$way: kept \"$kept\""
            return
            ;;
    esac
    expect_file_bytes "$folder/entries.dat" "$way" < <(record_bytes "" "" "$text" 0)
    [ ! -e "$folder/entries.redo" ] || fail "$way: entries.redo is left"
}

start_x
for way in close_box alt_f4 sigterm sighup sigint x_server_killed sigkill_after_pause sigkill_while_typing; do
    step "== $way"
    run_way "$way"
done
