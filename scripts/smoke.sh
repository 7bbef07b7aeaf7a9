#!/usr/bin/env bash
# Smoke run of the installed program: installs the build to a temporary prefix, starts the
# installed tav-editor under Xvfb with the accessibility bus on a work folder left by a start
# that died during its restore (the work must be kept aside), walks through its three screens
# by pressing the tab buttons through AT-SPI (as a screen reader or a scripted check would),
# lists the accessible names of the bar buttons (and, with a printer, of the print screen's
# controls), visits the page navigator (a page chosen by its thumbnail), the photo strip and the
# photo selection frame's controls (a bitmap on the desktop added through the add button shows
# in the photo list and the strip), quits through the quit button answering the save question
# and fails on any warning the program prints or when the work folder is left behind.
# Usage: scripts/smoke.sh [BUILD_DIR]   (default: build-test; configured and built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${TAV_SMOKE_BUILD_DIR:-build-test}}
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tav-editor >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tav-editor share/applications/tavrio.desktop share/mime/packages/tavrio.xml \
         share/icons/hicolor/scalable/apps/tavrio.svg share/tavrio/guide/index.html; do
  [ -e "$prefix/$f" ] || { echo "smoke: not installed: $f" >&2; exit 1; }
done
desktop-file-validate "$prefix/share/applications/tavrio.desktop"

source scripts/xvfb-session-env.sh

cat >"$tmp/drive.py" <<'PY'
import os, subprocess, sys, time
import pyatspi
sys.path.insert(0, os.environ["TAV_SCRIPTS"])
from atspi_walk import *

def buttons(root):
    return find_all(root, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(n), [])

a = wait("the program on the accessibility bus", app)
# The work folder was left by a start that died during its restore: the program says where it
# kept the work and starts with an empty book.
def restore_message():
    for box in find_all(a, lambda n: n.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                        and showing(n), []):
        for l in find_all(box, lambda n: n.getRole() == pyatspi.ROLE_LABEL, []):
            if l.name.startswith("データ復元中にエラーが発生しました。"):
                return box, l.name
    return None
box, text = wait("the restore message", restore_message)
print("restore:", text.replace("\n", " "))
if sys.argv[2] + "-" not in text:
    sys.exit("smoke: the restore message does not say where the work was kept")
press(named(box, "OK", pyatspi.ROLE_PUSH_BUTTON))
frame = wait("the main window", lambda: named(a, "タヴリオ", pyatspi.ROLE_FRAME))
tab_photos = "使用する写真を選びます"
wait("the photo selection screen", lambda: (named(frame, "写真選択画面") and
     showing(named(frame, "写真選択画面"))))
expected = [tab_photos, "ページを編集・デザインします", "ページを印刷します",
            "タヴリオエディタを終了します", "本データを保存します", "保存したデータを開きます",
            "オンラインヘルプを表示します", "ダウンロードページを表示します",
            "お問い合わせページを表示します"]
names = [b.name for b in buttons(frame)]
print("bar buttons:", ", ".join(n for n in names if n in expected))
missing = [n for n in expected if n not in names]
if missing:
    sys.exit("smoke: buttons missing from the accessibility tree: " + ", ".join(missing))
dupes = sorted({n for n in names if names.count(n) > 1})
if dupes:
    sys.exit("smoke: accessible names used twice: " + ", ".join(dupes))

def gone(node):
    try:
        return not showing(node)
    except Exception:
        return True

def screen(tab, panel, may_refuse=False):
    press(named(frame, tab, pyatspi.ROLE_PUSH_BUTTON))
    def shown():
        if may_refuse:
            # Without a printer the print tab answers with a message box: close it.
            boxes = find_all(a, lambda n: n.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                             and showing(n), [])
            for box in boxes:
                ok = named(box, "OK", pyatspi.ROLE_PUSH_BUTTON)
                labels = [l.name for l in find_all(box, lambda n: n.getRole() == pyatspi.ROLE_LABEL, [])]
                if ok is not None and any(labels):
                    print("message:", " ".join(l for l in labels if l))
                    press(ok)
                    wait("the message box to close", lambda: gone(box))
                    return "refused"
        p = named(frame, panel)
        return "shown" if p is not None and showing(p) else None
    how = wait(panel, shown)
    print("screen:", tab)
    return how

