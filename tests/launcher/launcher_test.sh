#!/usr/bin/env bash
# The launcher, run as the desktop runs it, with a stand-in for the program: the journal's folder and its
# mode under any umask, a folder that is a link, the day's backup (once a day, seven days kept, turned
# off, a full disk) and the platform chosen on a Wayland desktop.
#   launcher_test.sh <launcher configured with stub_program.sh>
set -euo pipefail
export LC_ALL=C
launcher=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/wendle-launcher.XXXXXX")
mounted=""
cleanup() {
    [ -z "$mounted" ] || umount "$mounted" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "launcher_test: FAILED: $*" >&2
    exit 1
}
step() { echo "launcher_test: $*"; }

home="" journal="" record="" status=0
# A fresh home folder for each case; the journal's folder is then $home/.local/share/wendle-journal.
fresh_home() {
    home=$(mktemp -d "$work/home.XXXXXX")
    journal=$home/.local/share/wendle-journal
    record=$home/record
}

# Runs the launcher under the umask given, with nothing of this machine's environment but PATH and the
# VAR=value words that follow, and with the arguments after "--"; keeps its status, its standard output
# and error in $home/out and $home/err, and what the stand-in recorded in $record.
launch() {
    local mask=$1
    shift
    local vars=()
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ "$#" = 0 ] || shift
    rm -f "$record"
    set +e
    (umask "$mask" && exec env -i PATH="$PATH" HOME="$home" DISPLAY=:99 STUB_RECORD="$record" "${vars[@]}" \
        sh "$launcher" "$@") >"$home/out" 2>"$home/err"
    status=$?
    set -e
}

expect_started() {
    [ "$status" = 0 ] || fail "$1: the launcher ended with status $status: $(cat "$home/err")"
    [ -f "$record" ] || fail "$1: the program was not started"
    grep -qxF "cwd=$journal" "$record" || fail "$1: the program started in $(grep cwd= "$record"), expected $journal"
}

expect_mode() {
    local mode
    mode=$(stat -c %a "$1")
    [ "$mode" = "$2" ] || fail "$3: ${1#"$home"/} has mode $mode, expected $2"
}

expect_no_stderr() {
    [ ! -s "$home/err" ] || fail "$1: the launcher said \"$(cat "$home/err")\""
}

# A journal of n records, each record's text from a seed, so that copies can be told apart, and rated
# Average, so that a restore finds nothing odd in it.
make_journal() {
    local n=$1 seed=$2 i
    mkdir -p "$journal"
    for ((i = 1; i <= n; i++)); do
        head -c 6055 < <(yes "entry $i of $seed" | tr '\n' ' ')
        printf '\003\000'
    done >"$journal/entries.dat"
}

backups_found() { (cd "$journal/backups" 2>/dev/null && ls -A | tr '\n' ' ') || true; }

# --- The folder ---------------------------------------------------------------------------------------
# Made private from the start: under a loose umask the launcher's own umask is in force when the folder
# and the folders above it are made (a chmod afterwards would leave those open), and the program inherits
# it, so whatever it creates is the user's alone.
for mask in 077 022 000; do
    fresh_home
    launch "$mask"
    expect_started "umask $mask"
    expect_no_stderr "umask $mask"
    expect_mode "$journal" 700 "umask $mask"
    expect_mode "$home/.local" 700 "umask $mask"
    expect_mode "$home/.local/share" 700 "umask $mask"
    grep -qxF "umask=0077" "$record" || fail "umask $mask: the program started with $(grep umask= "$record")"
    [ ! -e "$journal/backups" ] || fail "umask $mask: a first start, with no journal yet, made a backup"
done
step "a new journal folder is 0700 under umask 077, 022 and 000, and the program runs under umask 077"

fresh_home
mkdir -p -m 0755 "$journal"
launch 022
expect_started "an open folder"
expect_mode "$journal" 700 "an open folder"
step "an existing folder open to others is made 0700"

# A folder that is a link is refused: neither it nor what it points to is touched, and nothing starts.
fresh_home
mkdir -p -m 0755 "$home/elsewhere" "$home/.local/share"
ln -s "$home/elsewhere" "$journal"
launch 022
[ "$status" = 1 ] || fail "a linked folder: the launcher ended with status $status, expected 1"
[ ! -f "$record" ] || fail "a linked folder: the program was started"
[ "$(wc -l <"$home/err")" = 1 ] && grep -qF "$journal is a symbolic link" "$home/err" ||
    fail "a linked folder: the launcher said \"$(cat "$home/err")\""
