#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) into a
# build dir of its own and runs them side by side for the given seconds, each from its seeds:
# fuzz_reply (the codec) from fuzz/corpus, fuzz_exchange (the exchange engine) from
# fuzz/corpus-exchange. Fails when either finds something.
# usage: run.sh CLANGXX BUILD_DIR SECONDS [more libFuzzer options, e.g. -runs=10000000]
# New inputs the fuzzers find go to BUILD_DIR/corpus*; the seeds in the tree stay as they are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
clangxx=$1 build=$2 seconds=$3
shift 3
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$clangxx" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
mkdir -p "$build/corpus" "$build/corpus-exchange" "$build/artifacts"
run() { # TARGET SEEDS FOUND
  "$build/$1" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$1-" "${extra[@]}" "$build/$3" "$here/$2" >"$build/$1.log" 2>&1
}
extra=("$@")
run fuzz_reply corpus corpus & reply=$!
run fuzz_exchange corpus-exchange corpus-exchange & exchange=$!
status=0
wait $reply || { echo "fuzz_reply failed:"; tail -40 "$build/fuzz_reply.log"; status=1; }
wait $exchange || { echo "fuzz_exchange failed:"; tail -40 "$build/fuzz_exchange.log"; status=1; }
for log in "$build/fuzz_reply.log" "$build/fuzz_exchange.log"; do echo "== $log"; tail -n 8 "$log"; done
exit $status
