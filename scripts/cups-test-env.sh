#!/usr/bin/env bash
# A private CUPS scheduler with one cups-pdf queue for the printing tests (Debian 12, root).
#
#   cups-test-env.sh start OUTDIR        start cupsd unless one runs; add the queue writing
#                                        its PDFs into OUTDIR; print the queue name
#   cups-test-env.sh wait OUTDIR N [S]   wait (at most S seconds, default 180) until the queue
#                                        is idle and OUTDIR holds N finished PDFs
#   cups-test-env.sh stop                remove the queue (and queues named after it) and its
#                                        settings; stop the cupsd this script started (by its
#                                        PID), never another one
#
# Environment: TAV_CUPS_QUEUE (default TavTestPDF), TAV_CUPS_STATE (default /tmp/tav-cups,
# holds the PID and the log), TAV_CUPS_RESOLUTION (default 300dpi), TAV_CUPS_DEVICE (default
# tavtest: the cups-pdf device and its settings file /etc/cups/cups-pdf-<tag>.conf).
# Exit status 3 from start means that no scheduler can run here (not root, cups missing):
# a test may skip then; any other failure is an error.
set -euo pipefail

queue=${TAV_CUPS_QUEUE:-TavTestPDF}
state=${TAV_CUPS_STATE:-/tmp/tav-cups}
resolution=${TAV_CUPS_RESOLUTION:-300dpi}
device_tag=${TAV_CUPS_DEVICE:-tavtest}    # device cups-pdf:/<tag> reads the file below
device_conf=/etc/cups/cups-pdf-$device_tag.conf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

say() { echo "cups-test-env: $*" >&2; }
# lpstat -r exits 0 whether or not a scheduler answers: read what it says.
scheduler_up() { lpstat -r 2>/dev/null | grep -q 'is running'; }

start() {
  local out=${1:?OUTDIR missing}
  if [ "$(id -u)" -ne 0 ]; then say "needs root"; exit 3; fi
  for tool in cupsd lpadmin lpstat; do
    command -v "$tool" >/dev/null || { say "$tool missing (scripts/install-deps.sh)"; exit 3; }
  done
  [ -r "$ppd" ] || { say "printer-driver-cups-pdf missing"; exit 3; }
  mkdir -p "$state" "$out"
  out=$(cd "$out" && pwd)
  if scheduler_up; then
    say "using the scheduler that already runs"
    rm -f "$state/cupsd.pid"
  else
    setsid cupsd -f </dev/null >"$state/cupsd.log" 2>&1 &
    echo $! >"$state/cupsd.pid"
    local i
    for i in $(seq 1 150); do scheduler_up && break; sleep 0.1; done
    if ! scheduler_up; then
      say "cupsd did not start"; cat "$state/cupsd.log" >&2 || true
      stop_scheduler
      exit 3
    fi
  fi
  # cups-pdf settings of this device only. Ghostscript must neither downsample the page
  # pictures nor turn pages on its own (both would hide what the program sent).
  cat >"$device_conf" <<CONF
Out $out
AnonDirName $out
Grp lpadmin
GSCall %s -q -dCompatibilityLevel=%s -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="%s" -dAutoRotatePages=/None -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode -dDownsampleColorImages=false -dDownsampleGrayImages=false -dDownsampleMonoImages=false -c -f %s
CONF
  # TitlePref=1 names each file after the job title; abort-job ends a failing job at once.
  lpadmin -p "$queue" -E -v "cups-pdf:/$device_tag" -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd \
    -o printer-is-shared=false -o printer-error-policy=abort-job -o TitlePref=1 \
    -o Resolution="$resolution" 2> >(grep -v -e 'deprecated' -e '^$' >&2)
  lpadmin -d "$queue"
  lpstat -p "$queue" | grep -q idle || { lpstat -p "$queue" >&2; exit 1; }
  echo "$queue"
}

wait_done() {
  local out=${1:?OUTDIR missing} want=${2:?N missing} secs=${3:-180}
  local deadline=$(( $(date +%s) + secs )) idle=0 have=0
  # Ghostscript creates each PDF empty and fills it later, and a job may vanish from the
  # list for a moment: count non-empty files and wait for three idle polls in a row.
  while [ "$(date +%s)" -lt "$deadline" ]; do
    have=$(find "$out" -maxdepth 1 -name '*.pdf' -size +0 | wc -l)
    if [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then idle=$((idle + 1)); else idle=0; fi
    if [ "$idle" -ge 3 ] && [ "$have" -ge "$want" ]; then return 0; fi
    sleep 0.25
  done
  say "$have of $want PDFs after ${secs}s"
  lpstat -l -o "$queue" >&2 || true
  return 1
}

stop_scheduler() {
  [ -s "$state/cupsd.pid" ] || return 0
  local pid i
  pid=$(cat "$state/cupsd.pid")
  if kill "$pid" 2>/dev/null; then
    for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$state/cupsd.pid"
}

stop() {
  # The queue and any queue a test added under a name starting with it; removing a queue
  # removes its jobs too.
  local q
  for q in $(lpstat -p 2>/dev/null | awk '{print $2}' | grep "^$queue" || true); do
    lpadmin -x "$q" 2>/dev/null || true
  done
  lpadmin -x "$queue" 2>/dev/null || true
  rm -f "$device_conf"
  stop_scheduler
}

case "${1:-}" in
  start) shift; start "$@" ;;
  wait) shift; wait_done "$@" ;;
  stop) stop ;;
  *) sed -n '2,16p' "$0" >&2; exit 2 ;;
esac
