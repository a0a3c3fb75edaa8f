#!/bin/bash
# Screenshots of the tool under Xvfb against the simulated module: the splash, the main window as
# it starts, and the main window after opening COM1 at 9600 and reading every visible value (F5).
# Then the diagnostics window (F12) after three reads of a station nobody answers and one of the
# module, and the adapter pulled while open: the far end of a pseudo-terminal pair killed.
# Writes docs/splash.png, docs/main.png, docs/main-read.png, docs/diagnostics.png,
# docs/unplugged.png, docs/busy.png, after a few minutes of the trend window docs/trend.png, and
# docs/registers.png (寄存器读写), docs/options.png (选项…), docs/scan.png (站号扫描) and
# docs/profile.png (载入配置…), and last docs/main-en.png: the English
# window (--lang en) after the same reads.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build="${TVK58_BUILD_DIR:-build}"
out="${1:-docs}"
mkdir -p "$out"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home="$(mktemp -d)"
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${socat:-}" ] && kill "$socat" 2>/dev/null || true
    [ -n "${holder:-}" ] && kill "$holder" 2>/dev/null || true
    [ -n "${sim:-}" ] && kill "$sim" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY="$display" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The remembered choice: the first port, 9600 (the sixth speed); Chinese whatever the locale.
mkdir -p "$home/tvk58"
printf '[Config]\nComPort=0\nBaudrate=5\nLanguage=zh\n' >"$home/tvk58/tvk58.conf"

TVK58_PORTS= "$build/src/app/tvk58" --demo &
app=$!
sleep 0.8
import -window root "$out/splash.png"
sleep 2.7
import -window root "$out/main.png"

# Client position in twips -> screen pixels.
click() { xdotool mousemove $((X + ($1 * 2 + 15) / 30)) $((Y + ($2 * 2 + 15) / 30)) click 1; sleep "${3:-0.7}"; }
# The window's origin in the variables X and Y.
place() { eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name "$1" | head -1)")"; }
# 打开, then 读取全部 (F5): every visible value, one read after another.
readAll() {
    click $((240 + 1440 + 292)) $((840 + 585 + 172)) 0.5
    xdotool key F5
    sleep 7
}
place "TVK58 调试软件"
readAll
import -window root "$out/main-read.png"

# Station 9 is nobody: three time-outs in a row (a reply window and a quiet one each), then the
# module's station 0 again, and 通讯诊断 with F12.
station() { click $((4320 + 105 + 487)) $((1080 + 315 + 187)) 0.2; xdotool key ctrl+a type "$1"; }
station 9
for _ in 1 2 3; do click $((240 + 2587)) $((2040 + 547)) 2.2; done
station 0
click $((240 + 2587)) $((2040 + 547)) 0.5
click $((3600 + 2467)) $((2040 + 547)) 0.5
xdotool key F12
sleep 1
diag=$(xdotool search --name "通讯诊断" | head -1)
import -window "$diag" "$out/diagnostics.png"
kill "$app"; wait "$app" 2>/dev/null || true

# A port whose device goes away while it is open.
socat pty,raw,echo=0,link="$home/adapter" pty,raw,echo=0,link="$home/peer" 2>/dev/null &
socat=$!
for _ in $(seq 50); do [ -e "$home/adapter" ] && break; sleep 0.1; done
TVK58_PORTS="1=$home/adapter" "$build/src/app/tvk58" &
app=$!
sleep 3.5
place "TVK58 调试软件"
click $((240 + 1440 + 292)) $((840 + 585 + 172)) 0.5   # 打开
kill "$socat"; socat=
sleep 1
import -window root "$out/unplugged.png"
kill "$app"; wait "$app" 2>/dev/null || true

