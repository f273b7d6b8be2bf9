#!/usr/bin/env bash
# The program as a screen reader hears it: a session bus and at-spi2-core's accessibility bus of the
# test's own, and one client of the bus (accessibility.py) that reads the windows and works them by the
# controls' actions, with its table of checks. The journal is six entries rated Very Good down to Very
# Bad and Very Good again, so that the Life-Graph total is 1 + 5 + 4 + 3 + 2 + 1 = 16 of at most 30. At the
# end entry 2 is deleted, entry 6 holds what was typed into it through the bus, and the New Entry image's
# press action has added an entry, which the Exit image stored.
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
A11Y_RATING_TOTAL=16 A11Y_RATING_WORD=Average "$python" "$client" check "$app_pid" "$e2e_journal" ||
    fail "the checks on the accessibility bus"
wait_exit
# Nothing on standard error: a warning of the toolkit, such as one of a position out of range while the
# client read the text box, fails the test.
if [ -s "$e2e_dir/app.log" ]; then
    cat "$e2e_dir/app.log" >&2
    fail "the program wrote to its standard error while a client read it"
fi
step "nothing on standard error"

# Entry 2 deleted, entries 3 to 5 moved up unchanged, entry 6 with the text typed into it through the bus,
# and the sixth added by New Entry.
[ "$(stat -c %s "$e2e_journal/entries.dat")" = $((6 * 6057)) ] || fail "entries.dat does not hold 6 entries"
cmp -n 6057 "$e2e_dir/journal-before" "$e2e_journal/entries.dat" || fail "entry 1 changed"
cmp -n $((3 * 6057)) "$e2e_dir/journal-before" "$e2e_journal/entries.dat" $((2 * 6057)) 6057 ||
    fail "entries 3 to 5 did not move up by one, unchanged"
dd if="$e2e_journal/entries.dat" of="$e2e_dir/entry5" bs=6057 skip=4 count=1 2>/dev/null
expect_file_bytes "$e2e_dir/entry5" "entry 6, now 5" < <(
    record_bytes "Monday" "March 06, 2026" "Entry 6. Typed through the bus, and a good deal longer." 5
)
step "entries.dat holds the five entries kept and the one New Entry added"
