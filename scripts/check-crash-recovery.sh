#!/usr/bin/env bash
# Crash recovery as a user meets it: the real application on a virtual display,
# driven with the keyboard (xdotool) against ferrodex-meter-sim. Two QM5T samples
# are accepted, the application is killed with kill -9, started again, and the
# restore question is answered Yes. The restored data set is saved and must hold
# what the recovery file held when the application was killed; closing it then
# removes the recovery file.
#
#   bash scripts/check-crash-recovery.sh [DISPLAY] [SHOTS]
#
# DISPLAY is a free X display number for Xvfb (the first free one from :90 on
# unless given); screenshots of the restore question and the restored window go
# to the folder SHOTS when it is given. Needs Xvfb and xdotool (scripts/install-optional.sh installs them),
# openbox for window frames and focus, and a build of ferrodex,
# ferrodex-meter-sim and ferrodex-cli (FERRODEX_BUILD_DIR, build by default).
# The application's settings, log and recovery file live in a temporary folder:
# the user's own are not touched. Exit code 0 when every check passed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${FERRODEX_BUILD_DIR:-build}")"
display="${1:-}"
# The first display number nobody uses, unless one is given.
if [ -z "$display" ]; then
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
  done
fi
if [ -e "/tmp/.X${display#:}-lock" ] || [ -e "/tmp/.X11-unix/X${display#:}" ]; then
  echo "display $display is in use: give a free one" >&2
  exit 2
fi
shots="${2:-}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-optional.sh)" >&2; exit 2; }
done
for program in src/ferrodex tools/meter-sim/ferrodex-meter-sim tools/ferrodex-cli; do
  [ -x "$build/$program" ] || { echo "$build/$program is not built" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
app=""
finish() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAILED: $*" >&2
  [ -f "$log" ] && { echo "--- activity log" >&2; tail -n 30 "$log" >&2; }
  exit 1
}

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
if ! kill -0 "$xvfb" 2>/dev/null || ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
if command -v openbox >/dev/null; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
fi

# Sample, then air: the first air of each measurement is the one before it.
"$build/tools/meter-sim/ferrodex-meter-sim" --pattern sa --sample 25 \
  >"$work/device" 2>"$work/sim.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device="$(head -n1 "$work/device")"
[ -n "$device" ] || { cat "$work/sim.log" >&2; exit 2; }

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
export LC_ALL=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME/Ferrodex" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Startup]\nCom=1\nComDevice1=%s\n' "$device" >"$XDG_CONFIG_HOME/Ferrodex/Ferrodex.ini"
folder="$XDG_DATA_HOME/Ferrodex"
log="$folder/ferrodex.log"
recovery="$folder/recovery.sus"
cli="$build/tools/ferrodex-cli"

start_app() {
  "$build/src/ferrodex" >>"$work/app.log" 2>&1 &
  app=$!
}
# Waits for a visible window whose title matches, and gives it the focus.
wait_window() {
  local id=""
  for _ in $(seq 300); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window \"$1\""
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id"
  sleep 0.3
}
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
# Waits until the activity log holds `2` more lines matching `1` than `3`.
wait_log() {
  local pattern="$1" more="$2" before="$3"
  for _ in $(seq 600); do
    [ "$(count "$pattern")" -ge $((before + more)) ] && return 0
    sleep 0.1
  done
  fail "the log did not show \"$pattern\""
}
shot() {
  if [ -n "$shots" ] && command -v import >/dev/null; then
    mkdir -p "$shots"
    import -window root "$shots/$1.png"
  fi
}
measure() {
  local closed
  xdotool type --delay 20 "$1"
  closed="$(count 'portOut: closed')"
  xdotool key F9
  wait_window "^Measurement for Sample $1\$"
  xdotool key F9
  wait_log 'portOut: closed' 1 "$closed"
  xdotool key F10
  wait_log 'portOut: closed' 2 "$closed"
  wait_window '^Confirm$'
  xdotool key Return
  sleep 0.3
  xdotool key F11
  sleep 0.5
}

echo "First run: a QM5T batch of two samples"
start_app
wait_window '^Kestrand Instruments Ferrodex$'
xdotool key alt+f n Down Down Down Return
wait_window '^Warning$'
xdotool key Return
wait_window '^QM5T Sensor Setup$'
xdotool type --delay 20 'Lake 7, core B'
xdotool key Return
wait_window '^Warning$'
closed="$(count 'portOut: closed')"
xdotool key Return
wait_window '^QM5T Batch Lake 7, core B$'
wait_log 'portOut: closed' 2 "$closed"
sleep 0.3
measure S1
measure S2
[ -f "$recovery" ] || fail "no recovery file after two samples"
"$cli" sus csv "$recovery" >"$work/before.csv" || fail "the recovery file does not read"
grep -q '^S1,25.0' "$work/before.csv" && grep -q '^S2,25.0' "$work/before.csv" \
  || fail "the recovery file lacks a sample: $(cat "$work/before.csv")"

echo "kill -9 $app"
kill -9 "$app"
wait "$app" 2>/dev/null || true
app=""
[ -f "$recovery" ] || fail "the recovery file went with the application"
"$cli" sus check "$recovery"

echo "Second run: the restore question"
start_app
wait_window '^Warning$'
shot restore-question
grep -q 'Ferrodex ended while a data set was open' "$log" || fail "no restore question"
for line in 'Sensor: QM5T' 'Batch reference: Lake 7, core B' 'Readings: 2'; do
  grep -q "$line" "$log" || fail "the question does not say \"$line\""
done
xdotool key Return
wait_window '^QM5T Batch Lake 7, core B$'
wait_log 'status: Data set restored: not saved yet' 1 0
shot restored

echo "Save the restored data set"
saved="$work/restored.sus"
xdotool key ctrl+s
wait_window '^Save As$'
xdotool type --delay 10 "$saved"
xdotool key Return
wait_log 'status: Data saved' 1 0
"$cli" sus csv "$saved" >"$work/after.csv"
diff "$work/before.csv" "$work/after.csv" || fail "the restored data set differs"
[ "$("$cli" sus check "$saved" | grep -c 'Lake 7, core B')" -ge 1 ] \
  || fail "the batch reference was not restored"

echo "Close: the recovery file goes"
xdotool key ctrl+w
sleep 1
[ ! -f "$recovery" ] || fail "the recovery file is still there after Close"
xdotool key ctrl+q
wait "$app" 2>/dev/null || true
app=""
echo "PASSED: two samples killed with the application were restored whole"