def count(node):
    try:
        return node.childCount
    except Exception:
        return -1

# The photo selection screen: its controls by name, the desktop's bitmap selected in the folder
# browser and added; the photo list grid grows by a row.
for name in ("1つ上のフォルダへ", "フォルダの内容", "写真追加", "削除", "選んだ写真"):
    wait("the photo selection control " + name, lambda: shown_named(frame, name))
# An editable combo box is named by its text under AT-SPI: the folder box by its description.
def folder_box():
    found = find_all(frame, lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and showing(n)
                     and n.description == "写真を探すフォルダ", [])
    return found[0] if found else None
box = wait("the folder box", folder_box)
wait("the desktop in the folder box", lambda: box.name.endswith("/Desktop"))
print("photo selection controls: ok, folder", box.name.rsplit("/", 1)[-1])
browser = shown_named(frame, "フォルダの内容")
def desktop_listed():
    for i in range(count(browser)):
        c = browser.getChildAtIndex(i)
        if c is not None and c.name == "photo.bmp":
            return i + 1
    return None
item = wait("the desktop's bitmap in the folder browser", desktop_listed) - 1
grid = shown_named(frame, "選んだ写真")
cells = count(grid)
# Chosen as a screen reader chooses a row of a list (Qt serves the table interface for it).
browser.queryTable().addRowSelection(item)
wait("the add button to be offered", lambda: shown_named(frame, "写真追加", pyatspi.ROLE_PUSH_BUTTON))
press(named(frame, "写真追加", pyatspi.ROLE_PUSH_BUTTON))
wait("the added photo in the photo list", lambda: count(grid) > cells)
print("photo added: the photo list has", count(grid), "cells")

# The design screen: the photo strip holds the photo; a thumbnail of the navigator makes its
# page current and its label the highlighted one.
screen("ページを編集・デザインします", "ページ編集")
strip = wait("the photo strip", lambda: shown_named(frame, "写真一覧"))
wait("the photo in the photo strip", lambda: count(strip) >= 1)
navigator = wait("the page navigator", lambda: shown_named(frame, "ページ一覧"))
thumb = wait("the thumbnail of pages 4-5", lambda: shown_named(navigator, "4-5ページ",
                                                                 pyatspi.ROLE_PUSH_BUTTON))
press(thumb)
def highlighted(text):
    labels = find_all(navigator, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == text, [])
    return any(l.description == "選択中のページ番号" for l in labels)
wait("page 4 highlighted in the navigator", lambda: highlighted("4"))
print("navigator: pages 4-5 chosen, page 4 highlighted")
if screen("ページを印刷します", "印刷画面", may_refuse=True) == "shown":
    # With a printer the screen opens: its step column's controls by accessible name.
    panel = named(frame, "印刷画面")
    roles = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON)
    wait("the printer's name", lambda: named(panel, "選択中のプリンタ", pyatspi.ROLE_PUSH_BUTTON))
    controls = [n.name for n in find_all(panel, lambda n: n.getRole() in roles and showing(n), [])]
    print("print screen controls:", ", ".join(controls))
    wanted = ["選択中のプリンタ", "用紙サイズの自動選択", "選択中の用紙サイズ",
              "用紙の種類と印刷品質をプリンタの画面で設定します", "表示中のページを印刷します",
              "連続印刷", "奇数", "偶数", "本全体をPDFファイルに保存します"]
    missing = [n for n in wanted if n not in controls]
    if missing:
        sys.exit("smoke: print screen controls missing: " + ", ".join(missing))
    if not find_all(panel, lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and showing(n), []):
        sys.exit("smoke: the printer list is missing from the print screen")
    queue = os.environ.get("TAV_CUPS_QUEUE")
    if queue:
        # A printer added while the screen is shown reaches the printer list.
        added = queue + "Added"
        subprocess.run(["lpadmin", "-p", added, "-E", "-v", "cups-pdf:/tavsmoke",
                        "-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"], check=True,
                       stderr=subprocess.DEVNULL)
        wait("the added printer in the list",
             lambda: find_all(panel, lambda n: n.name == added, [], everything=True))
        print("printer added:", added)
