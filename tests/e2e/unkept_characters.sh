#!/usr/bin/env bash
# Characters an entry cannot keep, as a person brings them in through the real X server: typed keys of
# letters outside the journal's code page add nothing (the program beeps and names them), and text from
# the real X clipboard and the primary selection, by Ctrl+V, Shift+Insert and a middle click, keeps what
# the code page holds, its plain letters for the rest where it has them, and a message tells how many came
# in as "?". Exit then stores exactly what the box showed.
#   unkept_characters.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

pasted='Łódź “x” €5 ω'
offers() { [ "$(timeout 5 xclip -o -selection "$1" 2>/dev/null)" = "$pasted" ]; }
# The text pasted by each way in, then a message that some of it came in as "?", answered with Enter.
paste_by() {
    local what=$1
    shift
    "$@"
    wait_dialog "Wendle Journal 95"
    xdotool key Return
    wait_window '^Wendle Journal Entry  1/ 1'
    step "pasted by $what and told of the \"?\""
}

start_x
map_keys ж Ω ☕ 😀
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
click_text3
xdotool type -- "ab"
# Keys of a Cyrillic and a Greek letter, a cup of coffee and an emoji, each as its own key event.
for key in ж Ω ☕ 😀; do LC_ALL=C.UTF-8 xdotool type -- "$key"; done
xdotool type -- "c "

printf %s "$pasted" | LC_ALL=C.UTF-8 xclip -i -selection clipboard -quiet >>"$e2e_dir/xclip.log" 2>&1 &
owner=$!
wait_for "xclip to own the clipboard" offers clipboard
paste_by "Ctrl+V" xdotool key ctrl+v
paste_by "Shift+Insert" xdotool key shift+Insert
kill "$owner" 2>/dev/null || true
printf %s "$pasted" | LC_ALL=C.UTF-8 xclip -i -selection primary -quiet >>"$e2e_dir/xclip.log" 2>&1 &
owner=$!
wait_for "xclip to own the primary selection" offers primary
# A middle click pastes where it lands: at the end of the short text, in the box's empty lower part.
paste_by "a middle click" xdotool mousemove $((client_x + (360 + 240 + 3000) / 15)) $((client_y + (1920 + 240 + 2000) / 15)) click 2
kill "$owner" 2>/dev/null || true

click_control $((8400 + 120)) $((1920 + 3360)) 465 495
wait_exit
# "abc ", then three times the pasted text: Ł and ź as their plain letters, ó, the quotes and the euro
# sign as the code page holds them, and ω as "?".
once=$'L\xf3dz \x93x\x94 \x805 ?'
expect_file_bytes "$e2e_journal/entries.dat" "after typing and pasting" < <(
    printf '%-55s%-6000s' "" "abc $once$once$once"
    printf '\x00\x00'
)
