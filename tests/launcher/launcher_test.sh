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

# Runs the launcher under the umask given, with nothing of this machine's environment but PATH and what
# follows; keeps its status, its standard error in $home/err, and what the stand-in recorded in $record.
launch() {
    local mask=$1
    shift
    rm -f "$record"
    set +e
    (umask "$mask" && exec env -i PATH="$PATH" HOME="$home" DISPLAY=:99 STUB_RECORD="$record" "$@" \
        sh "$launcher") >"$home/out" 2>"$home/err"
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

# A journal of n records, each record's bytes from a seed, so that copies can be told apart.
make_journal() {
    local n=$1 seed=$2
    mkdir -p "$journal"
    head -c $((6057 * n)) < <(yes "entry of $seed" | tr '\n' ' ') >"$journal/entries.dat"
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
[ "$(ls -A "$day" | tr '\n' ' ')" = "entries.dat password.dat " ] || fail "the day's backup holds $(ls -A "$day")"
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
# Where this cannot mount, as when not run as root, a stand-in for cp fails as a full disk makes it fail.
fresh_home
mkdir -p "$journal"
mounted_here=0
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=96k,mode=0700 tmpfs "$journal" 2>/dev/null; then
    mounted=$journal
    mounted_here=1
    make_journal 10 full
    how="a 96 KiB tmpfs"
else
    make_journal 10 full
    mkdir "$home/bin"
    cat >"$home/bin/cp" <<'EOF'
#!/bin/sh
# Writes part of the copy, then fails as cp does on a full disk.
for last; do :; done
[ -d "$last" ] && last=$last/entries.dat
head -c 4096 entries.dat >"$last"
echo "cp: error writing '$last': No space left on device" >&2
exit 1
EOF
    chmod +x "$home/bin/cp"
    how="a stand-in cp (no tmpfs could be mounted)"
fi
cp "$journal/entries.dat" "$home/full.dat"
if [ "$mounted_here" = 1 ]; then
    launch 077 WENDLE_JOURNAL_TODAY=2024-03-01
else
    PATH="$home/bin:$PATH" launch 077 WENDLE_JOURNAL_TODAY=2024-03-01
fi
expect_started "a full disk"
[ "$(wc -l <"$home/err")" = 1 ] && grep -q "^wendle-journal: no backup today.*entries.dat.*No space left on device" "$home/err" ||
    fail "a full disk: the launcher said \"$(cat "$home/err")\", expected one line naming the file and the reason"
[ -z "$(backups_found)" ] || fail "a full disk left the backups $(backups_found)"
cmp "$home/full.dat" "$journal/entries.dat" || fail "a full disk: the journal changed"
step "a full disk, on $how: the program starts; $(cat "$home/err")"
if [ -n "$mounted" ]; then
    umount "$mounted"
    mounted=""
fi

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
