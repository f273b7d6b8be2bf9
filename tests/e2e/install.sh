#!/usr/bin/env bash
# `cmake --install` into a fresh prefix gives the program, the launcher, a valid desktop entry that starts
# the launcher by its path, valid AppStream metainfo and the icon, and leaves the build folder's
# install_manifest.txt (what uninstalling reads) as it was; the launcher refuses to start without a
# display and otherwise starts the program in the journal folder of the data-folder rule, private to the
# user.
#   install.sh <program> <cmake> <build folder>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cmake_command=$2
build=$3
sources="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
need_tools desktop-file-validate appstreamcli

manifest_before=$(sha256sum "$build/install_manifest.txt" 2>/dev/null || echo none)
prefix="$e2e_dir/prefix"
# Only the program's component: its list of files goes to install_manifest_wendle-journal.txt.
"$cmake_command" --install "$build" --prefix "$prefix" --component wendle-journal >"$e2e_dir/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$e2e_dir/install.log")"
[ "$(sha256sum "$build/install_manifest.txt" 2>/dev/null || echo none)" = "$manifest_before" ] ||
    fail "the test's install changed $build/install_manifest.txt"
launcher="$prefix/bin/wendle-journal"
for program in "$launcher" "$prefix/libexec/wendle-journal/wendle-journal" \
    "$prefix/libexec/wendle-journal/wendle-journal-backup" "$prefix/bin/wendle-journal-export"; do
    [ -x "$program" ] || fail "no program ${program#"$prefix"/} in the prefix"
done
desktop="$prefix/share/applications/wendle-journal.desktop"
[ -f "$desktop" ] || fail "no desktop entry ${desktop#"$prefix"/}"
desktop-file-validate "$desktop" >"$e2e_dir/validate.out" 2>&1 || fail "the desktop entry: $(cat "$e2e_dir/validate.out")"
[ ! -s "$e2e_dir/validate.out" ] || fail "the desktop entry: $(cat "$e2e_dir/validate.out")"
for line in "Name=Wendle Journal" "GenericName=Diary" "Keywords=diary;journal;notes;" "Exec=$launcher" \
    "Icon=wendle-journal" "Categories=Office;" "Terminal=false"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry has no line \"$line\""
done
cmp -s "$sources/resources/wendle-journal.svg" "$prefix/share/icons/hicolor/scalable/apps/wendle-journal.svg" ||
    fail "the icon is not installed as share/icons/hicolor/scalable/apps/wendle-journal.svg"
metainfo="$prefix/share/metainfo/org.example.wendle_journal.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo ${metainfo#"$prefix"/}"
appstreamcli validate --no-net "$metainfo" >"$e2e_dir/appstream.out" 2>&1 || fail "the metainfo: $(cat "$e2e_dir/appstream.out")"
appstreamcli validate-tree --no-net "$prefix" >"$e2e_dir/appstream.out" 2>&1 || fail "the installed tree: $(cat "$e2e_dir/appstream.out")"
grep -qF '<launchable type="desktop-id">wendle-journal.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not name the desktop entry as its launchable"
man -l "$prefix/share/man/man1/wendle-journal-export.1.gz" >/dev/null 2>&1 || fail "no man page of the export tool"
man -l "$prefix/share/man/man1/wendle-journal.1.gz" >/dev/null 2>&1 || fail "no man page of the launcher"
# The installed launcher finds its backup helper from its own place, and needs no display for it.
"$launcher" --version | grep -qx "wendle-journal [0-9.]*" || fail "the installed launcher's --version: $("$launcher" --version 2>&1)"
env -u DISPLAY HOME="$e2e_dir/listing" XDG_DATA_HOME= "$launcher" --list-backups >"$e2e_dir/out" 2>&1 ||
    fail "the installed launcher's --list-backups: $(cat "$e2e_dir/out")"
step "installed: launcher and its man page, program, backup helper, export tool and its man page, desktop entry, metainfo, icon; install_manifest.txt untouched"

# Without a display the launcher says so in one line, and creates nothing.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$e2e_dir/home" XDG_DATA_HOME= "$launcher" >"$e2e_dir/out" 2>"$e2e_dir/err"
status=$?
set -e
[ "$status" = 1 ] || fail "without a display the launcher ended with status $status, expected 1"
[ ! -s "$e2e_dir/out" ] && [ "$(wc -l <"$e2e_dir/err")" = 1 ] && grep -q '^wendle-journal: no display' "$e2e_dir/err" ||
    fail "without a display the launcher said \"$(cat "$e2e_dir/out" "$e2e_dir/err")\", expected one line"
[ ! -e "$e2e_dir/home" ] || fail "without a display the launcher still created $e2e_dir/home"
step "without a display: $(cat "$e2e_dir/err")"

start_x

# Starts the launcher from a folder of its own with the environment given, and leaves by File, Exit.
run_launcher() {
    mkdir -p "$e2e_dir/started-from"
    start_program "$e2e_dir/started-from" env "$@" "$launcher"
    wait_title_window
    click_ok
    wait_window '^Wendle Journal Entry  1/ 1'
    choose_menu f x
    wait_exit
}

expect_journal_in() {
    local folder=$1
    [ "$(stat -c %a "$folder")" = 700 ] || fail "the journal folder $folder has mode $(stat -c %a "$folder"), expected 700"
    [ "$(stat -c %s "$folder/entries.dat" 2>/dev/null)" = 6057 ] || fail "no journal of one entry in $folder"
    [ -z "$(ls -A "$e2e_dir/started-from")" ] || fail "the launcher left files where it was started: $(ls -A "$e2e_dir/started-from")"
    step "the journal is in ${folder#"$e2e_dir"/}"
}

# An existing folder of the journal is made private too.
mkdir -p -m 0755 "$e2e_dir/data/wendle-journal"
run_launcher HOME="$e2e_dir/home" XDG_DATA_HOME="$e2e_dir/data"
expect_journal_in "$e2e_dir/data/wendle-journal"

# A relative XDG_DATA_HOME is ignored, and the folder under HOME is created.
run_launcher HOME="$e2e_dir/home" XDG_DATA_HOME=data
expect_journal_in "$e2e_dir/home/.local/share/wendle-journal"

# The next start keeps a copy of the journal as it was before the program opened it.
cp "$e2e_dir/data/wendle-journal/entries.dat" "$e2e_dir/before.dat"
run_launcher HOME="$e2e_dir/home" XDG_DATA_HOME="$e2e_dir/data" WENDLE_JOURNAL_TODAY=2024-03-01
cmp -s "$e2e_dir/before.dat" "$e2e_dir/data/wendle-journal/backups/2024-03-01/entries.dat" ||
    fail "the start after a first journal kept no backup of it in backups/2024-03-01"
step "the journal of the start before is in backups/2024-03-01"
