#!/usr/bin/env bash
# The tools on an encrypted journal, through their command lines as a person or a script runs them: the
# export of texts in any script in every format, a damaged record named and the rest exported; --check
# without the password and with it; the day's backup, --list-backups and --restore; --decrypt --fold.
#   sealed_tools_test.sh <launcher configured with stub_program.sh> <wendle-journal-export> <make_sealed_journal>
#                        <wendle-journal-backup>
set -euo pipefail
export LC_ALL=C.UTF-8
launcher=$1
export_tool=$2
make_sealed=$3
backup_tool=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/wendle-sealed-tools.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "sealed_tools_test: FAILED: $*" >&2
    exit 1
}
step() { echo "sealed_tools_test: $*"; }

home=$work/home
journal=$home/.local/share/wendle-journal
mkdir -p "$journal"
status=0
input=""
# Runs a command with the text of $input on its standard input, detached from any terminal; keeps its
# status and output in $status, $work/out and $work/err.
run() {
    set +e
    # The sanitizers' settings go through, so that the suite's suppressions hold here too.
    printf '%s' "$input" | setsid env -i PATH="$PATH" HOME="$home" LC_ALL=C.UTF-8 WENDLE_JOURNAL_TODAY="${today:-2026-05-04}" \
        ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
}
expect_status() {
    [ "$status" = "$1" ] || fail "$2: status $status, expected $1: $(cat "$work/err")"
}
export_json() {
    input=$'Жар-птица 🔥\n' run "$export_tool" --folder "$journal" --password-stdin --format json -q "$@"
}
# Flips one byte of record n (from 1) of the encrypted journal, inside its ciphertext.
flip_record() {
    local at=$((4096 + ($1 - 1) * 24576 + 100))
    local byte
    byte=$(od -An -tu1 -j "$at" -N1 "$journal/entries.sealed" | tr -d ' ')
    printf "$(printf '\\%03o' $((byte ^ 1)))" | dd of="$journal/entries.sealed" bs=1 seek="$at" conv=notrunc status=none
}

# Three entries in Cyrillic, Greek and emoji, with line breaks of both kinds and a quote.
printf '%s\n' \
    $'Понедельник\t4 мая 2026\t5\tЖар-птица летит над рекой.\\r\\nВторая строка "в кавычках".' \
    $'Τρίτη\t5 Μαΐου 2026\t2\tΚαλημέρα κόσμε' \
    $'Wednesday\t6 May 2026\t0\t=1+2 🦊 and a fox' >"$work/entries"
"$make_sealed" "$journal/entries.sealed" 'Жар-птица 🔥' <"$work/entries"

step "the export asks the password and writes the texts of any script, in every format"
export_json
expect_status 0 "the JSON export"
python3 - "$work/out" <<'PY' || fail "the JSON export: $(cat "$work/out")"
import json, sys
entries = json.load(open(sys.argv[1], encoding="utf-8"))
assert [e["number"] for e in entries] == [1, 2, 3], entries
assert entries[0]["day"] == "Понедельник" and entries[0]["date"] == "4 мая 2026", entries[0]
assert entries[0]["text"] == 'Жар-птица летит над рекой.\nВторая строка "в кавычках".', entries[0]["text"]
assert entries[0]["rating"] == 5 and entries[0]["rating_word"] == "Very Good"
assert entries[1]["text"] == "Καλημέρα κόσμε" and entries[1]["rating"] == 2
assert entries[2]["text"] == "=1+2 🦊 and a fox" and entries[2]["rating"] is None
PY
input=$'Жар-птица 🔥\n' run "$export_tool" --folder "$journal" --password-stdin -q
expect_status 0 "the Markdown export"
grep -qxF '## Entry 2: Τρίτη, 5 Μαΐου 2026' "$work/out" || fail "Markdown: $(cat "$work/out")"
grep -qxF 'Жар-птица летит над рекой.  ' "$work/out" || fail "Markdown's line break: $(cat "$work/out")"
input=$'Жар-птица 🔥\n' run "$export_tool" --folder "$journal" --password-stdin -q --format text
expect_status 0 "the text export"
grep -qxF 'Καλημέρα κόσμε' "$work/out" || fail "text: $(cat "$work/out")"
input=$'Жар-птица 🔥\n' run "$export_tool" --folder "$journal" --password-stdin -q --format csv -o "$work/export.csv"
expect_status 0 "the CSV export"
python3 - "$work/export.csv" <<'PY' || fail "the CSV export: $(cat "$work/export.csv")"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline="")))
assert rows[1][1] == "Понедельник" and rows[3][6] == "'=1+2 🦊 and a fox", rows
PY

