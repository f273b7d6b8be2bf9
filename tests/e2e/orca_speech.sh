#!/usr/bin/env bash
# What Orca itself says while a person works the program with the keyboard and the mouse. Orca runs on
# the test's own accessibility bus with no speech server (it logs what it would say), and each step waits
# for Orca's own words. Skipped where Orca is not installed.
#   orca_speech.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v orca >/dev/null 2>&1 || { echo "e2e: Orca is not installed; skipped"; exit 77; }

mkdir -p "$e2e_journal"
ratings=(5 4 3 2 1 5)
for i in "${!ratings[@]}"; do
    record_bytes "Monday" "March 0$((i + 1)), 2026" "Entry $((i + 1))." "${ratings[$i]}"
done >"$e2e_journal/entries.dat"

start_x
start_accessibility_bus
start_orca '"enablePositionSpeaking": true,'


# A move is heard as one sentence: said exactly once, with nothing of the position besides it (no
# window name with the caption's position, no percentage of the position bar), and the rating said by no
# option but the one chosen.
expect_move() {
    local what=$1 words=$2
    expect_said "$what" "$words"
    settle
    local said
    said=$(spoken | tail -n +$((heard + 1)))
    [ "$(grep -cxF -- "$words" <<<"$said")" = 1 ] || fail "after $what Orca said \"$words\" more than once: $(tr '\n' '|' <<<"$said")"
    ! grep -q -e '^Wendle Journal Entry' -e 'percent\.$' -e '^notification Entry' -e 'not selected' <<<"$said" ||
        fail "after $what Orca said more than the sentence: $(tr '\n' '|' <<<"$said")"
}
# Orca said the second words after the first, since the mark.
expect_after() {
    local what=$1 first=$2 second=$3
    local said
    said=$(spoken | tail -n +$((heard + 1)))
    local at_first at_second
    at_first=$(grep -nxF -- "$first" <<<"$said" | head -n 1 | cut -d: -f1)
    at_second=$(grep -nxF -- "$second" <<<"$said" | head -n 1 | cut -d: -f1)
    [ -n "$at_first" ] && [ -n "$at_second" ] && [ "$at_first" -lt "$at_second" ] ||
        fail "after $what Orca did not say \"$second\" after \"$first\": $(tr '\n' '|' <<<"$said")"
    step "after $what Orca said \"$second\" after \"$first\""
}

mark
start_and_press_ok
wait_window '^Wendle Journal Entry  6/ 6$'
expect_move "the start" "Entry 6 of 6, Monday, March 06, 2026, rated Very Good."

# Typed into, so that Previous puts a shorter text in place of a longer one that Orca is reading.
click_text3
xdotool key ctrl+End
type_text " Typed, and a good deal longer than the entry before."
settle
mark
click_control $((360 + 120)) $((5160 + 120)) 3975 495
wait_window '^Wendle Journal Entry  5/ 6$'
expect_move "Previous" "Entry 5 of 6, Monday, March 05, 2026, rated Very Bad."

mark
click_control $((360 + 4080 + 120)) $((5160 + 120)) 3855 495
wait_window '^Wendle Journal Entry  6/ 6$'
expect_move "Next" "Entry 6 of 6, Monday, March 06, 2026, rated Very Good."

# Into the rating group from the text box: Tab to Previous, Next, then the rating chosen (Very Good).
mark
click_text3
xdotool key Tab Tab Tab
expect_said "Tab into the rating" "Rate the Day: panel."
expect_said "Tab into the rating" "Very Good."
expect_said "Tab into the rating" "1 of 5."
mark
xdotool key Down
expect_said "Down in the rating" "Good."
expect_said "Down in the rating" "2 of 5."
[ -z "$(spoken | tail -n +$((heard + 1)) | grep -x 'Rate the Day: panel.')" ] ||
    fail "Orca said the group again within it"

