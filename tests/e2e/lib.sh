# Shared steps of the end-to-end tests. A test sources this file and works the real program as a person
# would: a private X server (Xvfb) with openbox as the window manager, the program in a fresh folder, and
# xdotool to click where the layout puts a control, to type and to use the access keys.
#
#   start_x                       X server and window manager on a display of their own
#   start_app [folder]            the program, with folder (default: a fresh one) as its working directory
#   start_program folder cmd...   any command, such as the installed launcher, in place of the program
#   wait_title_window             the title window; sets window and the client-area origin
#   wait_window regex             a window of the program whose name matches; the same
#   expect_window_name name       the title bar of the window found last shows name
#   wait_dialog title             a message box or input dialog of the program titled so, with the focus
#   click_ok                      OK of the title window
#   start_and_press_ok [folder]   start_app, then past the title window by its OK
#   set_aside                     the program keeps running beside the next one started; sets aside_pid
#   kill_aside                    ends the program set aside with SIGKILL and waits until it is gone
#   click_control l t w h         the middle of a control given in twips within the journal window's client
#   click_text3                   into the entry's text box
#   type_text text                types text, a "\n" in it as the Enter key
#   choose_menu letter item       opens a menu by its access key and chooses an item by its own
#   window_text                   prints the text box's text, copied through the clipboard
#   wait_exit [status]            waits for the program to end with status (default 0)
#   start_accessibility_bus       a session bus of the test's own with the accessibility bus on it
#   stop_x                        ends the program, the window manager and the X server (also on exit)
#   record_bytes day date text r  prints one entry record as the journal file holds it
#   expect_file_bytes file what   compares a file with the bytes on standard input
#
# Each helper that waits gives up after E2E_WAIT seconds (default 20) and says what it waited for. The
# program, the window manager and the X server end on every exit of the test, passing or not.

set -euo pipefail
export LC_ALL=C

e2e_wait=${E2E_WAIT:-20}
e2e_dir=$(mktemp -d "${TMPDIR:-/tmp}/wendle-e2e.XXXXXX")
e2e_journal="$e2e_dir/journal"
xvfb_pid=""
wm_pid=""
app_pid=""
app_wrapper_pid=""
bus_pid=""
a11y_pid=""
app_runs=0
app_status="$e2e_dir/no-run.status"
aside_pid=""
aside_wrapper_pid=""
window=""
client_x=0
client_y=0

# The client area of the journal window, below its menu bar, in pixels.
readonly journal_client_height=435
# The title window draws its own dialog border, this many pixels wide, round its client area.
readonly title_border=3

e2e_started=${EPOCHREALTIME/[.,]/}
# Each line carries the seconds since the test began, which shows where a slow run spends its time.
step() {
    local now=${EPOCHREALTIME/[.,]/}
    local tenths=$(((now - e2e_started) / 100000))
    echo "e2e: [$((tenths / 10)).$((tenths % 10))s] $*"
}

fail() {
    echo "e2e: FAILED: $*" >&2
    exit 1
}

# Ends what the test started, in the order that lets each go quietly: the program, then the window
# manager, then the X server.
stop_x() {
    local pid
    for pid in "$app_pid" "$aside_pid" "$a11y_pid" "$bus_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    for pid in "$app_wrapper_pid" "$aside_wrapper_pid" "$a11y_pid" "$bus_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
    done
    app_pid="" app_wrapper_pid="" aside_pid="" aside_wrapper_pid=""
    a11y_pid="" bus_pid="" wm_pid="" xvfb_pid=""
}

e2e_cleanup() {
    local status=$?
    trap - EXIT
    kill "$watchdog_pid" 2>/dev/null || true
    stop_x
    wait 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        local log
        for log in "$e2e_dir"/*.log; do
            [ -s "$log" ] || continue
            echo "---- ${log##*/}" >&2
            tail -n 40 "$log" >&2
        done
    fi
    if [ "${E2E_KEEP:-0}" = 1 ]; then
        echo "e2e: kept $e2e_dir" >&2
    else
        rm -rf "$e2e_dir"
    fi
    exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# Should the test itself be killed, as a runner does on its time limit, this ends what it left behind.
