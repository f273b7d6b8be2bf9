#!/usr/bin/env bash
# One journal on two machines through the real sync tool: two Syncthing instances on this machine share
# the journal's folder, and the program runs on either side as a person runs it.
#   1. The link cut, the laptop (side a) adds a line to entry 3 and the desktop (side b) to entry 2, and
#      writes a new entry 4. Joined again, Syncthing keeps one side's entries.dat and makes a conflict copy
#      of the other's; the next start on side a merges the copy, tells the person, moves it into backups/,
#      and the merged journal goes back to side b.
#   2. The desktop has typed into entry 4 and not stored it when the laptop's change to entry 3 arrives
#      and Syncthing puts it in the place of entries.dat under the running program; the desktop's next
#      store (cmdPrevious) keeps the laptop's change and its own text, tells the person, and shows entry 3
#      as the laptop wrote it.
#   3. The link cut again, both sides write on in entry 4; the desktop's next start keeps the version of
#      its entries.dat as entry 4 and the other as entry 5 after it, with a line saying where it came from.
# Each journal file is checked byte for byte on both sides. The test also prints how long Syncthing took
# to carry a change and to make the conflict copy, and the names it gave the copies.
#   synced_folder.sh <program>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/syncthing.sh"

a=$st_folder_a
b=$st_folder_b

day1=Friday date1="January 01, 2027" text1="New year, and the journal in a synced folder." rating1=5
day2=Saturday date2="January 02, 2027" text2="Written on the laptop before the trip." rating2=0
day3=Sunday date3="January 03, 2027" text3="The last entry before the link is cut." rating3=-2
laptop3=" Laptop: back home."
desktop2=" Desktop: the trip was short."
desktop4="Desktop: a new day."
typed4=" Typed on the desktop while the laptop synced."
laptop3b=" And a line more from the laptop."

# Today as the program stamps a new entry in this locale: "Saturday" and "January 02, 2027".
today() { date +'%A|%B %d, %Y'; }