# A port another program holds (a tvk58-cli waiting on a silent module): the box names the
# holder, and the monitor line says why the open failed.
"$build/tools/sim/tvk58-sim" --silent --link "$home/busy" >/dev/null 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$home/busy" ] && break; sleep 0.1; done
TVK58_PORTS="1=$home/busy" "$build/src/app/tvk58" &
app=$!
sleep 3.5
TVK58_PORTS= "$build/src/cli/tvk58-cli" read temperature --device "$home/busy" --timeout 60000 >/dev/null 2>&1 &
holder=$!
sleep 1
place "TVK58 调试软件"
click $((240 + 1440 + 292)) $((840 + 585 + 172)) 1   # 打开
import -window root "$out/busy.png"
kill "$holder" "$sim" 2>/dev/null || true
kill "$app"; wait "$app" 2>/dev/null || true

# The trend window 实时曲线 after a few minutes (TREND_SECONDS, 180) against the simulated
# module, whose temperature drifts: COM1 opened, F6, read at the default 1 s.
TVK58_PORTS= "$build/src/app/tvk58" --demo &
app=$!
sleep 3.5
win=$(xdotool search --name "TVK58 调试软件" | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
click $((240 + 1440 + 292)) $((840 + 585 + 172)) 0.5   # 打开
xdotool key --window "$win" F6
sleep "${TREND_SECONDS:-180}"
trend=$(xdotool search --name "实时曲线" | head -1)
import -window "$trend" "$out/trend.png"
kill "$app"; wait "$app" 2>/dev/null || true

# The raw register tool 寄存器读写 and the options dialog 选项…, from the monitor's context menu
# (the entries counted from its end), after reading every value from the simulated module.
grep -q '^Language=' "$home/tvk58/tvk58.conf" || printf 'Language=zh\n' >>"$home/tvk58/tvk58.conf"
TVK58_PORTS= "$build/src/app/tvk58" --demo &
app=$!
sleep 3.5
place "TVK58 调试软件"
readAll
menuEntry() {  # right-click the monitor, then the entry $1 places up from the menu's end
    xdotool mousemove $((X + (240 + 5025) / 15)) $((Y + (6840 + 800) / 15)) click 3; sleep 0.5
    for _ in $(seq "$1"); do xdotool key Up; done
    xdotool key Return; sleep 1
}
menuEntry 8
xdotool key ctrl+a type "0"; xdotool key Tab ctrl+a type "8"; xdotool key Tab space
sleep 2
registers=$(xdotool search --name "寄存器读写" | head -1)
import -window "$registers" "$out/registers.png"
xdotool key Escape; sleep 0.5
menuEntry 4
options=$(xdotool search --name "^选项$" | head -1)
import -window "$options" "$out/options.png"
xdotool key Escape; sleep 0.5
# 站号扫描 of stations 1 to 3 (the module's is among them), each silent one a reply window per read.
menuEntry 7
xdotool key ctrl+a type "1-3"; xdotool key Tab space
sleep 12
scan=$(xdotool search --name "^站号扫描$" | head -1)
import -window "$scan" "$out/scan.png"
xdotool key Escape; sleep 0.5
# 保存配置… to a file, one setting changed in it, then 载入配置…: the comparison before 确定.
menuEntry 6
xdotool key ctrl+a type "$home/profile.json"; xdotool key Return; sleep 6
sed -i 's/"pwm-value": "[^"]*"/"pwm-value": "123"/' "$home/profile.json"
menuEntry 5
xdotool key ctrl+a type "$home/profile.json"; xdotool key Return; sleep 6
profile=$(xdotool search --name "^载入配置$" | tail -1)
import -window "$profile" "$out/profile.png"
xdotool key Escape; sleep 0.5
kill "$app"; wait "$app" 2>/dev/null || true

# The window in English, read from the simulated module like the Chinese one.
TVK58_PORTS= "$build/src/app/tvk58" --demo --lang en &
app=$!
sleep 3.5
place "TVK58 Configuration Tool"
readAll
import -window root "$out/main-en.png"
kill "$app"; wait "$app" 2>/dev/null || true
echo "screenshots in $out"
