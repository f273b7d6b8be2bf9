#!/usr/bin/env bash
# A letter of 7,000 characters pasted from the real X clipboard into an entry that holds 6000: the box
# takes what fits, a message tells how much was left out, and Exit stores all that the box shows. Typing
# on beeps and adds nothing.
#   paste_past_limit.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# 100 numbered lines: 6,999 characters with their line breaks.
letter=$(for n in $(seq -w 1 100); do printf 'line %s of a long letter, pasted whole into the entry of the day....\n' "$n"; done)
offers() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$letter" ]; }

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
click_text3
printf %s "$letter" | xclip -i -selection clipboard -quiet >>"$e2e_dir/xclip.log" 2>&1 &
owner=$!
wait_for "xclip to own the clipboard" offers
xdotool key ctrl+v
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  1/ 1'
kill "$owner" 2>/dev/null || true
xdotool type -- "more"
choose_menu f x
wait_exit
# What fits: the letter as stored, CR LF for each line break, cut at 6000 bytes where no line break is
# cut in two; and the message said how many characters were left out.
kept=$(python3 -c '
import sys
text, stored = sys.stdin.read(), ""
for ch in text:
    piece = "\r\n" if ch == "\n" else ch
    if len(stored) + len(piece) > 6000: break
    stored += piece
sys.stdout.write(stored)' <<<"$letter")
expect_file_bytes "$e2e_journal/entries.dat" "after the paste" < <(printf '%-55s%-6000s' "" "$kept"; printf '\x00\x00')
