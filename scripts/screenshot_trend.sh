#!/bin/bash
# The trend window 实时曲线 under Xvfb after a few minutes against the simulated module, whose
# temperature drifts: tvk58 --demo, COM1 opened at 9600, F6, then the window polls at its default
# 1 s. Writes docs/trend.png (or DIR/trend.png); TREND_SECONDS sets how long it runs (180).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TVK58_BUILD_DIR:-build}"
out="${1:-docs}"
seconds="${TREND_SECONDS:-180}"
mkdir -p "$out"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home="$(mktemp -d)"
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY="$display" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$home/tvk58"
printf '[Config]\nComPort=0\nBaudrate=5\n' >"$home/tvk58/tvk58.conf"

TVK58_PORTS= "$build/src/app/tvk58" --demo &
app=$!
sleep 3.5
win=$(xdotool search --name "TVK58 调试软件" | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + ((240 + 1440 + 292) * 2 + 15) / 30)) $((Y + ((840 + 585 + 172) * 2 + 15) / 30)) click 1
sleep 0.5
xdotool key --window "$win" F6
sleep "$seconds"
trend=$(xdotool search --name "实时曲线" | head -1)
import -window "$trend" "$out/trend.png"
echo "trend window in $out/trend.png"
