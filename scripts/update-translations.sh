#!/usr/bin/env bash
# Brings the programs' English translation (translations/tvk58_en.ts) up to date with the texts in
# the sources: a new text comes in unfinished, for Qt Linguist (linguist translations/tvk58_en.ts)
# or an editor; a text no longer in the sources leaves. Given a file name, writes that file
# instead: the translation check of the test suite compares a fresh one with the committed file.
# Source lines are not recorded, so that moving code does not change the translation file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
ts=$(realpath -m "${1:-$root/translations/tvk58_en.ts}")
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}

# Every program's sources: the window, the command line, the simulator and what they show.
cd "$root"
"$lupdate" -silent -no-obsolete -locations none -source-language zh_CN -target-language en \
  -tr-function-alias QT_TRANSLATE_NOOP+=TVK58_TRANSLATE_NOOP \
  src/app src/ui src/trend src/serial src/autodetect src/codec src/demo src/session src/profiles \
  src/production src/cli tools/sim -ts "$ts"