expect_mode "$home/elsewhere" 755 "a linked folder"
[ -z "$(ls -A "$home/elsewhere")" ] || fail "a linked folder: files appeared in the link's target"
step "a journal folder that is a symbolic link: $(cat "$home/err")"

# Without a display: one line, status 1, nothing made.
fresh_home
set +e
env -i PATH="$PATH" HOME="$home" STUB_RECORD="$record" sh "$launcher" >"$home/out" 2>"$home/err"
status=$?
set -e
[ "$status" = 1 ] && [ ! -s "$home/out" ] && [ "$(wc -l <"$home/err")" = 1 ] && grep -q '^wendle-journal: no display' "$home/err" ||
    fail "without a display: status $status, \"$(cat "$home/out" "$home/err")\""
! grep -q xvfb "$home/err" || fail "without a display the launcher still suggests Xvfb: $(cat "$home/err")"
[ ! -e "$home/.local" ] && [ ! -f "$record" ] || fail "without a display the launcher still made the folder or started"
step "without a display: $(cat "$home/err")"

# --- Backups ------------------------------------------------------------------------------------------
# Two starts on one day: one backup, the copy of the journal as the first start found it, with the
# password file; private, and nothing left under a partial name.
fresh_home
make_journal 3 first
printf '%-20s' secret >"$journal/password.dat"
cp "$journal/entries.dat" "$home/first-entries.dat"
launch 077 WENDLE_JOURNAL_TODAY=2024-03-01
expect_started "the first start of the day"
expect_no_stderr "the first start of the day"
make_journal 4 second
launch 077 WENDLE_JOURNAL_TODAY=2024-03-01
expect_started "the second start of the day"
[ "$(backups_found)" = "2024-03-01 " ] || fail "two starts on one day left the backups $(backups_found)"
day=$journal/backups/2024-03-01
cmp "$home/first-entries.dat" "$day/entries.dat" || fail "the day's backup is not the journal of the first start"
cmp "$journal/password.dat" "$day/password.dat" || fail "the day's backup has not the password file"
[ "$(ls -A "$day" | tr '\n' ' ')" = "entries.dat entries.stamp password.dat " ] || fail "the day's backup holds $(ls -A "$day")"
expect_mode "$journal/backups" 700 "the backups"
expect_mode "$day" 700 "the day's backup"
expect_mode "$day/entries.dat" 600 "the day's backup"
expect_mode "$day/password.dat" 600 "the day's backup"
step "two starts on one day: one backup, of the first, 0700 and 0600"

# Eight days: the last seven kept, each the journal of its day; without a password file none is copied.
fresh_home
for d in 1 2 3 4 5 6 7 8; do
    make_journal "$d" "day $d"
    cp "$journal/entries.dat" "$home/day$d.dat"
    launch 022 WENDLE_JOURNAL_TODAY=2024-02-2$d
    expect_started "day $d"
    expect_no_stderr "day $d"
done
[ "$(backups_found)" = "2024-02-22 2024-02-23 2024-02-24 2024-02-25 2024-02-26 2024-02-27 2024-02-28 " ] ||
    fail "eight days left the backups $(backups_found)"
for d in 2 8; do
    cmp "$home/day$d.dat" "$journal/backups/2024-02-2$d/entries.dat" || fail "the backup of day $d is not that day's journal"
    [ ! -e "$journal/backups/2024-02-2$d/password.dat" ] || fail "a password file appeared in the backup of day $d"
done
step "eight days: the last seven kept"

# A partial copy left by a crash, of another day, is not kept as a backup.
mkdir "$journal/backups/2024-02-29.partial"
: >"$journal/backups/2024-02-29.partial/entries.dat"
launch 077 WENDLE_JOURNAL_TODAY=2024-03-01
expect_started "a partial copy left before"
[ "$(backups_found)" = "2024-02-23 2024-02-24 2024-02-25 2024-02-26 2024-02-27 2024-02-28 2024-03-01 " ] ||
    fail "after a partial copy the backups are $(backups_found)"
step "a partial copy of an earlier start is removed"

# Turned off: none made, and none removed.
fresh_home
make_journal 2 off
launch 077 WENDLE_JOURNAL_BACKUPS=0 WENDLE_JOURNAL_TODAY=2024-03-01
expect_started "backups off"
expect_no_stderr "backups off"
[ ! -e "$journal/backups" ] || fail "WENDLE_JOURNAL_BACKUPS=0 still made $(backups_found)"
step "WENDLE_JOURNAL_BACKUPS=0: no backup"