input=$'Жар-птица 🔥\n' run "$export_tool" --folder "$journal" --password-stdin -q --format html
expect_status 0 "the HTML export"
grep -qF '<div class="text">Καλημέρα κόσμε</div>' "$work/out" || fail "HTML: $(cat "$work/out")"
grep -qF '=1+2 🦊 and a fox' "$work/out" && grep -qF '&quot;в кавычках&quot;' "$work/out" || fail "HTML: $(cat "$work/out")"
if command -v pdftotext >/dev/null; then
    input=$'Жар-птица 🔥\n' run "$export_tool" --folder "$journal" --password-stdin -q --format pdf -o "$work/export.pdf"
    expect_status 0 "the PDF export"
    pdftotext "$work/export.pdf" - | tr -d ' \n' | grep -qF 'Καλημέρακόσμε' || fail "PDF: $(pdftotext "$work/export.pdf" -)"
fi

step "a wrong password, or none, exports nothing"
input=$'жар-птица 🔥\n' run "$export_tool" --folder "$journal" --password-stdin -q -o "$work/wrong.md"
expect_status 1 "a wrong password"
grep -q "wrong password" "$work/err" && [ ! -e "$work/wrong.md" ] || fail "a wrong password: $(cat "$work/err")"
input="" run "$export_tool" --folder "$journal" -q
expect_status 1 "no terminal"
grep -q "no terminal" "$work/err" && [ ! -s "$work/out" ] || fail "no terminal: $(cat "$work/err")"

step "a damaged record and a hole are named by number; the rest is exported"
cp "$journal/entries.sealed" "$work/whole.sealed"
flip_record 2
printf '%s\n' - >"$work/hole"
"$make_sealed" "$work/holed.sealed" x <"$work/hole"
dd if="$work/holed.sealed" of="$journal/entries.sealed" bs=1 skip=4096 count=24576 oflag=append conv=notrunc status=none
export_json
expect_status 1 "a damaged record"
grep -qF "entries 2 and 4 are damaged and could not be opened, and so left out" "$work/err" ||
    fail "the damaged records are not named: $(cat "$work/err")"
python3 -c 'import json,sys; e=json.load(open(sys.argv[1])); assert [x["number"] for x in e]==[1,3], e' "$work/out" ||
    fail "the rest was not exported: $(cat "$work/out")"
cp "$work/whole.sealed" "$journal/entries.sealed"

step "--check reports the encrypted journal without its password, and checks each seal with it"
check() { input=${1:-} run "$export_tool" --folder "$journal" --check -q "${@:2}"; }
check ""
expect_status 0 "--check without the password"
grep -qxF "entries.sealed: an encrypted journal, format version 1, 3 entries (77824 bytes); its header is whole (Argon2id, 1 pass over 8 KiB)" "$work/out" ||
    fail "--check said: $(cat "$work/out")"
! grep -q "entries.dat" "$work/out" || fail "--check took the encrypted journal for a missing plain one: $(cat "$work/out")"
flip_record 3
check ""
expect_status 0 "--check without the password of a journal with a damaged record, which it cannot see"
check $'Жар-птица 🔥\n' --password-stdin
expect_status 3 "--check of a damaged record"
grep -qxF "entries.sealed: entry 3 is damaged: its record does not open with the journal's key" "$work/out" &&
    grep -qxF "entries.sealed: the seals of 3 entries checked: 1 damaged" "$work/out" || fail "--check said: $(cat "$work/out")"
check $'Жар-птица\n' --password-stdin
expect_status 1 "--check with a wrong password"
grep -q "wrong password" "$work/err" || fail "--check with a wrong password: $(cat "$work/err")"
# The header's faults, each told by itself: a flipped byte, a file cut inside it, a later version.
for fault in damaged truncated version; do
    cp "$work/whole.sealed" "$journal/entries.sealed"
    case $fault in
        damaged) printf 'X' | dd of="$journal/entries.sealed" bs=1 seek=300 conv=notrunc status=none; expected="whose header is damaged" ;;
        truncated) truncate -s 2000 "$journal/entries.sealed"; expected="cut short inside its header (2000 bytes of 4096)" ;;
        version) printf '\002' | dd of="$journal/entries.sealed" bs=1 seek=8 conv=notrunc status=none; expected="format version 2, which this version does not know" ;;
    esac
    check ""
    expect_status 3 "--check of a header $fault"
    grep -qF "$expected" "$work/out" || fail "--check of a header $fault said: $(cat "$work/out")"