screen(tab_photos, "写真選択画面")
press(named(frame, "タヴリオエディタを終了します", pyatspi.ROLE_PUSH_BUTTON))
# The book holds the photo added (and, with a printer added, a reloaded page): the close asks
# whether to save it. No.
def save_question():
    for box in find_all(a, lambda n: n.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                        and showing(n), []):
        if find_all(box, lambda n: n.getRole() == pyatspi.ROLE_LABEL
                    and n.name == "終了する前に保存しますか？", []):
            for b in find_all(box, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON, []):
                if "いいえ" in b.name or b.name.replace("&", "") in ("No", "No (N)"):
                    return b
    return None
press(wait("the save question at quit", save_question))
print("quit: the save question answered No")
PY

cat >"$tmp/session.sh" <<EOF
set -u
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=\$!
"$prefix/bin/tav-editor" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=\$!
/usr/bin/python3 "$tmp/drive.py" "$prefix/bin/tav-editor" "$TAV_WORK_BASE/tav_backup_editor"
drv=\$?
for i in \$(seq 1 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then echo "smoke: the program did not end after quit" >&2; kill \$pid; drv=1; fi
wait \$pid; rc=\$?
kill \$launcher 2>/dev/null
[ \$drv -eq 0 ] || exit \$drv
exit \$rc
EOF
# A 24-bit bitmap on the desktop, where the photo selection frame opens first.
mkdir -p "$HOME/Desktop"
/usr/bin/python3 - "$HOME/Desktop/photo.bmp" <<'PY'
import struct, sys
w, h = 64, 48
row = b"".join(bytes((x * 4 % 256, 120, 200)) for x in range(w))
pad = (4 - len(row) % 4) % 4
data = (row + b"\0" * pad) * h
head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(head + info + data)
PY
# What a start killed during its restore leaves: the work folder with its restore mark.
work="$TAV_WORK_BASE/tav_backup_editor"
mkdir -p "$work/3"
printf 'page three' >"$work/3/tav.dat"
printf '1\n' >"$work/restoring.mark"

# TAV_SMOKE_PRINTER=1 (root, CUPS installed): a cups-pdf queue of the test fixture is there
# during the run, so the print screen opens and its controls are listed; without it the print
# tab answers that no printer is installed.
if [ "${TAV_SMOKE_PRINTER:-0}" = 1 ]; then
  export TAV_CUPS_QUEUE=TavSmokePDF TAV_CUPS_DEVICE=tavsmoke TAV_CUPS_STATE="$tmp/cups"
  bash scripts/cups-test-env.sh start "$tmp/cups-out" >/dev/null
  trap 'bash scripts/cups-test-env.sh stop; rm -rf "$tmp"' EXIT
fi

set +e
timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$tmp/session.sh" \
  2> >(grep -v 'Failed to set fd limit' >&2)
rc=$?
set -e
if [ -s "$tmp/err.log" ]; then
  echo "smoke: the program printed warnings:" >&2
  cat "$tmp/err.log" >&2
  exit 1
fi
[ $rc -eq 0 ] || { echo "smoke: failed (exit $rc)" >&2; exit 1; }
kept=("$TAV_WORK_BASE"/tav_backup_editor-*)
if [ ${#kept[@]} -ne 1 ] || [ "$(cat "${kept[0]}/3/tav.dat" 2>/dev/null)" != "page three" ]; then
  echo "smoke: the interrupted restore's work was not kept aside whole" >&2
  exit 1
fi
if [ -e "$TAV_WORK_BASE/tav_backup_editor" ]; then
  echo "smoke: the work folder was left behind after a normal exit" >&2
  exit 1
fi
echo "smoke: ok"
