#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool against a simulated module.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVK58_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
exec "$build/src/app/tvk58" --demo "$@"