done
cp "$work/whole.sealed" "$journal/entries.sealed"
check $'Жар-птица 🔥\n' --password-stdin
expect_status 0 "--check of a whole journal with its password"
grep -qxF "entries.sealed: the seals of 3 entries checked: every one opens" "$work/out" || fail "--check said: $(cat "$work/out")"

step "the export writes nothing into the journal's folder"
before=$(cd "$journal" && find . | sort && md5sum entries.sealed)
export_json
[ "$before" = "$(cd "$journal" && find . | sort && md5sum entries.sealed)" ] || fail "the export changed the folder"

step "the day's backup of the encrypted journal is its sealed bytes as they are, and nothing else"
run env DISPLAY=:99 STUB_RECORD="$work/record" sh "$launcher"
expect_status 0 "the start that makes the day's backup"
grep -qxF "WENDLE_JOURNAL_BACKUP_FAILED=(unset)" "$work/record" || fail "the backup failed: $(cat "$work/record" "$work/err")"
run "$backup_tool" "$journal" daily 2026-05-04
expect_status 0 "a second backup of the day, which is made already"
cmp -s "$journal/backups/2026-05-04/entries.sealed" "$work/whole.sealed" || fail "the backup is not the journal's bytes"
held=$(cd "$journal/backups/2026-05-04" && ls | tr '\n' ' ')
[ "$held" = "entries.sealed entries.stamp " ] || fail "the backup holds $held"
! grep -rqaE 'Жар|птица|Καλημέρα|fox|Понедельник' "$journal" || fail "a word of an entry is readable in the folder"
run sh "$launcher" --list-backups
expect_status 0 "--list-backups"
grep -qxF "2026-05-04  3 entries, encrypted" "$work/out" || fail "--list-backups said: $(cat "$work/out")"

step "--restore puts an encrypted backup back, the journal as it was kept"
printf '%s\n' $'Четверг\t7 мая 2026\t4\tНовая запись' >"$work/other"
"$make_sealed" "$journal/entries.sealed" 'Жар-птица 🔥' <"$work/other"
cp "$journal/entries.sealed" "$work/other.sealed"
today=2026-05-07 run sh "$launcher" --restore 2026-05-04
expect_status 0 "the restore"
grep -qxF "Restored the backup 2026-05-04: 3 entries, encrypted." "$work/out" || fail "the restore said: $(cat "$work/out")"
cmp -s "$journal/entries.sealed" "$work/whole.sealed" || fail "the restored journal is not the backup's bytes"
cmp -s "$journal/backups/2026-05-07-before-restore/entries.sealed" "$work/other.sealed" || fail "the journal as it was is not kept"
[ ! -e "$journal/entries.dat" ] && [ ! -e "$journal/password.dat" ] && [ ! -e "$journal/backups/restore.ready" ] ||
    fail "the restore left: $(ls -R "$journal")"

step "a damaged encrypted backup is refused, and nothing is changed"
printf 'X' | dd of="$journal/backups/2026-05-07-before-restore/entries.sealed" bs=1 seek=300 conv=notrunc status=none
today=2026-05-08 run sh "$launcher" --restore 2026-05-07-before-restore
expect_status 1 "the restore of a damaged backup"
grep -qF "the header of its entries.sealed is damaged" "$work/err" || fail "the restore said: $(cat "$work/err")"
cmp -s "$journal/entries.sealed" "$work/whole.sealed" || fail "a refused restore changed the journal"
run sh "$launcher" --list-backups
grep -qxF "2026-05-07-before-restore  damaged: the header of its entries.sealed is damaged" "$work/out" ||
    fail "--list-backups said: $(cat "$work/out")"
rm -r "$journal/backups/2026-05-07-before-restore"

step "an encrypted backup over a plain journal: said, and nothing of the plain journal left beside it"
rm "$journal/entries.sealed"
record() { printf '%-20s%-35s%-6000s' "$1" "$2" "$3"; printf '\003\000'; }
record Friday "8 May 2026" "Plain words of a plain day." >"$journal/entries.dat"
cp "$journal/entries.dat" "$work/plain"
printf '%-20s' LYNX >"$journal/password.dat"
printf 'a draft' >"$journal/entries.draft"
today=2026-05-09 run sh "$launcher" --restore 2026-05-04
expect_status 0 "an encrypted backup over a plain journal"
grep -qF "The journal was a plain one and is encrypted now" "$work/out" || fail "the restore said: $(cat "$work/out")"
cmp -s "$journal/entries.sealed" "$work/whole.sealed" || fail "the restored journal is not the backup's bytes"
left=$(cd "$journal" && ls | tr '\n' ' ')
[ "$left" = "backups entries.sealed " ] || fail "beside the restored journal: $left"
cmp -s "$journal/backups/2026-05-09-before-restore/entries.dat" "$work/plain" || fail "the plain journal is not kept"