# A day that is not a date is not made into a folder's name.
launch 077 WENDLE_JOURNAL_TODAY=../../x
expect_started "a bad date"
[ ! -e "$journal/backups" ] && [ ! -e "$home/.local/x" ] || fail "WENDLE_JOURNAL_TODAY=../../x made a folder"
grep -q 'not a date' "$home/err" || fail "a bad date: the launcher said \"$(cat "$home/err")\""
step "a bad date: $(cat "$home/err")"

# A full disk: the journal's folder on a small tmpfs that holds the journal but not a second copy of it.
# Mounting needs root, which the suite runs as; elsewhere the store's own tests give the copy ENOSPC.
fresh_home
mkdir -p "$journal"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=96k,mode=0700 tmpfs "$journal" 2>/dev/null; then
    mounted=$journal
    make_journal 10 full
    cp "$journal/entries.dat" "$home/full.dat"
    launch 077 WENDLE_JOURNAL_TODAY=2024-03-01
    expect_started "a full disk"
    [ "$(wc -l <"$home/err")" = 1 ] && grep -q "^wendle-journal: no backup today.*entries.dat.*No space left on device" "$home/err" ||
        fail "a full disk: the launcher said \"$(cat "$home/err")\", expected one line naming the file and the reason"
    [ -z "$(backups_found)" ] || fail "a full disk left the backups $(backups_found)"
    cmp "$home/full.dat" "$journal/entries.dat" || fail "a full disk: the journal changed"
    # The program is told too, so that it can say so in its window.
    grep -qF "WENDLE_JOURNAL_BACKUP_FAILED=cannot write $journal/backups/2024-03-01.partial/entries.dat: No space left on device" "$record" ||
        fail "a full disk: the program was started with $(grep BACKUP_FAILED "$record")"
    step "a full disk, on a 96 KiB tmpfs: the program starts and is told; $(cat "$home/err")"
    umount "$mounted"
    mounted=""
else
    step "a full disk: skipped, no tmpfs could be mounted here"
fi

# A backup that works leaves the program nothing to tell, and a note of the user's own is not passed on.
fresh_home
make_journal 2 told
launch 077 WENDLE_JOURNAL_TODAY=2024-03-01 WENDLE_JOURNAL_BACKUP_FAILED=forged
grep -qxF "WENDLE_JOURNAL_BACKUP_FAILED=(unset)" "$record" || fail "a good backup: $(grep BACKUP_FAILED "$record")"
step "a backup that works: the program is told nothing"

# A journal that has not changed since the newest backup is not copied again: the days share one file.
# Seven kept of eight days, all one copy.
fresh_home
make_journal 5 unchanged
for d in 1 2 3 4 5 6 7 8; do
    launch 077 WENDLE_JOURNAL_TODAY=2024-04-0$d
    expect_started "unchanged, day $d"
    expect_no_stderr "unchanged, day $d"
done
[ "$(backups_found)" = "2024-04-02 2024-04-03 2024-04-04 2024-04-05 2024-04-06 2024-04-07 2024-04-08 " ] ||
    fail "eight days of an unchanged journal left the backups $(backups_found)"
