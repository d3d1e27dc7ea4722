#!/bin/sh
# Runs a test that binds the service's fixed ports in a temporary folder of
# its own, removed at the end: the folder is its TMPDIR and holds its board
# root (BEXON_BOARD_ROOT), so tests side by side never share the default
# "<temp dir>/bexon-board-<uid>" nor one root from the caller's environment.
# $1 is the ip tool: inside the network namespace that unshare made for the
# test, its loopback is brought up first; "-" runs the test without one.
ip_tool=$1
shift
if [ "$ip_tool" != - ]; then
    "$ip_tool" link set lo up || exit 1
fi
folder=$(mktemp -d "${TMPDIR:-/tmp}/bexon-port-test-XXXXXX") || exit 1
TMPDIR=$folder BEXON_BOARD_ROOT=$folder/board "$@"
status=$?
rm -rf "$folder"
exit $status