# The day and date that entry n of a journal file holds, as "day|date", without the fill.
stored_stamp() {
    local file=$1 n=$2 day date
    day=$(dd if="$file" bs=1 skip=$(((n - 1) * 6057)) count=20 2>/dev/null)
    date=$(dd if="$file" bs=1 skip=$(((n - 1) * 6057 + 20)) count=35 2>/dev/null)
    printf '%s|%s\n' "${day%"${day##*[! ]}"}" "${date%"${date##*[! ]}"}"
}

same_file() { cmp -s "$1" "$2"; }

# Entry n's text as a journal file holds it, without the fill.
stored_text() {
    local text
    text=$(dd if="$1" bs=1 skip=$((($2 - 1) * 6057 + 55)) count=6000 2>/dev/null | tr -d '\0')
    printf '%s\n' "${text%"${text##*[! ]}"}"
}

# Compares a journal file with the records on standard input, first entry by entry, so that a failure
# names the entry whose change was lost and what it holds, then byte for byte.
expect_journal() {
    local file=$1 what=$2 n count
    cat >"$e2e_dir/expected-journal"
    count=$(($(stat -c %s "$e2e_dir/expected-journal") / 6057))
    for ((n = 1; n <= count; n++)); do
        [ "$(stored_text "$file" "$n")" = "$(stored_text "$e2e_dir/expected-journal" "$n")" ] ||
            fail "$what: entry $n of ${file##*/} holds \"$(stored_text "$file" "$n")\", expected \"$(stored_text "$e2e_dir/expected-journal" "$n")\""
    done
    expect_file_bytes "$file" "$what" <"$e2e_dir/expected-journal"
}
ms_since() { echo $(((${EPOCHREALTIME/[.,]/} - $1) / 1000)); }
now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# cmdPrevious, and the window named like $1 after it.
previous_entry() {
    # cmdPrevious lies in Panel3D4 at 360, 5160 of the client area.
    click_control $((360 + 120)) $((5160 + 120)) 3975 495
    wait_window "$1"
}

# Waits for a message of the program or for a window whose name matches; answers the message with Enter,
# and sets told to whether one came. Only for a window that is not shown before the message is answered.
await_told() {
    local deadline=$((SECONDS + e2e_wait))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if found=$(find_windows --name '^Wendle Journal 95$' | head -n 1) && [ -n "$found" ]; then
            wait_dialog "Wendle Journal 95"
            xdotool key Return
            told=told
            return 0
        fi
        if [ -n "$(find_windows --name "$1" | head -n 1)" ]; then
            told=untold
            return 0
        fi
        sleep 0.1
    done
    fail "waited ${e2e_wait}s for a message or a window named like \"$1\""
}

# Goes past the title window, and past a message the start puts up before the journal window.
start_told() {
    start_and_press_ok "$1"
    await_told '^Wendle Journal Entry'
}

start_x
start_syncthing_pair

# The journal, written on the laptop by an earlier version of itself, and opened there once by the
# program, which looks at every record as it loads it.
{
    record_bytes "$day1" "$date1" "$text1" "$rating1"
    record_bytes "$day2" "$date2" "$text2" "$rating2"
    record_bytes "$day3" "$date3" "$text3" "$rating3"
} >"$a/entries.dat"
start_and_press_ok "$a"
wait_window '^Wendle Journal Entry  3/ 3$'
choose_menu f x
wait_exit
cp "$a/entries.dat" "$e2e_dir/first.dat"

started=$(now_us)
st_scan a
wait_synced "entries.dat on side b" same_file "$a/entries.dat" "$b/entries.dat"
carried=$(ms_since "$started")
step "MEASURE: Syncthing carried the new journal from a to b in $carried ms after the scan"
# Each side's base has a name of its own, and the sync tool carries it to the other side as it is.
for base in "$a"/entries.base-*; do
    [ -e "$base" ] || continue
    wait_synced "${base##*/} on side b" same_file "$base" "$b/${base##*/}"
done
# What the person sees on the desktop before the trip: the laptop's journal.
expect_file_bytes "$b/entries.dat" "side b before the link is cut" <"$e2e_dir/first.dat"

# ---- 1. Two sides changed apart, then joined.
st_pause

start_and_press_ok "$a"
wait_window '^Wendle Journal Entry  3/ 3$'
click_text3
xdotool key ctrl+End
type_text "$laptop3"
choose_menu f x
wait_exit
step "side a: a line added to entry 3"

start_and_press_ok "$b"
wait_window '^Wendle Journal Entry  3/ 3$'
previous_entry '^Wendle Journal Entry  2/ 3$'
click_text3
xdotool key ctrl+End
type_text "$desktop2"
stamp_before=$(today)
choose_menu f n
wait_window '^Wendle Journal Entry  4/ 4$'
stamp_after=$(today)
type_text "$desktop4"
choose_menu f x
wait_exit
step "side b: a line added to entry 2, and entry 4 written"
stamp=$(stored_stamp "$b/entries.dat" 4)
[ "$stamp" = "$stamp_before" ] || [ "$stamp" = "$stamp_after" ] ||
    fail "entry 4 on side b is stamped \"$stamp\", expected \"$stamp_before\""

merged() {
    record_bytes "$day1" "$date1" "$text1" "$rating1"
    record_bytes "$day2" "$date2" "$text2$desktop2" "$rating2"
    record_bytes "$day3" "$date3" "$text3$1" "$rating3"
    record_bytes "${stamp%%|*}" "${stamp#*|}" "$desktop4$2" 0
}

has_conflict_copy() { [ -n "$(conflict_copies "$1")" ]; }
both_hold_conflict() {
    has_conflict_copy "$a" && has_conflict_copy "$b" && same_file "$a/entries.dat" "$b/entries.dat" &&
        [ "$(conflict_copies "$a")" = "$(conflict_copies "$b")" ]
}
# The same, asking both sides to scan again every few seconds meanwhile: with the watcher off, a scan
# asked while a folder is still coming back from its pause may find nothing to do, and on a loaded
# machine (two cores and the sanitizers) that is what happens.
last_scan=0
both_hold_conflict_rescanning() {
    both_hold_conflict && return 0
    if [ $((SECONDS - last_scan)) -ge 3 ]; then
        st_scan a
        st_scan b
        last_scan=$SECONDS
    fi
    return 1
}
st_resume
started=$(now_us)
st_scan a
st_scan b
last_scan=$SECONDS
e2e_wait=60 wait_synced "a conflict copy of entries.dat on both sides" both_hold_conflict_rescanning
step "MEASURE: Syncthing made the conflict copy and carried it to both sides in $(ms_since "$started") ms after the join"
step "conflict copies of Syncthing on side a: $(all_conflict_copies "$a" | tr '\n' ' ')"
copy=$(conflict_copies "$a")
# Whose version Syncthing kept: the copy is named after a device, and holds one side's entry 4 or not.
loser=a
[ "$(stat -c %s "$a/$copy")" = $((3 * 6057)) ] || loser=b
step "the conflict copy holds side $loser's journal; device ids: a $(cut -c1-7 "$e2e_dir/st-a.id"), b $(cut -c1-7 "$e2e_dir/st-b.id")"
step "files on side a: $(find "$a" -path "$a/.stfolder" -prune -o -type f -printf '%P ' | sort)"
[ "$(wc -l <<<"$copy")" = 1 ] || fail "expected one conflict copy of entries.dat, found: $copy"
[[ $copy =~ ^entries\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}\.dat$ ]] ||
    fail "the conflict copy is named \"$copy\", not entries.sync-conflict-YYYYMMDD-HHMMSS-DEVICE7.dat"

# The next start on the laptop finds the copy beside the journal and merges it.
start_told "$a"
wait_window '^Wendle Journal Entry '
shown=$(window_name)
choose_menu f x
wait_exit
[ "$shown" = "Wendle Journal Entry  4/ 4" ] ||
    fail "the start on side a shows \"$shown\", expected entry 4 of 4: the conflict copy $copy merged at start; it is $([ -e "$a/$copy" ] && echo "still beside entries.dat" || echo "gone")"
[ -z "$(conflict_copies "$a")" ] || fail "the start on side a left the conflict copy beside entries.dat: $copy"
expect_journal "$a/entries.dat" "side a after the merge at start" < <(merged "$laptop3" "")
[ -f "$a/backups/$copy" ] || fail "the conflict copy $copy is not in backups/ on side a"
[ "$told" = told ] || fail "the start that merged the conflict copy told the person nothing"
step "the start on side a merged the conflict copy and said so"

st_scan a
gone_and_same() { [ -z "$(conflict_copies "$b")" ] && same_file "$a/entries.dat" "$b/entries.dat"; }
wait_synced "the merged journal on side b" gone_and_same
expect_journal "$b/entries.dat" "side b after the merge came back" < <(merged "$laptop3" "")

# ---- 2. The laptop's change arrives under the desktop's running program.
start_and_press_ok "$b"
wait_window '^Wendle Journal Entry  4/ 4$'
click_text3
xdotool key ctrl+End
type_text "$typed4"
set_aside
# lib.sh works one program at a time: what it needs to take this one back after the laptop's run.
desktop_status=$app_status
step "side b: typed into entry 4, not stored"

start_and_press_ok "$a"
wait_window '^Wendle Journal Entry  4/ 4$'
previous_entry '^Wendle Journal Entry  3/ 4$'
click_text3
xdotool key ctrl+End
type_text "$laptop3b"
choose_menu f x
wait_exit
step "side a: a line more in entry 3"
started=$(now_us)
st_scan a
wait_synced "side a's entry 3 in side b's entries.dat" same_file "$a/entries.dat" "$b/entries.dat"
step "MEASURE: Syncthing carried the change from a to b in $(ms_since "$started") ms after the scan"

# Back to the desktop, still running: cmdPrevious (at 360, 5160 in Panel3D4) stores entry 4 before it
# shows entry 3.
app_pid=$aside_pid app_wrapper_pid=$aside_wrapper_pid app_status=$desktop_status
aside_pid="" aside_wrapper_pid=""
echo "$app_pid" >"$e2e_dir/app.pid"
rm -f "$e2e_dir/aside.pid"
wait_window '^Wendle Journal Entry  4/ 4$'
click_control $((360 + 120)) $((5160 + 120)) 3975 495
# The entry is shown anew before the message comes, so the window's name tells nothing: the message is
# waited for.
message_up() { [ -n "$(find_windows --name '^Wendle Journal 95$' | head -n 1)" ]; }
wait_for "the message that side b's journal was changed from outside (the look before a store)" message_up
wait_dialog "Wendle Journal 95"
xdotool key Return
wait_window '^Wendle Journal Entry  3/ 4$'
click_text3
shown=$(window_text)
[ "$shown" = "$text3$laptop3$laptop3b" ] ||
    fail "side b shows entry 3 as \"$shown\", expected the laptop's \"$text3$laptop3$laptop3b\""
step "side b shows the laptop's entry 3"
choose_menu f x
wait_exit
expect_journal "$b/entries.dat" "side b after its store over the file Syncthing put in place" < <(
    merged "$laptop3$laptop3b" "$typed4")
step "side b kept the laptop's change and its own, and said so"

st_scan b
wait_synced "side b's store on side a" same_file "$a/entries.dat" "$b/entries.dat"
expect_journal "$a/entries.dat" "side a at the end" < <(merged "$laptop3$laptop3b" "$typed4")

# ---- 3. Both sides wrote on in the same entry while the link was cut.
st_pause
ending_a=" The laptop's ending."
ending_b=" The desktop's ending."
for side in a b; do
    folder=$a ending=$ending_a
    [ "$side" = a ] || folder=$b ending=$ending_b
    start_and_press_ok "$folder"
    wait_window '^Wendle Journal Entry  4/ 4$'
    click_text3
    xdotool key ctrl+End
    type_text "$ending"
    choose_menu f x
    wait_exit
    step "side $side: a line added to entry 4"
done
st_resume
st_scan a
st_scan b
last_scan=$SECONDS
e2e_wait=60 wait_synced "a conflict copy of entries.dat on both sides" both_hold_conflict_rescanning
copy=$(conflict_copies "$b")
won=$ending_b lost=$ending_a
[[ $(stored_text "$b/entries.dat" 4) == *"$ending_b" ]] || won=$ending_a lost=$ending_b
step "Syncthing kept the entry 4 ending in \"$won\" in entries.dat, and made $copy of the other"

# This time the desktop's start merges: the journal's version stays entry 4, and the other side's follows
# it as entry 5, its text beginning with a line that says where it came from.
start_told "$b"
wait_window '^Wendle Journal Entry '
shown=$(window_name)
choose_menu f x
wait_exit
[ "$shown" = "Wendle Journal Entry  5/ 5" ] ||
    fail "the start on side b shows \"$shown\", expected entry 5 of 5: both versions of entry 4 kept; entry 4 holds \"$(stored_text "$b/entries.dat" 4)\", the conflict copy $copy is $([ -e "$b/$copy" ] && echo "still beside entries.dat" || echo "gone")"
head -c $((4 * 6057)) "$b/entries.dat" >"$e2e_dir/first-four.dat"
expect_journal "$e2e_dir/first-four.dat" "entries 1 to 4 on side b after keeping both" < <(
    merged "$laptop3$laptop3b" "$typed4$won")
[ "$(stat -c %s "$b/entries.dat")" = $((5 * 6057)) ] || fail "side b's entries.dat is not 5 entries long"
kept=$(stored_text "$b/entries.dat" 5)
first_line=${kept%%$'\r\n'*}
[ -n "$first_line" ] && [ "$kept" = "$first_line"$'\r\n'"$desktop4$typed4$lost" ] ||
    fail "entry 5 on side b holds \"$kept\", expected a line naming where it came from, then \"$desktop4$typed4$lost\""
step "entry 5 begins with \"$first_line\""
[ -z "$(conflict_copies "$b")" ] || fail "the start on side b left the conflict copy beside entries.dat: $copy"
[ -f "$b/backups/$copy" ] || fail "the conflict copy $copy is not in backups/ on side b"
[ "$told" = told ] || fail "the start that kept both versions of entry 4 told the person nothing"
st_scan b
wait_synced "the journal of both versions on side a" same_file "$a/entries.dat" "$b/entries.dat"
step "MEASURE: whole run $SECONDS s"