inodes=$(stat -c %i "$journal"/backups/*/entries.dat | sort -u | wc -l)
[ "$inodes" = 1 ] || fail "seven days of an unchanged journal take $inodes copies"
cmp "$journal/entries.dat" "$journal/backups/2024-04-08/entries.dat" || fail "the shared copy is not the journal"
[ "$(stat -c %i "$journal/entries.dat")" != "$(stat -c %i "$journal/backups/2024-04-08/entries.dat")" ] ||
    fail "the backup is the journal's own file, which the program writes in place"
# One changed byte, and the next day has a copy of its own.
printf 'X' | dd of="$journal/entries.dat" bs=1 seek=100 conv=notrunc status=none
launch 077 WENDLE_JOURNAL_TODAY=2024-04-09
cmp "$journal/entries.dat" "$journal/backups/2024-04-09/entries.dat" || fail "a changed journal: the backup is not it"
[ "$(stat -c %i "$journal/backups/2024-04-09/entries.dat")" != "$(stat -c %i "$journal/backups/2024-04-08/entries.dat")" ] ||
    fail "a changed journal was not copied"
step "an unchanged journal: eight days, seven kept, one copy; a changed one is copied"

# A link planted as the day's backup folder: no backup, one line, and what it points to is untouched.
fresh_home
make_journal 2 planted
mkdir -p "$journal/backups" "$home/outside"
echo "not a backup" >"$home/outside/entries.dat"
touch -d 2001-01-01 "$home/outside/entries.dat" "$home/outside"
before=$(stat -c '%Y %Z %s' "$home/outside/entries.dat" "$home/outside")
ln -s "$home/outside" "$journal/backups/2024-03-01"
launch 077 WENDLE_JOURNAL_TODAY=2024-03-01
expect_started "a linked day"
grep -q "no backup today.*backups/2024-03-01: it is a symbolic link, not a folder" "$home/err" ||
    fail "a linked day: the launcher said \"$(cat "$home/err")\""
[ "$(stat -c '%Y %Z %s' "$home/outside/entries.dat" "$home/outside")" = "$before" ] && [ "$(ls -A "$home/outside")" = entries.dat ] ||
    fail "a linked day: the folder it points to changed"
said=$(cat "$home/err")
# An old day that is a link is removed as a link when it falls out of the seven.
rm "$journal/backups/2024-03-01"
ln -s "$home/outside" "$journal/backups/2024-02-01"
for d in 1 2 3 4 5 6 7; do launch 077 WENDLE_JOURNAL_TODAY=2024-03-0$d; done
[ ! -e "$journal/backups/2024-02-01" ] && [ ! -L "$journal/backups/2024-02-01" ] || fail "an old linked day was kept"
[ "$(stat -c '%Y %Z %s' "$home/outside/entries.dat" "$home/outside")" = "$before" ] ||
    fail "removing an old linked day changed what it points to"
step "a link as a backup's folder: $said"

# --- The command line ---------------------------------------------------------------------------------
# --help and --version need no display, make no folder and start nothing.
for option in --help -h --version; do
    fresh_home
    set +e
    env -i PATH="$PATH" HOME="$home" STUB_RECORD="$record" sh "$launcher" "$option" >"$home/out" 2>"$home/err"
    status=$?
    set -e
    [ "$status" = 0 ] && [ ! -s "$home/err" ] || fail "$option: status $status, \"$(cat "$home/err")\""
    [ ! -f "$record" ] && [ ! -e "$home/.local" ] || fail "$option started the program or made the folder"
done
launch 077 -- --help
grep -q -- "--list-backups" "$home/out" && grep -q -- "--restore DAY" "$home/out" || fail "--help says \"$(cat "$home/out")\""
launch 077 -- --version
grep -qx "wendle-journal [0-9][0-9.]*" "$home/out" || fail "--version says \"$(cat "$home/out")\""
launch 077 -- --frobnicate
[ "$status" = 2 ] && [ ! -f "$record" ] && grep -q 'unknown argument "--frobnicate"; see --help' "$home/err" ||
    fail "an unknown option: status $status, \"$(cat "$home/err")\""
step "--help, --version and a wrong option start nothing: $(cat "$home/err")"

# --list-backups: the days with their entry counts, without a display and without starting the program.
fresh_home
make_journal 3 listed
printf '%-20s' secret >"$journal/password.dat"
launch 077 WENDLE_JOURNAL_TODAY=2024-05-01
make_journal 5 listed-later
rm "$journal/password.dat"
launch 077 WENDLE_JOURNAL_TODAY=2024-05-02
set +e
env -i PATH="$PATH" HOME="$home" STUB_RECORD="$record" sh "$launcher" --list-backups >"$home/out" 2>"$home/err"
status=$?
set -e
rm -f "$record"
[ "$status" = 0 ] || fail "--list-backups: status $status, $(cat "$home/err")"
[ "$(cat "$home/out")" = "2024-05-01  3 entries, with a password
2024-05-02  5 entries" ] || fail "--list-backups says \"$(cat "$home/out")\""
step "--list-backups: $(tr '\n' ';' <"$home/out")"

# --restore: the backup's journal and password in place, the journal as it was kept, its redo and draft
# files gone; no window.
cp "$journal/entries.dat" "$home/five.dat"
: >"$journal/entries.draft"
launch 077 WENDLE_JOURNAL_TODAY=2024-05-03 -- --restore 2024-05-01
[ "$status" = 0 ] && [ ! -f "$record" ] || fail "--restore: status $status, $(cat "$home/err")"
cmp "$journal/entries.dat" "$journal/backups/2024-05-01/entries.dat" || fail "--restore: the journal is not the backup"
[ "$(head -c 6 "$journal/password.dat")" = secret ] || fail "--restore: the backup's password file is not back"
cmp "$home/five.dat" "$journal/backups/2024-05-03-before-restore/entries.dat" || fail "--restore: the journal as it was is not kept"
[ ! -e "$journal/entries.draft" ] && [ ! -e "$journal/entries.redo" ] || fail "--restore left the replaced journal's draft"
grep -q "Restored the backup 2024-05-01: 3 entries" "$home/out" && grep -q "kept as the backup 2024-05-03-before-restore" "$home/out" ||
    fail "--restore says \"$(cat "$home/out")\""
expect_mode "$journal/entries.dat" 600 "--restore"
step "--restore: $(tr '\n' ' ' <"$home/out")"

# Refused while the journal is open in a program, which holds the folder's lock; nothing changes.
cp "$journal/entries.dat" "$home/open.dat"
exec 9<"$journal"
flock -n 9 || fail "cannot take the folder's lock for the test"
launch 077 WENDLE_JOURNAL_TODAY=2024-05-03 -- --restore 2024-05-02
exec 9<&-
[ "$status" = 1 ] && grep -q "is open in Wendle Journal; quit it (File, Exit) and restore again" "$home/err" ||
    fail "--restore while open: status $status, \"$(cat "$home/err")\""
cmp "$home/open.dat" "$journal/entries.dat" || fail "--restore while open changed the journal"
step "--restore while the journal is open: $(cat "$home/err")"

# A damaged backup, one that no start could have left, is refused by name; so is a day that is no backup.
printf 'torn' >>"$journal/backups/2024-05-02/entries.dat"
launch 077 WENDLE_JOURNAL_TODAY=2024-05-03 -- --restore 2024-05-02
[ "$status" = 1 ] && grep -q "the backup 2024-05-02 is damaged and was not restored" "$home/err" && grep -q "not counted as an entry" "$home/err" ||
    fail "a damaged backup: status $status, \"$(cat "$home/err")\""
cmp "$home/open.dat" "$journal/entries.dat" || fail "a damaged backup changed the journal"
said=$(head -n 1 "$home/err")
for day in 2023-01-01 ../2024-05-01 ""; do
    launch 077 -- --restore "$day"
    [ "$status" != 0 ] || fail "--restore \"$day\" did not fail"
done
cmp "$home/open.dat" "$journal/entries.dat" || fail "a restore of no backup changed the journal"
step "a damaged backup: $said"

# A backup of nothing but zero bytes is restored only with the person's word, which the refusal tells.
cp "$journal/entries.dat" "$home/before-zeros.dat"
rm "$journal/backups/2024-05-02/entries.dat"
head -c $((6057 * 2)) /dev/zero >"$journal/backups/2024-05-02/entries.dat"
launch 077 WENDLE_JOURNAL_TODAY=2024-05-04 -- --restore 2024-05-02
[ "$status" = 1 ] && grep -qF "holds 2 entries of nothing but zero bytes" "$home/err" &&
    grep -qF "wendle-journal --restore 2024-05-02 --even-if-zeros" "$home/err" ||
    fail "a backup of zero bytes: status $status, \"$(cat "$home/err")\""
cmp "$home/before-zeros.dat" "$journal/entries.dat" || fail "a refused backup of zero bytes changed the journal"
said=$(cat "$home/err")
launch 077 WENDLE_JOURNAL_TODAY=2024-05-04 -- --restore 2024-05-02 --even-if-zeros
[ "$status" = 0 ] && cmp "$journal/entries.dat" "$journal/backups/2024-05-02/entries.dat" ||
    fail "--even-if-zeros: status $status, \"$(cat "$home/err")\""
launch 077 -- --restore 2024-05-02 --zeros
[ "$status" = 2 ] || fail "--restore with a word that is not --even-if-zeros: status $status"
step "a backup of zero bytes: $said"

# --- The platform ----------------------------------------------------------------------------------
# With an X display (on a Wayland desktop, XWayland's) the program is run on it, unless the user chose.
fresh_home
launch 077 WAYLAND_DISPLAY=wayland-0
expect_started "Wayland with XWayland"
grep -qxF "QT_QPA_PLATFORM=xcb" "$record" || fail "with DISPLAY set: $(grep QT_QPA "$record")"
launch 077 WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland
grep -qxF "QT_QPA_PLATFORM=wayland" "$record" || fail "a platform chosen: $(grep QT_QPA "$record")"
set +e
env -i PATH="$PATH" HOME="$home" WAYLAND_DISPLAY=wayland-0 STUB_RECORD="$record" sh "$launcher" 2>"$home/err"
status=$?
set -e
expect_started "Wayland alone"
grep -qxF "QT_QPA_PLATFORM=(unset)" "$record" || fail "Wayland without XWayland: $(grep QT_QPA "$record")"
step "QT_QPA_PLATFORM: xcb where DISPLAY is set, the user's own choice kept, none set without DISPLAY"
