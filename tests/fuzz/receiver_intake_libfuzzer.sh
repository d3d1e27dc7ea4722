#!/bin/sh
# receiver_intake_libfuzzer.sh <clang++> <source dir> <build dir> <seconds>:
# builds the receiving-card intake fuzz target with libFuzzer (the request
# subsystem instrumented; the other service libraries taken from the
# build), then runs it for a bounded time on the seed replies.
cxx=$1; src=$2; build=$3; seconds=$4
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
flags="-DFMT_SHARED -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -DSPDLOG_SHARED_LIB -I$src/src -I$build/src/vprotocal/gen -O1 -g -fPIC -std=c++20"
objs=""
for f in "$src"/src/miravo/*.cpp; do
  o="$work/$(basename "$f").o"
  "$cxx" $flags -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o" &
  objs="$objs $o"
done
wait
"$cxx" $flags -fsanitize=fuzzer,address,undefined -c "$src/tests/fuzz/fuzz_receiver_intake.cpp" -o "$work/harness.o" || exit 1
# The libraries of the replay program, without the one instrumented here.
libs=$(cd "$build" && ninja -t commands bexon_fuzz_receiver_intake_replay | tail -1 | sed 's/^: && //; s/ && .*//; s/.*-o [^ ]*bexon_fuzz_receiver_intake_replay //' |
       sed 's| [^ ]*libbexon_miravo.a||g')
(cd "$build" && "$cxx" -fsanitize=fuzzer,address,undefined -g "$work/harness.o" $objs -o "$work/fuzz_receiver_intake" $libs) || exit 1
mkdir -p "$work/corpus"
ASAN_OPTIONS=detect_leaks=0 "$work/fuzz_receiver_intake" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=16000 \
  -artifact_prefix="$work/" "$work/corpus" "$src/tests/fuzz/corpus_receiver_intake"
rc=$?
if [ $rc -ne 0 ]; then
  for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$f" ] && od -An -tx1 "$f" | head -20
  done
fi
exit $rc
