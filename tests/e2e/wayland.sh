#!/usr/bin/env bash
# On a Wayland desktop the launcher runs the program through XWayland: under weston's headless back end
# with XWayland, and no platform chosen, the title window appears on XWayland's X display, and the
# program was started with QT_QPA_PLATFORM=xcb.
#   wayland.sh <program> <launcher of the build folder>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
launcher=$2
skip() {
    echo "e2e: SKIPPED: $*"
    exit 77
}
for tool in weston Xwayland; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup installs weston and xwayland)"
done
need_tools xdotool xwininfo

export XDG_CONFIG_HOME="$e2e_dir/config" XDG_CACHE_HOME="$e2e_dir/cache" XDG_RUNTIME_DIR="$e2e_dir/runtime"
mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_dir/no-session-bus"
unset DISPLAY QT_QPA_PLATFORM
socket=wayland-wendle
# weston takes the place of the X server of the other tests: the same helpers end it.
weston --backend=headless-backend.so --xwayland --socket="$socket" --no-config --width=1280 --height=1024 \
    --log="$e2e_dir/weston.log" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
echo "$xvfb_pid" >"$e2e_dir/xvfb.pid"
xwayland_display() { grep -o 'xserver listening on display :[0-9]*' "$e2e_dir/weston.log" 2>/dev/null | grep -o ':[0-9]*$'; }
weston_up() {
    alive "$xvfb_pid" || fail "weston ended: $(tail -n 5 "$e2e_dir/weston.log" 2>/dev/null)"
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && [ -n "$(xwayland_display)" ]
}
wait_for "weston with XWayland" weston_up
export WAYLAND_DISPLAY=$socket DISPLAY=$(xwayland_display)
step "weston on $WAYLAND_DISPLAY, XWayland on $DISPLAY"

start_program "$e2e_dir/started-from" env HOME="$e2e_dir/home" XDG_DATA_HOME="$e2e_dir/data" "$launcher"
wait_title_window
environment=$(tr '\0' '\n' <"/proc/$app_pid/environ")
grep -qxF QT_QPA_PLATFORM=xcb <<<"$environment" ||
    fail "the program runs with $(grep QT_QPA_PLATFORM <<<"$environment" || echo "no QT_QPA_PLATFORM")"
[ "$(stat -c %a "$e2e_dir/data/wendle-journal")" = 700 ] || fail "the journal folder is not private"
step "the title window is on XWayland's display, and the program runs with QT_QPA_PLATFORM=xcb"
