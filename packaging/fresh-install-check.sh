#!/usr/bin/env bash
# Installs the built package on a brand-new minimal Debian 12 (debootstrap --variant=minbase in a
# chroot, the base cached as fresh-machine-check caches it), runs its three programs there as an
# ordinary user in dialout would, purges it, and checks that nothing of it is left but that user's
# own settings. Needs root and the Debian mirror (apt fetches Qt and a Chinese font: a few
# minutes), so it is run by hand before a release, not by the test suite.
#
# usage: packaging/fresh-install-check.sh [BUILD_DIR]   (default: build/ of this checkout)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "needs root (debootstrap, chroot, mount)"; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y debootstrap >/dev/null

base=/var/cache/fresh-machine-check/bookworm-minbase.tar
if [ ! -f "$base" ]; then
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list)
  mkdir -p "$(dirname "$base")"
  fresh=$(mktemp -d)
  debootstrap --variant=minbase bookworm "$fresh" "$mirror" >/dev/null
  tar -C "$fresh" -cf "$base" . && rm -rf "$fresh"
fi

root=$(mktemp -d /tmp/fresh-install.XXXX)
cleanup() {
  for m in dev/pts dev sys proc; do umount "$root/$m" 2>/dev/null || umount -l "$root/$m" 2>/dev/null || true; done
  if grep -q " $root/" /proc/mounts; then echo "left $root in place: something is still mounted there"; return; fi
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

mkdir -p "$root/root/check"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$root/root/check" >/dev/null
deb=$(cd "$root/root/check" && ls tvk58_*.deb)
tar -C "$root" -xf "$base"
# The base was packed from a folder closed to others; the root of a Debian system is open (755).
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts; do mount --bind "/$m" "$root/$m"; done

# What runs inside: the package and its dependencies from the mirror, then the package alone
# purged, so that the file list before the second install holds the dependencies and nothing of
# ours; the package installed again, the programs run, the package purged, and the list again.
cat >"$root/root/check/inside.sh" <<'INSIDE'
set -euo pipefail
cd /root/check
deb=$1
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# The display the window is shown on, and the tool that finds the window there.
apt-get install -y -qq xvfb xdotool ./"$deb" >/dev/null
dpkg --purge tvk58 >/dev/null
useradd --create-home --groups dialout tester
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /root/check -o -path /var/cache/apt \
    -o -path /var/lib/apt -o -path /var/log -o -path /var/cache/debconf -o -path /var/cache/man \) -prune \
    -o -print | sort
}
# As a desktop has it: the folder of the X servers' sockets (Xvfb makes it otherwise, and leaves it).
mkdir -p -m 1777 /tmp/.X11-unix
snapshot >before.txt
dpkg -i ./"$deb" >/dev/null

# The tester's commands: the user's own groups (dialout), a clean environment.
tester=(setpriv --reuid=tester --regid=tester --init-groups env -i HOME=/home/tester PATH=/usr/bin:/bin
  LANG=C.UTF-8 XDG_RUNTIME_DIR=/home/tester/.run)
"${tester[@]}" mkdir -m 700 -p /home/tester/.run /home/tester/.config/tvk58
# A setting of the tester's own, which the purge must leave.
"${tester[@]}" sh -c 'printf "[Config]\nLanguage=en\n" >/home/tester/.config/tvk58/tvk58.conf'
for program in tvk58 tvk58-cli tvk58-sim; do
  "${tester[@]}" "$program" --version >/dev/null
  "${tester[@]}" "$program" --help >/dev/null
done

# The simulated module, then the command line reading it, as the tester; each peer's first line
# comes through a FIFO, read as soon as it is written.
mkfifo first-line
"${tester[@]}" tvk58-sim >first-line &
sim=$!
read -r device <first-line
"${tester[@]}" tvk58-cli --device "$device" read id
# The window on an X server of its own, the module as COM1: its main window shows.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>first-line 2>/dev/null &
xvfb=$!
read -r display <first-line
"${tester[@]}" DISPLAY=":$display" TVK58_PORTS="1=$device" tvk58 &
window=$!
DISPLAY=":$display" timeout 60 xdotool search --sync --onlyvisible --name '^TVK58 .*V1\.1$' >/dev/null
kill -TERM "$window"
wait "$window" || true
kill -TERM "$sim" "$xvfb"
wait || true

dpkg --purge tvk58 >/dev/null
snapshot >after.txt
status=0
if dpkg-query -W tvk58 >/dev/null 2>&1; then echo "dpkg still knows tvk58"; status=1; fi
# The user's own settings stay, as on any Debian system, with the font cache any program that
# draws text makes (fontconfig's) and the runtime folder given above; anything else new is left by
# the package.
left=$(comm -13 before.txt after.txt | grep -vE '^/home/tester/(\.config|\.run|\.cache|\.cache/fontconfig(/.*)?)$|^/home/tester/\.config/' || true)
if [ -n "$left" ]; then
  echo "left after purge:"; echo "$left"; status=1
fi
kept=$(comm -13 before.txt after.txt | grep -E '^/home/tester/\.config(/|$)' || true)
echo "kept, the user's own:"; echo "${kept:-nothing}"
if ! grep -qx /home/tester/.config/tvk58/tvk58.conf <<<"$kept"; then echo "the tester's settings are gone"; status=1; fi
gone=$(comm -23 before.txt after.txt || true)
if [ -n "$gone" ]; then
  echo "removed by the package, though not its own:"; echo "$gone"; status=1
fi
exit $status
INSIDE

echo "fresh Debian 12: installing $deb, running tvk58, tvk58-cli and tvk58-sim, purging"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 /bin/bash /root/check/inside.sh "$deb" && rc=0 || rc=$?
echo "exit status $rc"
exit $rc
