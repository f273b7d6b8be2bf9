#!/usr/bin/env bash
# Two entries added by File, New Entry and typed into, a Save, back to the first of them with
# cmdPrevious, and File, Delete Entry answered with Enter, which keeps it, then with Yes: the entry after
# it moves up into its place, and after File, Exit entries.dat holds the empty entry of the new journal
# and the second new entry, byte for byte.
#   delete_entry.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

first=$'To be deleted:\nthe first new entry.'
second='The second new entry, kept after the deletion.'

# Today as the program stamps a new entry in this locale: "Thursday" and "March 05, 2026".
today() { date +'%A|%B %d, %Y'; }

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1$'

# New Entry puts the focus in Text3, so the text can be typed at once.
choose_menu f n
wait_window '^Wendle Journal Entry  2/ 2$'
type_text "$first"
# The second New Entry first stores the first one as the window shows it. Only the stamp of this entry
# stays in the journal; the clock is read on both sides of it, so a run across midnight passes too.
stamp_before=$(today)
choose_menu f n
wait_window '^Wendle Journal Entry  3/ 3$'
stamp_after=$(today)
type_text "$second"

# After New Entry cmdPrevious stays disabled until a Save.
choose_menu f s
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  3/ 3$'
# cmdPrevious lies in Panel3D4 at 360, 5160 of the client area.
click_control $((360 + 120)) $((5160 + 120)) 3975 495
wait_window '^Wendle Journal Entry  2/ 3$'
click_text3
shown=$(window_text)
[ "$shown" = "$first" ] || fail "entry 2 shows \"$shown\", expected \"$first\""
step "cmdPrevious shows the first new entry"

# Enter on the question keeps the entry: No is its default button.
choose_menu f d
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  2/ 3$'
[ "$(stat -c %s "$e2e_journal/entries.dat")" = $((3 * 6057)) ] || fail "Enter on the question deleted an entry"
shown=$(window_text)
[ "$shown" = "$first" ] || fail "after Enter on the question entry 2 shows \"$shown\", expected \"$first\""
step "Enter on the delete question keeps the entry"

choose_menu f d
wait_dialog "Wendle Journal 95"
# The question's Yes by its access key.
xdotool key alt+y
wait_window '^Wendle Journal Entry  2/ 2$'
# The deletion puts the focus in Text3, where the entry that moved up is shown.
shown=$(window_text)
[ "$shown" = "$second" ] || fail "after the deletion entry 2 shows \"$shown\", expected \"$second\""
step "the deletion shows the second new entry as entry 2 of 2"

choose_menu f x
wait_exit

stamp=$stamp_before
if [ "$stamp_after" != "$stamp_before" ]; then
    stored_day=$(dd if="$e2e_journal/entries.dat" bs=1 skip=6057 count=20 2>/dev/null)
    [ "${stored_day%% *}" != "${stamp_after%%|*}" ] || stamp=$stamp_after
fi
# The first start found no journal, so entry 1 is blank; no rating was ever chosen, so both carry 0.
expect_file_bytes "$e2e_journal/entries.dat" "after Delete and Exit" < <(
    record_bytes "" "" "" 0
    record_bytes "${stamp%%|*}" "${stamp#*|}" "$second" 0
)
