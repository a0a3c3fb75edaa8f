#!/usr/bin/env bash
# Installs what is missing, then configures and builds tvk58 into build/ (or $TVK58_BUILD_DIR),
# with $TVK58_JOBS jobs (all cores when unset).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVK58_BUILD_DIR:-$here/build}
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"${TVK58_JOBS:-$(nproc)}"
