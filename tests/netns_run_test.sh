#!/bin/sh
# netns_run_test.sh <launcher>...: two tests run side by side through the
# port tests' launcher each get a TMPDIR and a board root of their own, below
# the caller's TMPDIR and not the caller's root, both removed at their end;
# the test's exit status is the launcher's.
fail() { echo "netns_run_test: $*" >&2; exit 1; }
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkfifo "$scratch/release" "$scratch/first-started"
runs=$scratch/runs
mkdir "$runs"
export TMPDIR="$runs"
export BEXON_BOARD_ROOT="$scratch/shared-board"
report='echo "$TMPDIR $BEXON_BOARD_ROOT" > "$0"'
# The first run holds until the second has reported.
"$@" sh -c "$report"'; echo > "$1"; read line < "$2"' "$scratch/first" "$scratch/first-started" "$scratch/release" &
first=$!
read line < "$scratch/first-started"
"$@" sh -c "$report"'; echo > "$1"' "$scratch/second" "$scratch/release" || fail "second run failed"
wait $first || fail "first run failed"
"$@" sh -c 'exit 3'
status=$?
[ $status -eq 3 ] || fail "exit status 3 came back as $status"
read tmp1 board1 < "$scratch/first"
read tmp2 board2 < "$scratch/second"
for pair in "$tmp1 $board1" "$tmp2 $board2"; do
    set -- $pair
    case $1 in "$runs"/?*) ;; *) fail "TMPDIR $1 is not below $runs" ;; esac
    case $2 in "$1"/?*) ;; *) fail "board root $2 is not below $1" ;; esac
done
[ "$tmp1" != "$tmp2" ] || fail "both runs had TMPDIR $tmp1"
[ -z "$(ls -A "$runs")" ] || fail "left behind: $(ls -A "$runs")"
