#!/bin/sh
# run_fuzzer.sh <fuzzer> <seed corpus> <seconds>: runs the fuzzer for a
# bounded time on a scratch copy of the corpus; crashes fail the test. The
# seed is fixed (BEXON_FUZZ_SEED sets another) so that a run repeats.
fuzzer=$1; seeds=$2; seconds=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
"$fuzzer" -seed="${BEXON_FUZZ_SEED:-1}" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=40000 \
  -artifact_prefix="$work/" "$work/corpus" "$seeds"
rc=$?
if [ $rc -ne 0 ]; then
  for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
    [ -f "$f" ] && od -An -tx1 "$f" | head -20
  done
fi
exit $rc
