#!/bin/sh
# partial_libfuzzer.sh <clang++> <source dir> <build dir> <seconds> <name>
#   <corpus folder> <max input length> <ASAN_OPTIONS> <libraries left out>
#   <source patterns below src/>...
# Builds the fuzz target tests/fuzz/<name>.cpp with libFuzzer: the sources
# named are instrumented, the other service libraries are taken from the
# build (those of the replay program bexon_<name>_replay, less the libraries
# left out, a space-separated list of library names). Then runs it for a
# bounded time on the seed corpus, with a fixed seed (BEXON_FUZZ_SEED sets
# another) so that a run repeats.
cxx=$1; src=$2; build=$3; seconds=$4; name=$5; corpus=$6; maxlen=$7; asan=$8; leftout=$9
shift 9
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
flags="-DFMT_SHARED -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -DSPDLOG_SHARED_LIB -I$src/src -I$build/src/vprotocal/gen -O1 -g -fPIC -std=c++20"
# At most BEXON_FUZZ_JOBS compilers at once (default: the processor count),
# so several targets building side by side do not swamp the machine.
jobs=${BEXON_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
objs=""
running=0
for pattern in "$@"; do
  for f in $src/src/$pattern; do
    o="$work/$(basename "$f").o"
    "$cxx" $flags -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o" &
    objs="$objs $o"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait
      running=0
    fi
  done
done
wait
"$cxx" $flags -fsanitize=fuzzer,address,undefined -c "$src/tests/fuzz/$name.cpp" -o "$work/harness.o" || exit 1
libs=$(cd "$build" && ninja -t commands "bexon_${name}_replay" | tail -1 |
       sed "s/^: && //; s/ && .*//; s/.*-o [^ ]*bexon_${name}_replay //")
for lib in $leftout; do
  libs=$(printf '%s' "$libs" | sed "s| [^ ]*lib$lib.a||g")
done
(cd "$build" && "$cxx" -fsanitize=fuzzer,address,undefined -g "$work/harness.o" $objs -o "$work/$name" $libs) || exit 1
mkdir -p "$work/corpus"
ASAN_OPTIONS=$asan "$work/$name" -seed="${BEXON_FUZZ_SEED:-1}" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len="$maxlen" \
  -artifact_prefix="$work/" "$work/corpus" "$src/tests/fuzz/$corpus"
rc=$?
if [ $rc -ne 0 ]; then
  for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$f" ] && od -An -tx1 "$f" | head -20
  done
fi
exit $rc
