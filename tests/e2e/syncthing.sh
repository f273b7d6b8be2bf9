# Two Syncthing instances on this machine, "a" and "b", each with a home folder of its own, that share one
# folder of the journal: two machines, as a person with a laptop and a desktop has them. Source it after
# lib.sh. Nothing goes beyond the loopback: no global or local discovery, no relays, no NAT traversal, no
# usage reporting, no upgrades; the two know each other by their device ids and 127.0.0.1 addresses, and
# the REST API on 127.0.0.1 is the only part of the GUI in use.
#
#   start_syncthing_pair          both instances, linked, sharing $st_folder_a and $st_folder_b
#   st_rest side method path [json]  one REST call on side a or b; prints the answer
#   st_scan side                  has side look at its folder now
#   st_pause / st_resume          pauses or resumes the shared folder on both sides (the link is cut)
#   st_settled                    both sides idle, nothing needed, each complete for the other
#   wait_synced what cond...      waits until the condition holds and Syncthing has settled
#   conflict_copies folder        the sync tool's conflict copies of entries.dat in folder, a name a line
#
# The folders are scanned only when a test asks (st_scan): the watcher's delay of some seconds would only
# slow the test and make its timing vary; what Syncthing does with a change once seen is the same.

[ -n "${e2e_dir:-}" ] || { echo "syncthing.sh: source lib.sh first" >&2; exit 1; }

# Where Syncthing is missing the test says so and counts as skipped.
if ! command -v syncthing >/dev/null 2>&1; then
    echo "e2e: SKIPPED: syncthing is not installed (scripts/setup installs Debian's syncthing package)"
    exit 77
fi
need_tools curl

st_folder_a="$e2e_dir/a/journal"
st_folder_b="$e2e_dir/b/journal"
st_folder_id=journal
st_pid_a="" st_pid_b="" st_watchdog_pid=""

# Should the test itself be killed, as a runner does on its time limit, this ends both instances, as
# lib.sh's watchdog ends the program.
st_watchdog() {
    local test_pid=$1
    shift
    while kill -0 "$test_pid" 2>/dev/null; do sleep 1; done
    kill "$@" 2>/dev/null
}

# Ports free on the loopback now, one a line. Another program could take one before Syncthing binds it;
# the start then fails and says so.
free_ports() {
    /usr/bin/python3 - "$1" <<'PY'
import socket, sys
held = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
for s in held:
    print(s.getsockname()[1])
PY
}

# A new home for one instance: its key, its certificate and a configuration that keeps it on the loopback.
st_generate() {
    local home=$1 listen=$2 gui=$3
    syncthing generate --home="$home" --no-default-folder >>"$e2e_dir/syncthing-generate.log" 2>&1 ||
        fail "syncthing generate failed for ${home/#$e2e_dir/<temp>}"
    /usr/bin/python3 - "$home/config.xml" "$listen" "$gui" <<'PY' || fail "could not write the configuration of ${home/#$e2e_dir/<temp>}"
import sys
import xml.etree.ElementTree as ET
path, listen, gui = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
root.find("gui/address").text = "127.0.0.1:" + gui
options = root.find("options")
settings = {
    "listenAddress": "tcp://127.0.0.1:" + listen,
    "globalAnnounceEnabled": "false",
    "localAnnounceEnabled": "false",
    "relaysEnabled": "false",
    "natEnabled": "false",
    "urAccepted": "-1",
    "autoUpgradeIntervalH": "0",
    "startBrowser": "false",
    "crashReportingEnabled": "false",
    "reconnectionIntervalS": "1",
    "minHomeDiskFree": "0",
}
for name, value in settings.items():
    element = options.find(name)
    if element is None:
        element = ET.SubElement(options, name)
    element.text = value
tree.write(path)
PY
}

st_key() { sed -n 's:.*<apikey>\(.*\)</apikey>.*:\1:p' "$e2e_dir/st-$1/config.xml"; }

