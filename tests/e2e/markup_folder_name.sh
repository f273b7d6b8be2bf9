#!/usr/bin/env bash
# A folder whose name looks like markup is named as it is written. The journal's folder is called
# "<b>bold &amp; wide" and holds a named pipe where the redo file belongs, which the program refuses at its
# start; the message that names the file is read from the accessibility bus, as a screen reader reads it,
# and must hold the path letter for letter, not "bold & wide" in bold.
#   markup_folder_name.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "the Python bindings of AT-SPI are missing; scripts/setup installs python3-gi and gir1.2-atspi-2.0"

folder="$e2e_dir/<b>bold &amp; wide"
mkdir -p "$folder"
mkfifo "$folder/entries.redo"

start_x
start_accessibility_bus
start_and_press_ok "$folder"
wait_dialog "Wendle Journal 95"
"$python" "$(dirname "${BASH_SOURCE[0]}")/message_text.py" "$app_pid" >"$e2e_dir/heard" ||
    fail "reading the message box from the accessibility bus"
expected="cannot read $folder/entries.redo: it is a named pipe"
grep -qF -- "$expected" "$e2e_dir/heard" || {
    cat "$e2e_dir/heard" >&2
    fail "the message does not name $expected as it is written"
}
step "the message names the folder as it is written"
xdotool key Return
wait_exit 1
[ -p "$folder/entries.redo" ] || fail "the pipe in the redo file's place was touched"
step "the program ended with status 1, the pipe left as it was"
