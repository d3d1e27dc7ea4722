#!/usr/bin/env bash
# Builds with ThreadSanitizer into build-tsan/ (BUILD_DIR overrides) and runs
# the whole test suite there; any race report fails the test that shows it.
# Extra args go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build-tsan}
bash scripts/install-deps.sh
bash scripts/build.sh -DBEXON_WERROR=ON -DBEXON_TSAN=ON -DBEXON_SANITIZE=OFF -DBEXON_BUILD_BENCH=OFF "$@"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp ${TSAN_OPTIONS:-}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 900
