#!/usr/bin/env bash
# The program as a screen reader hears it: a session bus and at-spi2-core's accessibility bus of the
# test's own, and one client of the bus (accessibility.py) that reads the windows and works them by the
# controls' actions, with its table of checks. The journal is six entries rated Very Good down to Very
# Bad and Very Good again, so that the Life-Graph total is 1 + 5 + 4 + 3 + 2 + 1 = 16 of at most 30. At the
# end entry 2 is deleted, the New Entry image's press action has added an entry and the Exit image stored it.
#   accessibility.sh <program>           the checks
#   accessibility.sh <program> dump      prints each window's tree and its count of silent nodes
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mode=${2:-check}
client=$(dirname "${BASH_SOURCE[0]}")/accessibility.py
# The bindings of the accessibility library belong to the system's Python.
python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "the Python bindings of AT-SPI are missing; scripts/setup installs python3-gi and gir1.2-atspi-2.0"

mkdir -p "$e2e_journal"
ratings=(5 4 3 2 1 5)
for i in "${!ratings[@]}"; do
    record_bytes "Monday" "March 0$((i + 1)), 2026" "Entry $((i + 1))." "${ratings[$i]}"
done >"$e2e_journal/entries.dat"
cp "$e2e_journal/entries.dat" "$e2e_dir/journal-before"

start_x
start_accessibility_bus
start_app
if [ "$mode" = dump ]; then
    "$python" "$client" dump "$app_pid" || fail "the walk through the windows on the accessibility bus"
    exit 0
fi
A11Y_RATING_TOTAL=16 "$python" "$client" check "$app_pid" "$e2e_journal" ||
    fail "the checks on the accessibility bus"
wait_exit

# Entry 2 deleted, the other five as they were, and the sixth added by New Entry: stamped today, empty and
# unrated.
[ "$(stat -c %s "$e2e_journal/entries.dat")" = $((6 * 6057)) ] || fail "entries.dat does not hold 6 entries"
cmp -n 6057 "$e2e_dir/journal-before" "$e2e_journal/entries.dat" || fail "entry 1 changed"
cmp -n $((4 * 6057)) "$e2e_dir/journal-before" "$e2e_journal/entries.dat" $((2 * 6057)) 6057 ||
    fail "entries 3 to 6 did not move up by one, unchanged"
step "entries.dat holds the five entries kept and the one New Entry added"