e2e_watchdog() {
    while kill -0 "$1" 2>/dev/null; do sleep 1; done
    local pid_file
    for pid_file in "$e2e_dir"/{app,aside,a11y,bus,wm,xvfb}.pid; do
        [ -s "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null
    done
    sleep 1
    rm -rf "$e2e_dir"
}
e2e_watchdog $$ </dev/null >/dev/null 2>&1 &
watchdog_pid=$!

# Runs "$@" until it succeeds, for at most E2E_WAIT seconds. The arguments are expanded once, by the
# caller: a condition that must be looked at anew each time belongs in a function.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + e2e_wait))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${e2e_wait}s for $what"
        sleep 0.1
    done
}

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing; scripts/setup installs it"
    done
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# A child that has ended stays a zombie until it is waited for, and kill -0 still finds a zombie.
alive() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# One try at an X server and openbox on a display number picked at random. Fails when the number turns
# out to be taken, by a test beside this one too, or when either does not come up.
start_x_once() {
    local number=$((100 + RANDOM % 800))
    [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ] || return 1
    : >"$e2e_dir/display"
    # The server writes the display number once it accepts connections.
    Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp \
        3>"$e2e_dir/display" >>"$e2e_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    echo "$xvfb_pid" >"$e2e_dir/xvfb.pid"
    local deadline=$((SECONDS + 10))
    until [ -s "$e2e_dir/display" ]; do
        alive "$xvfb_pid" && [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
    export DISPLAY=":$number"
    openbox --sm-disable >>"$e2e_dir/openbox.log" 2>&1 &
    wm_pid=$!
    echo "$wm_pid" >"$e2e_dir/wm.pid"
    until wm_running; do
        alive "$wm_pid" && [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

start_x() {
    need_tools Xvfb openbox xdotool xprop xwininfo xclip
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    # Nothing of the user's own desktop settings may change the test: openbox reads its default
    # configuration, and the program and its toolkit keep their run-time files here.
    export XDG_CONFIG_HOME="$e2e_dir/config" XDG_CACHE_HOME="$e2e_dir/cache" XDG_RUNTIME_DIR="$e2e_dir/runtime"
    mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    # This session has no message bus. Without an address the bus library under the toolkit tries to
    # start one by running dbus-launch from the program, and that failing attempt leaves a buffer that
    # the leak check reports; an address where nothing listens fails at once, as on a desktop without one.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_dir/no-session-bus"
    local attempt
    for attempt in 1 2 3 4 5; do
        if start_x_once; then
            step "X server on $DISPLAY with openbox"
            return 0
        fi
        stop_x
    done
    fail "waited for Xvfb with openbox on a free display; five tries failed"
}

# Asks whether the name is taken without starting the service that the bus would start for it.
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}

# A session message bus of the test's own, with the accessibility bus of at-spi2-core on it, as a desktop
# with a screen reader has them; the program started next reports to it. Call it after start_x, whose
# address of no bus it replaces.
start_accessibility_bus() {
    local launcher=/usr/libexec/at-spi-bus-launcher
    need_tools dbus-daemon dbus-send
    [ -x "$launcher" ] || fail "$launcher is missing; scripts/setup installs at-spi2-core"
    : >"$e2e_dir/bus"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$e2e_dir/bus" >>"$e2e_dir/dbus.log" 2>&1 &
    bus_pid=$!
    echo "$bus_pid" >"$e2e_dir/bus.pid"
    wait_for "the session bus" test -s "$e2e_dir/bus"
    read -r DBUS_SESSION_BUS_ADDRESS <"$e2e_dir/bus"
    export DBUS_SESSION_BUS_ADDRESS
    "$launcher" --launch-immediately >>"$e2e_dir/atspi.log" 2>&1 &
    a11y_pid=$!
    echo "$a11y_pid" >"$e2e_dir/a11y.pid"
    wait_for "the accessibility bus" a11y_bus_up
    # The toolkit otherwise asks the desktop's settings whether a screen reader runs.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    step "session bus and accessibility bus up"
}

# The program's process id, read from the wrapper below, or empty while the wrapper has not started it.
app_started() { [ -s "$e2e_dir/app.pid" ] && read -r app_pid <"$e2e_dir/app.pid"; }

start_program() {
    local folder=$1
    shift
    mkdir -p "$folder"
    rm -f "$e2e_dir/app.pid"
    app_runs=$((app_runs + 1))
    # Each run has a file of its own for its status, so that a program set aside cannot write over it.
    app_status="$e2e_dir/run-$app_runs.status"
    # The wrapper keeps the program's exit status, so that wait_exit can wait for it with a time limit.
    (
        set +e
        cd "$folder" || exit 1
        "$@" >>"$e2e_dir/app.log" 2>&1 &
        echo $! >"$e2e_dir/app.pid"
        wait $!
        echo $? >"$app_status"
    ) </dev/null >/dev/null 2>&1 &
    app_wrapper_pid=$!
    wait_for "the program to start" app_started
    step "started run $app_runs: $* (pid $app_pid) in ${folder/#$e2e_dir/<temp>}"
}

start_app() { start_program "${1:-$e2e_journal}" "$WENDLE_PROGRAM"; }

# Two programs side by side: the one running now is set aside, and the helpers work the next one started.
set_aside() {
    [ -z "$aside_pid" ] || fail "a program is set aside already"
    aside_pid=$app_pid aside_wrapper_pid=$app_wrapper_pid
    echo "$aside_pid" >"$e2e_dir/aside.pid"
    app_pid="" app_wrapper_pid=""
    step "program $aside_pid set aside"
}

kill_aside() {
    kill -KILL "$aside_pid"
    wait "$aside_wrapper_pid" 2>/dev/null || true
    step "program $aside_pid killed with SIGKILL"
    aside_pid="" aside_wrapper_pid=""
    rm -f "$e2e_dir/aside.pid"
}

find_windows() { xdotool search --all --onlyvisible --pid "$app_pid" "$@" 2>/dev/null; }

# Waits for one visible window of the program that xdotool search matches with the arguments given.
wait_window_matching() {
    local what=$1
    shift
    local found=""
    local deadline=$((SECONDS + e2e_wait))
    until found=$(find_windows "$@" | head -n 1) && [ -n "$found" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${e2e_wait}s for $what"
        sleep 0.1
    done
    window=$found
    # The window's inside on the screen, as the X server has it. xdotool's getwindowgeometry adds the
    # window's offset within the window manager's frame twice, which put every click in the journal window
    # a title bar's height (20 pixels) too low: below cmdPrevious and cmdNext, which are 33 pixels high.
    local info
    info=$(xwininfo -id "$window") || fail "window $window is gone"
    win_x=$(awk '/Absolute upper-left X:/ { print $NF }' <<<"$info")
    win_y=$(awk '/Absolute upper-left Y:/ { print $NF }' <<<"$info")
    win_width=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
    win_height=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
}

# The title window has no name: it is the program's one window of its class before OK.
wait_title_window() {
    wait_window_matching "the title window" --classname '^wendle-journal$'
    client_x=$((win_x + title_border))
    client_y=$((win_y + title_border))
    step "title window at $win_x,$win_y, ${win_width}x$win_height"
}

# A window whose name matches; its client area is what lies below the menu bar.
wait_window() {
    wait_window_matching "a window named like \"$1\"" --name "$1"
    local menu_bar=$((win_height - journal_client_height))
    [ "$menu_bar" -gt 0 ] && [ "$menu_bar" -lt 100 ] ||
        fail "window \"$(xdotool getwindowname "$window")\" is ${win_width}x$win_height; expected a menu bar above 435 px"
    client_x=$win_x
    client_y=$((win_y + menu_bar))
    step "window \"$(xdotool getwindowname "$window")\" at $win_x,$win_y, ${win_width}x$win_height"
    # Keys go where the X server has its focus; openbox gives it to a new window, but only once it has
    # handled the window's mapping, so the keys a test sends next wait for that.
    focused || xdotool windowactivate "$window" 2>/dev/null || true
    wait_for "the keyboard focus on window $window" focused
}

focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }

# A modal box of the program whose title is exactly title. Its text cannot be read from outside, so a test
# knows it by its title and by what the program does once it is answered. The keys sent next go to it.
wait_dialog() {
    local name=$1
    wait_window_matching "a dialog titled \"$name\"" --name "^${name}\$"
    [ "$(window_name)" = "$name" ] || fail "the dialog's title is \"$(window_name)\", expected \"$name\""
    wait_for "the keyboard focus on the dialog \"$name\"" focused
    step "dialog \"$name\" at $win_x,$win_y, ${win_width}x$win_height"
}

# The name that the window manager shows in the title bar.
window_name() { xdotool getwindowname "$window"; }

expect_window_name() {
    local name
    name=$(window_name)
    [ "$name" = "$1" ] || fail "the window's title is \"$name\", expected \"$1\""
}

click_at_client() {
    local x=$((client_x + $1)) y=$((client_y + $2))
    # No --sync: it waits for a movement, and there is none when the pointer is already there. The X
    # server takes the fake motion and the click in their order, so the click lands at the new place.
    xdotool mousemove "$x" "$y" click 1
}

# Clicks the middle of a control whose place and size are given in twips (15 to the pixel).
click_control() {
    click_at_client $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15))
}

