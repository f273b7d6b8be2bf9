#!/usr/bin/env bash
# A request from another X client to close the window is honoured every time: the journal window, asked
# right after a click into its text box and some typing, stores what was typed and the program ends; the
# graph window, asked the same way, goes and the journal window comes back. Both kinds of request, in
# turn: WM_DELETE_WINDOW sent straight to the window, and _NET_CLOSE_WINDOW sent to the root, which
# openbox passes on as WM_DELETE_WINDOW. As a desktop with a screen reader has it: the accessibility bus
# runs. Each round is a new program on a new journal; half the rounds ask at once after the last key, the
# other half once the draft holds the text.
#   close_requests.sh <program> [rounds]      rounds of the journal window (default 10), and of the graph
#                                             window a fifth as many (at least 2)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

rounds=${2:-${E2E_CLOSE_ROUNDS:-10}}
graph_rounds=$((rounds / 5 < 2 ? 2 : rounds / 5))
kinds=(delete net)
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || fail "python3-xlib is missing; scripts/setup installs it"

journal_round() {
    local round=$1 kind=${kinds[$(($1 % 2))]} folder="$e2e_dir/journal-$1"
    local text="Round $round, typed before a $kind close request."
    step "== journal window, round $round: $kind"
    start_and_press_ok "$folder"
    wait_window '^Wendle Journal Entry  1/ 1$'
    click_text3
    type_text "$text"
    # Two rounds of every four, one of each kind, ask once the draft's timer has written the text; the
    # other two at once after the last key.
    [ $(((round - 1) / 2 % 2)) = 0 ] || wait_draft "$folder" "$text"
    send_close_request "$kind" "$window"
    wait_exit 0
    expect_file_bytes "$folder/entries.dat" "round $round" < <(record_bytes "" "" "$text" 0)
    [ ! -e "$folder/entries.draft" ] || fail "round $round: entries.draft is left after a normal end"
}

# Six entries, the fewest Life-Graph takes, each already as the window writes it back.
six_entries() {
    local i
    for i in 1 2 3 4 5 6; do record_bytes "Monday" "March 0$i, 2026" "" $((i % 5 + 1)); done
}

no_graph_window() { [ -z "$(find_windows --name '^Wendle Journal 95 - Life-Graph$' || true)" ]; }

graph_round() {
    local round=$1 kind=${kinds[$(($1 % 2))]} folder="$e2e_dir/graph-$1"
    local text="Graph round $round, typed after a $kind close request to the graph."
    step "== graph window, round $round: $kind"
    mkdir -p "$folder"
    six_entries >"$folder/entries.dat"
    start_and_press_ok "$folder"
    wait_window '^Wendle Journal Entry  6/ 6$'
    click_text3
    type_text "Typed before the graph. "
    # Life-Graph, in Panel3D2 at 360, 1920.
    click_control $((360 + 6480)) $((1920 + 2400)) 1335 375
    wait_window_matching "the graph window" --name '^Wendle Journal 95 - Life-Graph$'
    local graph=$window
    step "graph window $graph"
    send_close_request "$kind" "$graph"
    # The graph brings the journal window back as it closes, and goes a moment after.
    wait_window '^Wendle Journal Entry  6/ 6$'
    wait_for "the graph window to go (graph round $round)" no_graph_window
    # Life-Graph stored what was typed and showed the entry again; it is typed over.
    click_text3
    xdotool key ctrl+a BackSpace
    type_text "$text"
    send_close_request "$kind" "$window"
    wait_exit 0
    head -c $((5 * 6057)) "$folder/entries.dat" >"$e2e_dir/first-five"
    expect_file_bytes "$e2e_dir/first-five" "graph round $round, entries 1 to 5" < <(six_entries | head -c $((5 * 6057)))
    tail -c +$((5 * 6057 + 1)) "$folder/entries.dat" >"$e2e_dir/sixth"
    expect_file_bytes "$e2e_dir/sixth" "graph round $round, entry 6" < <(record_bytes "Monday" "March 06, 2026" "$text" 2)
}

start_x
start_accessibility_bus
for round in $(seq 1 "$rounds"); do journal_round "$round"; done
for round in $(seq 1 "$graph_rounds"); do graph_round "$round"; done
step "every close request of $rounds journal rounds and $graph_rounds graph rounds was honoured"