st_rest() {
    local side=$1 method=$2 path=$3 port key
    port=$(cat "$e2e_dir/st-$side.gui") key=$(st_key "$side")
    if [ $# -ge 4 ]; then
        curl -sS --fail --max-time 10 -X "$method" -H "X-API-Key: $key" -H 'Content-Type: application/json' \
            --data "$4" "http://127.0.0.1:$port$path"
    else
        curl -sS --fail --max-time 10 -X "$method" -H "X-API-Key: $key" "http://127.0.0.1:$port$path"
    fi
}

# Reads a field of a JSON answer on standard input: json_field 'd["state"]'.
json_field() { /usr/bin/python3 -c "import json, sys; d = json.load(sys.stdin); print($1)"; }

st_up() { st_rest "$1" GET /rest/system/ping >/dev/null 2>&1; }

st_connected() {
    local other=$2
    [ "$(st_rest "$1" GET /rest/system/connections 2>/dev/null |
        json_field "d['connections'].get('$(cat "$e2e_dir/st-$other.id")', {}).get('connected', False)")" = True ]
}

start_syncthing_pair() {
    local ports side
    mapfile -t ports < <(free_ports 4)
    [ "${#ports[@]}" = 4 ] || fail "could not find four free ports on the loopback"
    echo "${ports[0]}" >"$e2e_dir/st-a.listen"
    echo "${ports[1]}" >"$e2e_dir/st-a.gui"
    echo "${ports[2]}" >"$e2e_dir/st-b.listen"
    echo "${ports[3]}" >"$e2e_dir/st-b.gui"
    for side in a b; do
        st_generate "$e2e_dir/st-$side" "$(cat "$e2e_dir/st-$side.listen")" "$(cat "$e2e_dir/st-$side.gui")"
        syncthing serve --home="$e2e_dir/st-$side" --device-id >"$e2e_dir/st-$side.id" 2>>"$e2e_dir/syncthing-generate.log" ||
            fail "could not read the device id of side $side"
        mkdir -p "$e2e_dir/$side/journal"
        # The folder's marker, which tells Syncthing that the folder is there and not an unmounted disk.
        mkdir -p "$e2e_dir/$side/journal/.stfolder"
        STNODEFAULTFOLDER=1 STNOUPGRADE=1 syncthing serve --home="$e2e_dir/st-$side" --no-browser --no-restart \
            --no-upgrade --logflags=3 >>"$e2e_dir/syncthing-$side.log" 2>&1 </dev/null &
        eval "st_pid_$side=$!"
    done
    st_watchdog $$ "$st_pid_a" "$st_pid_b" </dev/null >/dev/null 2>&1 &
    st_watchdog_pid=$!
    wait_for "Syncthing's REST API on side a" st_up a
    wait_for "Syncthing's REST API on side b" st_up b
    local other
    for side in a b; do
        other=$([ "$side" = a ] && echo b || echo a)
        st_rest "$side" POST /rest/config/devices "{\"deviceID\": \"$(cat "$e2e_dir/st-$other.id")\", \"name\": \"$other\",
            \"addresses\": [\"tcp://127.0.0.1:$(cat "$e2e_dir/st-$other.listen")\"]}" >/dev/null ||
            fail "side $side did not take side $other's device"
        # The defaults of a new folder but for the watcher; a conflict copy for each conflict, as ever.
        st_rest "$side" POST /rest/config/folders "{\"id\": \"$st_folder_id\", \"label\": \"journal\",
            \"path\": \"$e2e_dir/$side/journal\", \"type\": \"sendreceive\", \"fsWatcherEnabled\": false,
            \"rescanIntervalS\": 3600, \"maxConflicts\": 10,
            \"devices\": [{\"deviceID\": \"$(cat "$e2e_dir/st-a.id")\"}, {\"deviceID\": \"$(cat "$e2e_dir/st-b.id")\"}]}" \
            >/dev/null || fail "side $side did not take the shared folder"
    done
    wait_for "side a to connect to side b" st_connected a b
    wait_for "side b to connect to side a" st_connected b a
    step "Syncthing on both sides (pids $st_pid_a, $st_pid_b), linked on 127.0.0.1"
}

st_scan() { st_rest "$1" POST "/rest/db/scan?folder=$st_folder_id" >/dev/null || fail "side $1 did not scan"; }

st_set_paused() {
    local side
    for side in a b; do
        st_rest "$side" PATCH "/rest/config/folders/$st_folder_id" "{\"paused\": $1}" >/dev/null ||
            fail "side $side did not take paused: $1"
    done
}
st_pause() {
    st_set_paused true
    step "the shared folder paused on both sides: the link is cut"
}
st_resume() {
    st_set_paused false
    step "the shared folder resumed on both sides"
}

st_side_settled() {
    local side=$1 other=$2 status completion
    status=$(st_rest "$side" GET "/rest/db/status?folder=$st_folder_id" 2>/dev/null) || return 1
    [ "$(json_field "d['state'] == 'idle' and d['needTotalItems'] == 0" <<<"$status")" = True ] || return 1
    completion=$(st_rest "$side" GET "/rest/db/completion?folder=$st_folder_id&device=$(cat "$e2e_dir/st-$other.id")" 2>/dev/null) ||
        return 1
    [ "$(json_field "d['completion'] == 100 and d['needItems'] == 0 and d['needDeletes'] == 0" <<<"$completion")" = True ]
}
st_settled() { st_side_settled a b && st_side_settled b a; }

# Syncthing's view of the other side can lag behind by an index message, so a test waits for what it
# expects to see in the folders first and for Syncthing to be idle on both sides with it.
wait_synced() {
    local what=$1
    shift
    wait_for "$what" "$@"
    wait_for "Syncthing to settle after $what" st_settled
}

conflict_copies() { find "$1" -maxdepth 1 -name 'entries.sync-conflict-*.dat' -printf '%f\n' | sort; }
# Every conflict copy Syncthing made in folder, of any file.
all_conflict_copies() { find "$1" -name '*.sync-conflict-*' -printf '%P\n' | sort; }

stop_syncthing() {
    local status=$?
    local pid
    for pid in $st_watchdog_pid $st_pid_a $st_pid_b; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in $st_pid_a $st_pid_b; do
        wait "$pid" 2>/dev/null || true
    done
    if [ "$status" -eq 0 ]; then
        e2e_cleanup
    else
        (exit "$status") || e2e_cleanup
    fi
}
trap stop_syncthing EXIT

