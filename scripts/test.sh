#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the fuzz test among them); then builds
# everything a second time under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $TVK58_BUILD_DIR-asan) and runs every test there again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVK58_BUILD_DIR:-$here/build}
jobs=${TVK58_JOBS:-$(nproc)}

bash "$here/scripts/build.sh"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 300)

# The fuzz target already runs under both sanitizers in the first pass; here only its seeds.
TVK58_BUILD_DIR="$build-asan" bash "$here/scripts/build.sh" -DTVK58_SANITIZE=ON -DTVK58_FUZZ_SECONDS=0
# A finding stops the program with a report, and leaks count as findings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build-asan" && ctest --output-on-failure -j"$jobs" --timeout 300)
