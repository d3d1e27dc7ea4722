#!/bin/sh
# Runs a test inside the network namespace that unshare made for it: brings
# its loopback up, then runs the command. $1 is the ip tool.
ip_tool=$1
shift
"$ip_tool" link set lo up || exit 1
exec "$@"
