#!/usr/bin/env bash
# Usage: cups-fixture.sh start|stop DIR [SOCKET]
#
# A print system of the test's own: a CUPS scheduler listening only on the
# socket SOCKET (DIR/cups.sock unless given), with two PDF queues (cups-pdf)
# that differ only in their paper, FerrodexA4 and FerrodexLetter. Its
# configuration, spool and logs are under DIR, and the queues write their PDFs
# into DIR/pdf, each named TITLE-job_N.pdf. A test reaches it through
# CUPS_SERVER=SOCKET, so the machine's own scheduler, if it runs, is never
# asked nor changed, and two test runs with their own DIR and SOCKET do not
# meet.
#
# The filters that turn a job into what the queue takes run as the user lp and
# read the configuration and the spool: when lp cannot reach DIR (a folder
# above it is closed to others), those two are in a folder of their own in /tmp
# instead, removed on stop.
#
# cups-pdf reads its settings from /etc/cups/cups-pdf.conf and nowhere else (the
# path is built into it). The scheduler therefore runs in a mount namespace of
# its own, where a private cups-pdf.conf is mounted over that file; the
# machine's file is not touched. That needs root (the backend runs as root, and
# so does mount).
#
# start: stops a scheduler an earlier run left in DIR, starts a new one, waits
# (at most 20 s) until it answers and adds the queues. When the print system
# cannot run here (not root, no mount namespaces, cups or cups-pdf missing) it
# writes the reason into DIR/unavailable and exits 0, so the test skips, except
# in CI (CI=true), where that is a failure. A scheduler that does not come up is
# always a failure; its log is printed.
# stop: stops the scheduler (TERM, then KILL after 10 s) and leaves the files
# under DIR for a look at what happened. Safe to run when nothing runs.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ "$1" != start ] && [ "$1" != stop ]; }; then
  echo "usage: cups-fixture.sh start|stop DIR [SOCKET]" >&2
  exit 2
fi
action="$1"
mkdir -p "$2"
dir="$(cd "$2" && pwd -P)"
socket="${3:-$dir/cups.sock}"
pidfile="$dir/cupsd.pid"
# Where the configuration and the spool are when they are not in DIR.
workfile="$dir/workdir"

# The folder of the configuration and the spool of the scheduler last started.
work_folder() {
  if [ -f "$workfile" ]; then cat "$workfile"; else echo "$dir"; fi
}

# The pid in the pid file, when that process is still the scheduler started on
# this configuration (a pid can be reused once it has ended).
running_pid() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid="$(cat "$pidfile")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null \
    | grep -qF -- "$(work_folder)/etc/cupsd.conf" || return 1
  echo "$pid"
}

stop_scheduler() {
  local pid i
  if pid="$(running_pid)"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "cups-fixture: the scheduler did not end within 10 s; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$pidfile" "$socket"
  if [ -f "$workfile" ]; then
    local work
    work="$(cat "$workfile")"
    case "$work" in /tmp/ferrodex-cups.*) rm -rf "$work" ;; esac
    rm -f "$workfile"
  fi
}

if [ "$action" = stop ]; then
  stop_scheduler
  exit 0
fi

unavailable() {
  if [ "${CI:-}" = true ]; then
    echo "cups-fixture: $1" >&2
    exit 1
  fi
  echo "$1" >"$dir/unavailable"
  echo "cups-fixture: $1; the tests that print through it skip"
  exit 0
}

stop_scheduler
rm -rf "$dir/etc" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/pdf" \
  "$dir/cups-pdf" "$dir/unavailable"

[ "$(id -u)" -eq 0 ] || unavailable "a private CUPS scheduler with cups-pdf needs root"
for tool in cupsd lpadmin lpinfo lpstat unshare; do
  command -v "$tool" >/dev/null 2>&1 \
    || unavailable "$tool is missing (scripts/install-deps.sh installs it)"
done
[ -x /usr/lib/cups/backend/cups-pdf ] && [ -f /etc/cups/cups-pdf.conf ] \
  || unavailable "cups-pdf is missing (scripts/install-deps.sh installs printer-driver-cups-pdf)"
unshare --mount --propagation private true 2>/dev/null \
  || unavailable "this machine does not allow a mount namespace (unshare --mount)"

work="$dir"
if ! setpriv --reuid="$(id -u lp)" --regid="$(id -g lp)" --clear-groups -- test -x "$dir"; then
  work="$(mktemp -d /tmp/ferrodex-cups.XXXXXX)"
  chmod 755 "$work"
  echo "$work" >"$workfile"
