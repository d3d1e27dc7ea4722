#!/bin/sh
# run_fuzzer.sh <fuzzer> <seed corpus> <runs> [<max input length>
#   [<ASAN_OPTIONS>]]: replays the seed corpus, then makes <runs> runs in
# all on a scratch copy of it; crashes fail the test. The seed is fixed
# (BEXON_FUZZ_SEED sets another) so that a run repeats.
fuzzer=$1; seeds=$2; runs=$3; maxlen=${4:-40000}; asan=${5:-}
if [ ! -x "$fuzzer" ]; then
  echo "run_fuzzer.sh: $fuzzer is not built" >&2
  exit 1
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
ASAN_OPTIONS=$asan "$fuzzer" -seed="${BEXON_FUZZ_SEED:-1}" -runs="$runs" -rss_limit_mb=4096 -max_len="$maxlen" \
  -artifact_prefix="$work/" "$work/corpus" "$seeds"
rc=$?
if [ $rc -ne 0 ]; then
  for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$f" ] && od -An -tx1 "$f" | head -20
  done
fi
exit $rc
