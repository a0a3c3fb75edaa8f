#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool against a simulated module; the window
# needs a display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVK58_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: the window needs a display: run it in a desktop session, or give DISPLAY of an X" >&2
  echo "server (Xvfb :99 & DISPLAY=:99 bash scripts/run.sh). The tests need none." >&2
  exit 1
fi
exec "$build/src/app/tvk58" --demo "$@"