click_ok() { click_control 4320 2280 1095 375; }

# Starts the program on the journal and goes past the title window, as every run begins.
start_and_press_ok() {
    start_app "$@"
    wait_title_window
    click_ok
}

# Text3 lies within Panel3D2 at 360, 1920 of the journal window's client area.
click_text3() { click_control $((360 + 240)) $((1920 + 240)) 6015 2535; }

type_text() {
    local text=$1 line
    local first=1
    while IFS= read -r line || [ -n "$line" ]; do
        [ "$first" = 1 ] || xdotool key Return
        first=0
        [ -z "$line" ] || xdotool type --delay 20 -- "$line"
    done <<<"$text"
}

# A menu of the menu bar is open: the program shows a popup, a window that the window manager leaves
# alone (override-redirect); the program has no other popups. The window type is no sign: only the first
# showing of a menu is of the drop-down menu type, and the toolkit shows the menu again in a new window of
# the normal type, so that a second menu of a run would never be seen.
menu_open() {
    local w
    for w in $(find_windows --name '' || true); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

# Opens a menu of the menu bar with alt and its access key, waits for it and chooses an item by its key.
choose_menu() {
    xdotool key "alt+$1"
    wait_for "the menu of alt+$1 to open" menu_open
    xdotool key "$2"
}

clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }

# Selects all of the focused text box, copies it and prints it as the clipboard gives it. A mark goes on
# the clipboard first, so that what was copied before cannot pass for the text box's text; an empty text
# box copies nothing, so this never gives the empty text.
window_text() {
    local mark="e2e: nothing copied yet" copied=""
    printf %s "$mark" | xclip -i -selection clipboard >/dev/null 2>&1
    xdotool key ctrl+a ctrl+c
    local deadline=$((SECONDS + e2e_wait))
    until copied=$(clipboard) && [ "$copied" != "$mark" ]; do
        ! ended || fail "the program ended with status $(cat "$app_status") before its text was copied"
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${e2e_wait}s for the text box's text on the clipboard"
        sleep 0.1
    done
    printf '%s\n' "$copied"
}

ended() { [ -s "$app_status" ]; }

wait_exit() {
    local expected=${1:-0} status
    wait_for "the program (pid $app_pid) to end" ended
    read -r status <"$app_status"
    app_pid=""
    [ "$status" = "$expected" ] || fail "the program ended with status $status, expected $expected"
    step "the program ended with status $status"
}

# One entry record: DayName 20, DateText 35, EntryText 6000 bytes, each filled up with spaces, then the
# Rating as a 16-bit little-endian number. A "\n" in the text is stored as carriage return, line feed.
record_bytes() {
    local day=$1 date=$2 text=${3//$'\n'/$'\r\n'} rating=$(($4 & 0xffff))
    printf '%-20.20s%-35.35s%-6000.6000s' "$day" "$date" "$text"
    printf "\\x$(printf %02x $((rating & 0xff)))\\x$(printf %02x $((rating >> 8)))"
}

# Compares a file with the bytes on standard input and names the first difference.
expect_file_bytes() {
    local file=$1 what=$2
    cat >"$e2e_dir/expected"
    [ -f "$file" ] || fail "$what: ${file##*/} does not exist"
    if ! cmp "$e2e_dir/expected" "$file" >"$e2e_dir/cmp.out" 2>&1; then
        local first offset
        first=$(cmp -l "$e2e_dir/expected" "$file" 2>/dev/null | awk 'NR == 1 { print $1 }' || true)
        if [ -n "$first" ]; then
            offset=$((first - 1))
        else
            # The shorter one is the start of the longer: show where it ends.
            offset=$(stat -c %s "$e2e_dir/expected" "$file" | sort -n | head -n 1)
        fi
        fail "$what: ${file##*/} ($(stat -c %s "$file") bytes) differs from the expected $(stat -c %s "$e2e_dir/expected") bytes: $(cat "$e2e_dir/cmp.out")
  expected from offset $offset: $(od -An -tx1 -j "$offset" -N 16 "$e2e_dir/expected" | tr -s ' \n' ' ')
  found from offset $offset:    $(od -An -tx1 -j "$offset" -N 16 "$file" | tr -s ' \n' ' ')"
    fi
    step "$what: ${file##*/} holds the expected $(stat -c %s "$file") bytes"
}

[ -n "${WENDLE_PROGRAM:-}" ] || WENDLE_PROGRAM=${1:-}
[ -n "$WENDLE_PROGRAM" ] || fail "give the program's path as the first argument"

# Gives each character a key of its own on the X server's keyboard, on keycodes that have none, so that
# xdotool types it as a plain key press. Left to itself, xdotool maps a character the keyboard lacks for
# the moment of the key and takes it back at once, and a program slow to read the key (as under a screen
# reader) then reads it on the restored map, as another character.
map_keys() {
    LC_ALL=C.UTF-8 /usr/bin/python3 - "$@" <<'PY' || fail "could not give the characters keys of their own"
import sys
from Xlib import display
d = display.Display()
first = d.display.info.min_keycode
count = d.display.info.max_keycode - first + 1
free = [first + i for i, syms in enumerate(d.get_keyboard_mapping(first, count)) if not any(syms)]
chars = "".join(sys.argv[1:])
for code, ch in zip(free, chars):
    sym = ord(ch) if ord(ch) <= 0xFF else 0x01000000 + ord(ch)
    d.change_keyboard_mapping(code, [[sym, sym]])
d.sync()
PY
}

# Asks window to close as another X client does (tests/e2e/close_request.py): "delete", the window
# manager's WM_DELETE_WINDOW message sent straight to the window; "net", a pager's _NET_CLOSE_WINDOW
# request to the root window, which openbox turns into WM_DELETE_WINDOW.
send_close_request() {
    local kind=$1 target=$2
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/close_request.py" "$kind" "$target" ||
        fail "could not send the $kind close request to window $target"
}

# Whether entries.draft in folder holds text, as the window's newest draft does once it is written.
draft_holds() { [ -f "$1/entries.draft" ] && grep -qaF -- "$2" "$1/entries.draft"; }

# Waits until the draft in folder holds text: the draft timer has written what was typed.
wait_draft() {
    wait_for "entries.draft in ${1/#$e2e_dir/<temp>} to hold \"$2\"" draft_holds "$1" "$2"
    step "entries.draft holds \"$2\""
}

# Starts the screen reader Orca on the accessibility bus (start_accessibility_bus first), with settings
# of its own in the test's folder: no speech server, so it only logs what it says. $1 holds more of its
# general settings, as JSON members ending in a comma. At the end Orca stops first, before the buses and
# the X server it listens to, and so does every process whose id is in e2e_listeners. spoken prints what
# Orca has said, a line each; settle waits until it has said nothing more for a second.
start_orca() {
    # Qt's bridge to the accessibility bus hands each key to the screen reader and waits 100 ms for its
    # answer. When Orca answers later (as it does on a loaded machine) the key goes on to its widget; but
    # the copy of a key whose widget has gone meanwhile, such as that of a dialog closed by Enter, or of one
    # still waiting for its answer when the program ends, is never freed. The leak check of a sanitized
    # build would then fail the run on the toolkit's fault, whose stack shows no more than libQt6Gui for
    # the copy and QArrayData::allocate for its text: with a screen reader, and only then, those leaks are
    # let pass.
    if [ -n "${LSAN_OPTIONS:-}" ]; then
        local supp="$e2e_dir/lsan-screen-reader.supp"
        cat "$(dirname "${BASH_SOURCE[0]}")/../lsan.supp" >"$supp"
        printf '%s\n' "leak:libQt6Gui.so" "leak:QArrayData::allocate" >>"$supp"
        export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
    fi
    export HOME="$e2e_dir/home" GSETTINGS_BACKEND=memory
    mkdir -p "$HOME" "$e2e_dir/orca"
    cat >"$e2e_dir/orca/user-settings.conf" <<JSON
{"general": {$1 "speechServerFactory": "no-speech-server", "speechFactoryModules": []},
 "pronunciations": {}, "keybindings": {}, "profiles": {"default": {"profile": ["Default", "default"]}}}
JSON
    orca_log="$e2e_dir/orca.debug"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/orca_run.py" "$orca_log" -u "$e2e_dir/orca" \
        >>"$e2e_dir/orca.log" 2>&1 &
    orca_pid=$!
    trap stop_orca EXIT
    wait_for "Orca to start" eval 'spoken | grep -qx "Screen reader on."'
}
e2e_listeners=""
stop_orca() {
    local status=$? p i
    # shellcheck disable=SC2086
    for p in $e2e_listeners "$orca_pid"; do
        kill -TERM "$p" 2>/dev/null || true
        for i in 1 2 3 4 5 6 7 8 9 10; do
            alive "$p" || break
            sleep 0.2
        done
        kill -KILL "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    # The shared clean-up reads the test's status from $?, which each branch gives it: the test of a
    # status of 0, or the left side of an "||", which set -e lets fail without ending this trap.
    if [ "$status" -eq 0 ]; then
        e2e_cleanup
    else
        (exit "$status") || e2e_cleanup
    fi
}
# Each utterance on one line. Orca logs a text with line breaks in it (a dialog's list read as it opens)
# over several lines of the log, each after the first indented: those are joined with a blank.
spoken() {
    awk '
        /^[0-9:.]* - SPEECH OUTPUT: \x27/ { text = $0; sub(/^[0-9:.]* - SPEECH OUTPUT: \x27/, "", text); open = 1 }
        open && !/^[0-9:.]* - SPEECH OUTPUT: \x27/ { line = $0; sub(/^ */, "", line); text = text " " line }
        open && /\x27 *\{\x27established/ { sub(/\x27 *\{\x27established.*/, "", text); print text; open = 0 }
        open && /^[0-9:.]* - / && !/SPEECH OUTPUT/ { open = 0 }
    ' "$orca_log" 2>/dev/null
}
settle() {
    local count=-1 now
    local deadline=$((SECONDS + e2e_wait))
    while now=$(spoken | wc -l) && [ "$now" != "$count" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "Orca went on speaking for ${e2e_wait}s"
        count=$now
        sleep 1
    done
}