fi

mkdir -p "$work/etc/ppd" "$work/spool/tmp" "$work/cache" "$work/state" "$dir/log" "$dir/pdf" \
  "$dir/cups-pdf/spool" "$dir/cups-pdf/tmp"

cat >"$work/etc/cupsd.conf" <<EOF
# Only the socket below: no network port, no browsing, no web pages.
Listen $socket
Browsing No
BrowseLocalProtocols none
WebInterface No
LogLevel info
MaxLogSize 0
DefaultPolicy ferrodex
<Policy ferrodex>
  <Limit All>
    Order allow,deny
    Allow localhost
  </Limit>
</Policy>
EOF

# Every file the scheduler writes is its own: the printcap file too, which
# otherwise replaces the machine's /run/cups/printcap.
cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
User lp
Group lp
SystemGroup root
EOF

# Every job's PDF in DIR/pdf. The queue's PPD has cups-pdf end each file name
# with the job's number (Label 2), so copies with the same title do not
# overwrite each other. The backend runs as root, and writes as the job's user,
# root too.
cat >"$work/etc/cups-pdf.conf" <<EOF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/cups-pdf/spool
GSTmp $dir/cups-pdf/tmp
Log $dir/log
LogType 3
Grp root
DecodeHexStrings 1
EOF

# setsid: the scheduler outlives this script and is not in CTest's process
# group. Its output goes to a file, never to the pipes CTest waits on.
setsid unshare --mount --propagation private -- \
  sh -c 'mount --bind "$1" /etc/cups/cups-pdf.conf && exec cupsd -f -c "$2" -s "$3"' \
  cupsd-private "$work/etc/cups-pdf.conf" "$work/etc/cupsd.conf" "$work/etc/cups-files.conf" \
  </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$pidfile"

export CUPS_SERVER="$socket"
failed() {
  echo "cups-fixture: $1" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tail -n 40 >&2 || true
  stop_scheduler
  exit 1
}
ready=0
for ((i = 0; i < 200; i++)); do
  if lpstat -r 2>/dev/null | grep -q "is running"; then
    ready=1
    break
  fi
  kill -0 "$(cat "$pidfile")" 2>/dev/null || failed "the scheduler ended at start"
  sleep 0.1
done
[ $ready -eq 1 ] || failed "the scheduler did not answer within 20 s"

# The model's name does not depend on where this release keeps the file.
model="$(lpinfo -m 2>/dev/null | awk '$1 ~ /CUPS-PDF_opt\.ppd$/ { print $1; exit }')"
[ -n "$model" ] || failed "lpinfo -m lists no CUPS-PDF_opt.ppd"
admin() {
  lpadmin "$@" >>"$dir/log/lpadmin.out" 2>&1 || failed "lpadmin $* failed: $(cat "$dir/log/lpadmin.out")"
}
admin -p FerrodexA4 -E -v cups-pdf:/ -m "$model"
# cups-pdf can draw up to the paper's edge; a real printer cannot. The queues
# get a margin of 18 points (a quarter inch) on every side, as many laser
# printers have, so that text drawn outside the printable area shows.
awk '/^\*ImageableArea / && match($0, /"0 0 [0-9.]+ [0-9.]+"/) {
       split(substr($0, RSTART + 1, RLENGTH - 2), v, " ")
       $0 = substr($0, 1, RSTART - 1) "\"18 18 " v[3] - 18 " " v[4] - 18 "\""
     }
     { print }' "$work/etc/ppd/FerrodexA4.ppd" >"$work/etc/cups-pdf-margins.ppd"
grep -q '^\*ImageableArea Letter/.*"18 18 594 774"' "$work/etc/cups-pdf-margins.ppd" \
  || failed "the PPD of $model has no Letter paper to give margins to"
# On its way to cups-pdf a job becomes PostScript. The usual converter (through
# Ghostscript) keeps the glyphs' shapes but not the characters they stand for,
# and pdftotext then reads nothing but symbols; pdftocairo keeps them.
admin -p FerrodexA4 -P "$work/etc/cups-pdf-margins.ppd" -o PageSize=A4 \
  -o pdftops-renderer-default=pdftocairo
admin -p FerrodexLetter -E -v cups-pdf:/ -P "$work/etc/cups-pdf-margins.ppd" -o PageSize=Letter \
  -o pdftops-renderer-default=pdftocairo
echo "cups-fixture: scheduler $(cat "$pidfile") on $CUPS_SERVER with queues $(lpstat -p | awk '{ print $2 }' | paste -sd' ')"
