#!/usr/bin/env bash
# On a Wayland desktop without XWayland, where Qt's Wayland plugin is not installed either, the launcher
# says in one line what is missing and ends with status 1, where Qt would abort with a page of its own:
# under weston's headless back end without XWayland, and no platform chosen.
#   wayland_without_xwayland.sh <program> <launcher of the build folder>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
launcher=$2
skip() {
    echo "e2e: SKIPPED: $*"
    exit 77
}
command -v weston >/dev/null 2>&1 || skip "weston is not installed (scripts/setup installs it)"
if dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q "install ok installed"; then
    skip "qt6-wayland is installed: the program runs on Wayland itself"
fi

export XDG_CONFIG_HOME="$e2e_dir/config" XDG_CACHE_HOME="$e2e_dir/cache" XDG_RUNTIME_DIR="$e2e_dir/runtime"
mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_dir/no-session-bus"
unset DISPLAY QT_QPA_PLATFORM
socket=wayland-wendle
# weston takes the place of the X server of the other tests: the same helpers end it.
weston --backend=headless-backend.so --socket="$socket" --no-config --width=1280 --height=1024 \
    --log="$e2e_dir/weston.log" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
echo "$xvfb_pid" >"$e2e_dir/xvfb.pid"
weston_up() {
    alive "$xvfb_pid" || fail "weston ended: $(tail -n 5 "$e2e_dir/weston.log" 2>/dev/null)"
    [ -S "$XDG_RUNTIME_DIR/$socket" ]
}
wait_for "weston" weston_up
export WAYLAND_DISPLAY=$socket
step "weston on $WAYLAND_DISPLAY, no X display"

set +e
timeout 20 env HOME="$e2e_dir/home" XDG_DATA_HOME="$e2e_dir/data" "$launcher" >"$e2e_dir/out" 2>"$e2e_dir/err"
status=$?
set -e
[ "$status" = 1 ] || fail "the launcher ended with status $status, expected 1: $(cat "$e2e_dir/out" "$e2e_dir/err")"
[ ! -s "$e2e_dir/out" ] || fail "the launcher wrote to standard output: $(cat "$e2e_dir/out")"
[ "$(wc -l <"$e2e_dir/err")" = 1 ] || fail "the launcher said more than one line: $(cat "$e2e_dir/err")"
expected="wendle-journal: cannot show the windows on the Wayland display $socket: Qt's Wayland plugin is not installed (the package qt6-wayland), and there is no X display for XWayland (DISPLAY is not set)"
[ "$(cat "$e2e_dir/err")" = "$expected" ] || fail "the launcher said \"$(cat "$e2e_dir/err")\", expected \"$expected\""
step "it says: $(cat "$e2e_dir/err")"
