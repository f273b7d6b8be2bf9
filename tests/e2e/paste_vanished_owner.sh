#!/usr/bin/env bash
# Pasting into the entry's text box with the real X clipboard. When the program that owned the clipboard
# or the primary selection has gone away, Ctrl+V, Shift+Insert and a middle click paste nothing, and the
# program lives on: what was typed is stored by Exit. Text from an owner that is still there arrives.
#   paste_vanished_owner.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Whether the owner of the selection that the paste reads is still there, how to paste (Ctrl+V and
# Shift+Insert read the clipboard, a middle click the primary selection), and what arrives.
cases=(
    "killed ctrl+v -"
    "killed shift+Insert -"
    "killed middle -"
    "alive ctrl+v pasted-by-ctrl-v"
    "alive shift+Insert pasted-by-shift-insert"
    "alive middle pasted-by-middle-click"
)

owner_pid=""
owns() { timeout 5 xclip -o -selection "$1" -target TARGETS >/dev/null 2>&1; }
owned_by_nobody() { ! owns "$1"; }
offers() { [ "$(timeout 5 xclip -o -selection "$1" 2>/dev/null)" = "$2" ]; }

# xclip owns the selection until it is killed; -quiet keeps it in the foreground, so its id is known. It
# owns it once the selection gives its text: this program may have owned it until then.
own_selection() {
    printf %s "$2" | xclip -i -selection "$1" -quiet >>"$e2e_dir/xclip.log" 2>&1 &
    owner_pid=$!
    wait_for "xclip to own the $1 selection" offers "$1" "$2"
}

drop_owner() {
    kill "$owner_pid" 2>/dev/null || true
    wait "$owner_pid" 2>/dev/null || true
    owner_pid=""
    wait_for "the $1 selection to have no owner" owned_by_nobody "$1"
}

# A middle click pastes where it lands: below the last line and to the right, which is the end of the text.
middle_click_at_end() {
    click_at_client $(((600 + 5400) / 15)) $(((2160 + 2400) / 15))
    xdotool click 2
}

start_x
start_and_press_ok
wait_window '^Wendle Journal Entry  1/ 1'
click_text3

expected=""
row=0
for case in "${cases[@]}"; do
    read -r owner how arrives <<<"$case"
    row=$((row + 1))
    [ "$arrives" = - ] && arrives=""
    selection=clipboard
    [ "$how" = middle ] && selection=primary
    [ "$row" = 1 ] || xdotool key Return
    type_text "row $row: "
    # Each row begins with both selections owned by a program that has gone, as after a copy in a program
    # since closed; reading the text back below made this program their owner.
    for gone in clipboard primary; do
        own_selection "$gone" "offered on the $gone in row $row by a program now gone"
        drop_owner "$gone"
    done
    [ "$owner" = alive ] && own_selection "$selection" "$arrives"
    case "$how" in
        middle) middle_click_at_end ;;
        *) xdotool key "$how" ;;
    esac
    type_text "."
    expected+=${expected:+$'\n'}"row $row: $arrives."
    # Reading the text back waits until the program has handled the paste, so the owner stays until then.
    shown=$(window_text)
    [ "$shown" = "$expected" ] || fail "row $row ($case): the window shows \"$shown\", expected \"$expected\""
    xdotool key ctrl+End
    # The copy made this program the owner, and the xclip of the row has ended by itself.
    [ "$owner" = alive ] && { wait "$owner_pid" 2>/dev/null || true; }
    step "row $row ($case): the program lives and shows the text"
done

choose_menu f x
wait_exit
expect_file_bytes "$e2e_journal/entries.dat" "after the pastes and Exit" < <(record_bytes "" "" "$expected" 0)