# The graph window is named first, then its result is said; no percentage of the bar besides.
mark
click_control $((360 + 6480)) $((1920 + 2400)) 1335 375
wait_window_matching "the graph window" --name '^Wendle Journal 95 - Life-Graph$'
expect_said "Life-Graph" "notification 16 on a scale from 1 to 30, nearest Average."
settle
expect_after "Life-Graph" "Wendle Journal 95 - Life-Graph frame." "notification 16 on a scale from 1 to 30, nearest Average."
! spoken | tail -n +$((heard + 1)) | grep -q -e 'percent\.$' -e '^Entry ' ||
    fail "Life-Graph was heard with more than its result: $(spoken | tail -n +$((heard + 1)) | tr '\n' '|')"
# Back in the journal window, named first, then the entry shown, once.
mark
xdotool key Escape
wait_window '^Wendle Journal Entry  6/ 6$'
expect_move "Escape in the graph" "Entry 6 of 6, Monday, March 06, 2026, rated Good."
expect_after "Escape in the graph" "Wendle Journal frame." "Entry 6 of 6, Monday, March 06, 2026, rated Good."

# From the rating of a Good day, a search finds a Very Good one: the options say the day's rating, not
# the option cleared.
xdotool key shift+Tab
expect_said "Shift+Tab back into the rating" "Good."
settle
mark
xdotool key ctrl+f
wait_dialog "Search"
xdotool type --delay 20 entry
settle
mark
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 6$'
expect_move "a search that finds" "Entry 1 of 6, Monday, March 01, 2026, rated Very Good."
expect_said "a search that finds" "Very Good."
mark
xdotool key F3
wait_window '^Wendle Journal Entry  2/ 6$'
expect_move "F3" "Entry 2 of 6, Monday, March 02, 2026, rated Good."
expect_said "F3" "Good."

# The eraser, answered Yes: entry 3 moves up into place 2.
mark
click_control $((8400 + 120)) $((1920 + 720)) 465 495
wait_dialog "Wendle Journal 95"
xdotool key alt+y
wait_window '^Wendle Journal Entry  2/ 5$'
expect_move "Delete" "Entry 2 of 5, Monday, March 03, 2026, rated Average."

# The notebook: a new entry at the end, stamped today, carrying the rating shown.
mark
stamp_before=$(date +'%A, %B %d, %Y')
click_control $((8400 + 120)) $((1920 + 120)) 470 490
wait_window '^Wendle Journal Entry  6/ 6$'
stamp_after=$(date +'%A, %B %d, %Y')
deadline=$((SECONDS + e2e_wait))
until spoken | tail -n +$((heard + 1)) | grep -qxF -e "Entry 6 of 6, $stamp_before, rated Average." \
    -e "Entry 6 of 6, $stamp_after, rated Average."; do
    [ "$SECONDS" -lt "$deadline" ] || fail "after New Entry Orca did not say the new entry: $(spoken | tail -n +$((heard + 1)) | tr '\n' '|')"
    sleep 0.1
done
step "after New Entry Orca said the new entry, stamped today"

# The Exit image.
click_control $((8400 + 120)) $((1920 + 3360)) 465 495
wait_exit

# No bar was heard as a percentage: the moves and the graph say their numbers in words. And the program
# warned of nothing while Orca read it.
percent=$(spoken | grep -E 'percent\.$' || true)
[ -z "$percent" ] || fail "Orca heard a bar as a percentage: $percent"
# The toolkit hands every key to Orca before it takes it, and says so on standard error when Orca, busy,
# answers too late: the timed-out call ("keyEventError"), and, when the late answer still comes after the
# toolkit has taken the key on its own, that answer finding no key waiting ("no queued key"). Both lines
# are the toolkit's, of one slow answer. Anything else fails.
if grep -v -e '^QSpiApplication::keyEventError ' \
    -e '^QSpiApplication::notifyKeyboardListenerCallback with no queued key called$' \
    "$e2e_dir/app.log" >"$e2e_dir/app-warnings.log"; then
    cat "$e2e_dir/app-warnings.log" >&2
    fail "the program wrote to its standard error while Orca read it"
fi
step "no bar heard as a percentage, nothing on standard error"
