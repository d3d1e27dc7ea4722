#!/usr/bin/env bash
# Installs dependencies, builds and starts the service (extra args go to the service).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BEXON_BUILD_FLAGS=(-DBEXON_BUILD_TESTS=OFF -DBEXON_BUILD_BENCH=OFF)
BUILD_DIR=${BUILD_DIR:-build-run} bash scripts/build.sh "${BEXON_BUILD_FLAGS[@]}"
cd "${BUILD_DIR:-build-run}"
# The inspector on 9980 unless the caller set BEXON_INSPECT_PORT (0 or empty: off).
export BEXON_INSPECT_PORT=${BEXON_INSPECT_PORT-9980}
exec ./BexonService "$@"
