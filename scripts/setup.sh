#!/usr/bin/env bash
# Installs the Debian packages that tvk58 needs to build, run and test, only those missing.
# apt-get update runs only when something has to be installed, so a ready machine pays nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-serialport-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev
  qt6-l10n-tools qt6-tools-dev
  fonts-noto-cjk
  libmodbus-dev mbpoll socat
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-utils
  desktop-file-utils groff-base file lintian appstream
  libqt6sql6-sqlite libqt6sql6-psql postgresql
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

# Debian's root folder is open to every user. One made by mktemp -d (a chroot built in a private
# temporary folder) is not, and then no program running as another user finds its libraries:
# apt's downloader, and the PostgreSQL server the tests start as an ordinary user.
if [ -z "$(find / -maxdepth 0 -perm -o=x)" ]; then
  echo "setup: the root folder / is closed to other users (mode $(stat -c %a /)); opening it as Debian has it (755)" >&2
  "${sudo_cmd[@]}" chmod 755 /
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
