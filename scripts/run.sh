#!/usr/bin/env bash
# Installs dependencies, builds and starts the service (extra args go to the service).
# SIGINT or SIGTERM ends it at any moment: during the install or the build it
# stops them and exits; the service itself is exec'd, so the signal reaches it.
set -euo pipefail
# A background job of a non-interactive shell starts with SIGINT ignored, and
# bash can neither trap nor reset a signal ignored at its start: run again
# with both signals at their defaults.
if [ -z "${BEXON_RUN_SIGNALS_RESET:-}" ]; then
  export BEXON_RUN_SIGNALS_RESET=1
  exec env --default-signal=INT,TERM bash "$0" "$@"
fi
unset BEXON_RUN_SIGNALS_RESET
cd "$(dirname "$0")/.."
child=
# Each step runs in a session of its own, so that a stop reaches the whole
# step (apt-get, cmake, the compilers), and the wait for it is interruptible.
step() {
  setsid "$@" &
  child=$!
  local status=0
  wait "$child" || status=$?
  child=
  return "$status"
}
stop() {
  if [ -n "$child" ]; then
    kill -TERM -- "-$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM
step bash scripts/install-deps.sh
BEXON_BUILD_FLAGS=(-DBEXON_BUILD_TESTS=OFF -DBEXON_BUILD_BENCH=OFF)
step env BUILD_DIR="${BUILD_DIR:-build-run}" bash scripts/build.sh "${BEXON_BUILD_FLAGS[@]}"
trap - INT TERM
cd "${BUILD_DIR:-build-run}"
# The inspector on 9980 unless the caller set BEXON_INSPECT_PORT (0 or empty: off).
export BEXON_INSPECT_PORT=${BEXON_INSPECT_PORT-9980}
exec ./BexonService "$@"
