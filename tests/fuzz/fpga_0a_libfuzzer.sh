#!/bin/sh
# fpga_0a_libfuzzer.sh <clang++> <source dir> <build dir> <seconds>: builds the
# board-information fuzz target with libFuzzer (the hardware model, platform
# layer and record walk instrumented; the other service libraries taken from
# the build), then runs it for a bounded time on the seed reports.
cxx=$1; src=$2; build=$3; seconds=$4
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
flags="-DFMT_SHARED -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -DSPDLOG_SHARED_LIB -I$src/src -I$build/src/vprotocal/gen -O1 -g -fPIC -std=c++20"
objs=""
for f in "$src"/src/hardware/*.cpp "$src/src/platform/Platform.cpp" "$src/src/frames/fpga/CFpgaBoardInfoProcessor.cpp"; do
  o="$work/$(basename "$f").o"
  "$cxx" $flags -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o" &
  objs="$objs $o"
done
wait
"$cxx" $flags -fsanitize=fuzzer,address,undefined -c "$src/tests/fuzz/fuzz_fpga_0a.cpp" -o "$work/harness.o" || exit 1
# The libraries of the replay program, without the two instrumented here.
libs=$(cd "$build" && ninja -t commands bexon_fuzz_fpga_0a_replay | tail -1 | sed 's/^: && //; s/ && .*//; s/.*-o [^ ]*bexon_fuzz_fpga_0a_replay //' |
       sed 's| [^ ]*libbexon_hardware.a||g; s| [^ ]*libbexon_platform.a||g')
(cd "$build" && "$cxx" -fsanitize=fuzzer,address,undefined -g "$work/harness.o" $objs -o "$work/fuzz_fpga_0a" $libs) || exit 1
# Boards replaced in their slot stay allocated for the life of the model, so
# memory grows with every replacement the fuzzer makes: a higher limit.
mkdir -p "$work/corpus"
ASAN_OPTIONS=quarantine_size_mb=16 "$work/fuzz_fpga_0a" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=4000 \
  -artifact_prefix="$work/" "$work/corpus" "$src/tests/fuzz/corpus_0a"
rc=$?
if [ $rc -ne 0 ]; then
  for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$f" ] && od -An -tx1 "$f" | head -20
  done
fi
exit $rc