step "a plain backup over the encrypted journal: said, and the encrypted journal kept"
today=2026-05-10 run sh "$launcher" --restore 2026-05-09-before-restore
expect_status 0 "a plain backup over the encrypted journal"
grep -qF "The journal was encrypted and is a plain one now" "$work/out" || fail "the restore said: $(cat "$work/out")"
cmp -s "$journal/entries.dat" "$work/plain" && [ "$(cat "$journal/password.dat")" = "LYNX                " ] ||
    fail "the plain journal did not come back with its password"
[ ! -e "$journal/entries.sealed" ] || fail "the encrypted journal stays beside the plain one"
cmp -s "$journal/backups/2026-05-10-before-restore/entries.sealed" "$work/whole.sealed" || fail "the encrypted journal is not kept"

step "--decrypt names each entry the plain journal cannot keep, and --fold folds it as the window keeps a paste"
rm -rf "${journal:?}"/*
printf '%s\n' \
    $'Monday\t4 May 2026\t3\tŁódź i Ștefan, ﬁlm ①' \
    $'Tuesday\t5 May 2026\t4\tAll of it Western: café, naïve.' \
    $'Среда\t6 May 2026\t1\tЖар-птица 🦊' >"$work/entries"
"$make_sealed" "$journal/entries.sealed" 'Жар-птица 🔥' <"$work/entries"
cp "$journal/entries.sealed" "$work/fold.sealed"
input=$'Жар-птица 🔥\n' run sh "$launcher" --decrypt --password-stdin
expect_status 1 "a decrypt that would fold"
grep -qxF 'wendle-journal:   entry 1: "Ł" as "L", "ź" as "z", "Ș" as "S", "ﬁ" as "fi", "①" as "1"' "$work/err" &&
    grep -qxF 'wendle-journal:   entry 3: "С" as "?", "р" as "?", "е" as "?", "д" as "?", "а" as "?", "Ж" as "?", "п" as "?", "т" as "?", "и" as "?", "ц" as "?", "🦊" as "?"' "$work/err" &&
    ! grep -q "entry 2" "$work/err" || fail "the refusal said: $(cat "$work/err")"
cmp -s "$journal/entries.sealed" "$work/fold.sealed" && [ ! -e "$journal/entries.dat" ] || fail "a refused decrypt changed the folder"
input=$'Жар-птица 🔥\n' run sh "$launcher" --decrypt --fold --password-stdin
expect_status 0 "a decrypt with --fold"
grep -qxF '  entry 1: "Ł" as "L", "ź" as "z", "Ș" as "S", "ﬁ" as "fi", "①" as "1"' "$work/out" || fail "the fold said: $(cat "$work/out")"
texts=$(for n in 0 1 2; do dd if="$journal/entries.dat" bs=1 skip=$((n * 6057 + 55)) count=40 status=none | iconv -f WINDOWS-1252 -t UTF-8 | sed 's/ *$//'; echo; done)
[ "$texts" = "$(printf '%s\n' "Lódz i Stefan, film 1" "All of it Western: café, naïve." "???-????? ?")" ] || fail "the plain journal holds: $texts"
[ "$(dd if="$journal/entries.dat" bs=1 skip=$((2 * 6057)) count=5 status=none)" = "?????" ] || fail "the day of entry 3 is not folded"

step "a decryption cut off after the encrypted journal went: --check says so, the export waits for its finish"
mv "$journal/entries.dat" "$journal/entries.dat.partial"
check ""
expect_status 3 "--check of a decryption cut off"
grep -qF "entries.dat.partial present: a decryption was cut off" "$work/out" || fail "--check said: $(cat "$work/out")"
input="" run "$export_tool" --folder "$journal" -q
expect_status 1 "the export of a decryption cut off"
grep -qF "a decryption was cut off" "$work/err" && [ ! -s "$work/out" ] || fail "the export said: $(cat "$work/err")"

step "passed"
