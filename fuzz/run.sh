#!/usr/bin/env bash
# Builds the libFuzzer target with clang (AddressSanitizer, UndefinedBehaviorSanitizer) into a
# build dir of its own and runs it for the given seconds from the seeds in fuzz/corpus.
# usage: run.sh CLANGXX BUILD_DIR SECONDS [more libFuzzer options, e.g. -runs=10000000]
# New inputs the fuzzer finds go to BUILD_DIR/corpus; the seeds in the tree stay as they are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
clangxx=$1 build=$2 seconds=$3
shift 3
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$clangxx" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
mkdir -p "$build/corpus" "$build/artifacts"
exec "$build/fuzz_reply" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" "$@" "$build/corpus" "$here/corpus"
