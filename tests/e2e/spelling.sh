#!/usr/bin/env bash
# Spell checking as a person types: a misspelt word typed with real keys is marked with the red wavy line
# once the caret leaves its end, the menu key opens the suggestions, the first one (receive, for recieve) chosen with the keyboard
# replaces the word, its mark goes, and Exit stores the mended text. Needs the American English
# dictionary (scripts/setup).
#   spelling.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[ -f /usr/share/hunspell/en_US.dic ] || { echo "e2e: no American English dictionary; skipped"; exit 77; }
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || fail "python3-xlib is missing; scripts/setup installs it"

mkdir -p "$e2e_journal"
record_bytes "Monday" "March 02, 2026" "" 3 >"$e2e_journal/entries.dat"

# The red pixels of Text3, which lies at 600, 2160 twips of the client area, 6015 by 2535.
red_in_text3() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/red_pixels.py" $((client_x + 40)) $((client_y + 144)) 401 169; }
marked() { [ "$(red_in_text3)" -gt 0 ]; }
unmarked() { [ "$(red_in_text3)" -eq 0 ]; }

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
click_text3
type_text "I receive"
# A word is marked once it is finished: here by the caret's move to the end of the line.
xdotool key End
sleep 0.5
unmarked || fail "a word spelt right was marked"
xdotool key BackSpace BackSpace BackSpace BackSpace
type_text "ieve"
xdotool key Left
wait_for "the misspelt word to be marked" marked
step "the misspelt word typed is marked"

xdotool key Menu
wait_for "the text box's menu to open" menu_open
xdotool key Down Return
wait_for "the mark to go" unmarked
[ "$(window_text)" = "I receive" ] || fail "the text box holds \"$(window_text)\", expected \"I receive\""
step "the first suggestion, chosen with the keyboard, replaced the word"

choose_menu f x
wait_exit
record_bytes "Monday" "March 02, 2026" "I receive" 3 | expect_file_bytes "$e2e_journal/entries.dat" "the journal"
