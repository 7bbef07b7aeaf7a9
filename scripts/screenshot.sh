#!/usr/bin/env bash
# The README screenshot: writes a real book with tav-makebook (photos made in code, vertical
# Japanese text, a rectangle and an ellipse, saved by the program's own document writer),
# starts the built program on it under Xvfb with the accessibility bus, switches to the design
# screen and to the spread of pages 2-3 through AT-SPI as a user would, grabs the screen with
# ImageMagick's import, cuts out the window and writes docs/screenshot.png.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build-test, configured with the tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
out=${TAV_SCREENSHOT:-docs/screenshot.png}
command -v import >/dev/null || { echo "screenshot: ImageMagick's import is needed" >&2; exit 1; }
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$build" --target tav-editor tav-makebook >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source scripts/xvfb-session-env.sh
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

QT_QPA_PLATFORM=offscreen "$build/tests/tav-makebook" "$tmp/book.tvx"

cat >"$tmp/drive.py" <<'PY'
import os, subprocess, sys, time
import pyatspi
sys.path.insert(0, os.environ["TAV_SCRIPTS"])
import atspi_walk
from atspi_walk import *
atspi_walk.WHO = "screenshot"

def find(node, pred):
    found = find_all(node, pred, [])
    return found[0] if found else None

a = wait("the program on the accessibility bus", app)
frame = wait("the main window", lambda: find(a, lambda n: n.getRole() == pyatspi.ROLE_FRAME
                                             and n.name.startswith("タヴリオ")))
wait("the photo selection screen", lambda: shown_named(frame, "写真選択画面"))
press(wait("the design tab", lambda: shown_named(frame, "ページを編集・デザインします",
                                        pyatspi.ROLE_PUSH_BUTTON)))
wait("the design screen", lambda: shown_named(frame, "ページ編集"))
press(wait("the thumbnail of pages 2-3", lambda: shown_named(frame, "2-3ページ",
                                                    pyatspi.ROLE_PUSH_BUTTON)))
wait("page 2 highlighted", lambda: find(frame, lambda n: n.getRole() == pyatspi.ROLE_LABEL
                                        and n.name == "2"
                                        and n.description == "選択中のページ番号"))
time.sleep(2)  # the page change's pauses and the repaint
# The window alone: its place and size on the screen as the accessibility bus gives them.
x, y, w, h = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                sys.argv[1]], check=True)
press(shown_named(frame, "タヴリオエディタを終了します", pyatspi.ROLE_PUSH_BUTTON))
PY

cat >"$tmp/session.sh" <<EOF
set -u
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=\$!
"$build/src/app/tav-editor" "$tmp/book.tvx" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=\$!
/usr/bin/python3 "$tmp/drive.py" "$tmp/shot.png"
drv=\$?
for i in \$(seq 1 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
kill \$pid 2>/dev/null
kill \$launcher 2>/dev/null
exit \$drv
EOF
timeout 180 xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$tmp/session.sh" \
  2> >(grep -v 'Failed to set fd limit' >&2)
[ -s "$tmp/err.log" ] && { echo "screenshot: the program printed:" >&2; cat "$tmp/err.log" >&2; }
mkdir -p "$(dirname "$out")"
# A palette of 256 colours keeps the picture small enough for the repository.
convert "$tmp/shot.png" -strip -colors 256 "png8:$out"
echo "screenshot: $out ($(stat -c %s "$out") bytes)"
