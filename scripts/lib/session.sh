# Sourced by the scripts that drive the real application on a virtual display
# against ferrodex-meter-sim (the crash-recovery checks): the display and its
# window manager, the application's own folders, the simulated meter, and the
# keyboard steps of a measurement (xdotool).
#
# The caller sets `build` (the build folder), `work` (a temporary folder of its
# own, removed by the caller), `display` (scripts/lib/display.sh) and `shots`
# (a folder for screenshots, or empty), keeps `pids` (an array) for the
# processes it must end, and defines fail MESSAGE, called when a step does not
# come. After start_session: `log` is the activity log, `recovery` the
# recovery file, `cli` the command-line tool, `app` the running application's
# process id (empty when none), `sim` the simulated meter's.

# Checks that the tools and the programs are there; exit code 2 when not.
check_session_tools() {
  local tool program
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-optional.sh)" >&2; exit 2; }
  done
  for program in src/ferrodex tools/meter-sim/ferrodex-meter-sim tools/ferrodex-cli; do
    [ -x "$build/$program" ] || { echo "$build/$program is not built" >&2; exit 2; }
  done
}

# Xvfb on `display` with openbox for window frames and focus, and the
# application's settings, log and recovery file in `work`: the user's own are
# not touched.
start_session() {
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  local xvfb=$!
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
    # Windows mapped while the window manager starts may stay unmanaged.
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
  export LC_ALL=C.UTF-8
  mkdir -p "$XDG_CONFIG_HOME/Ferrodex" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  folder="$XDG_DATA_HOME/Ferrodex"
  log="$folder/ferrodex.log"
  recovery="$folder/recovery.sus"
  cli="$build/tools/ferrodex-cli"
  sim=""
  app=""
}

# A simulated meter whose measures read air (a) or a sample of 25 (s) in the
# order of `1`, repeated, answering `2` seconds after each measure (at once
# when not given); the application's COM1 is pointed at it.
start_meter() {
  [ -n "$sim" ] && { kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; }
  [ -n "${device:-}" ] && drop_stale_port_lock "$device"
  rm -f "$work/device"
  "$build/tools/meter-sim/ferrodex-meter-sim" --pattern "$1" --sample 25 ${2:+--delay "$2"} \
    >"$work/device" 2>>"$work/sim.log" &
  sim=$!
  pids+=("$sim")
  for _ in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
  device="$(head -n1 "$work/device")"
  [ -n "$device" ] || { cat "$work/sim.log" >&2; exit 2; }
  printf '[Startup]\nCom=1\nComDevice1=%s\n' "$device" >"$XDG_CONFIG_HOME/Ferrodex/Ferrodex.ini"
}
# A program killed while it held a port leaves the port's lock file behind
# (/var/lock/LCK..<device, "/" as "_">, which the serial port writes with its
# process number). The next program that opens a port of that name removes it
# when it may; one running as another user (the suite's unprivileged runs) may
# not, and finds the port in use. Removes the lock of device `1` when the
# process it names is gone.
drop_stale_port_lock() {
  local name="${1#/dev/}" lock pid
  lock="/var/lock/LCK..${name//\//_}"
  [ -f "$lock" ] || return 0
  pid="$(head -n1 "$lock" 2>/dev/null || true)"
  if [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null; then return 0; fi
  rm -f "$lock" 2>/dev/null || true
}
# The application gets the default action of SIGHUP and SIGTERM even when the
# script was started with them ignored (nohup): the checks send them.
start_app() {
  env --default-signal=HUP,TERM "$build/src/ferrodex" >>"$work/app.log" 2>&1 &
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
# Opens menu `1` of the main window (n: File > New Data File; a number: the
# menu that many places right of File), then the entry `2` places down in it (from 0), and
# waits for a window named `3`. A menu opened before the window takes keys
# stays shut: tried again.
open_menu_entry() {
  local menu="$1" steps="$2" expect="$3" tries
  for tries in 1 2 3; do
    wait_window '^Kestrand Instruments Ferrodex$'
    xdotool key alt+f
    sleep 0.3
    if [ "$menu" = n ]; then
      xdotool key n
    else
      # Right in the open File menu would open its New Data File submenu: the
      # menu is shut, and the menu bar, still active, moves to the menu and
      # opens it with Down.
      xdotool key Escape
      sleep 0.2
      for _ in $(seq "$menu"); do xdotool key Right; done
      xdotool key Down
    fi
    sleep 0.3
    for _ in $(seq "$steps"); do xdotool key Down; done
    xdotool key Return
    for _ in $(seq 30); do
      xdotool search --onlyvisible --name "$expect" >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    xdotool key Escape Escape Escape
  done
}
# Answers the connect prompt and the warning before the opening reset and
# zero, and returns once they are done.
confirm_reset_zero() {
  local closed
  wait_window '^Warning$'
  closed="$(count 'portOut: closed')"
  xdotool key Return
  wait_log 'portOut: closed' 2 "$closed"
  sleep 0.3
}
# New Data File for the sensor (`1`: its place in the menu, from 0), the
# reference `2` typed in the setup dialog; returns once the opening reset and
# zero are done. The profile setup dialogs have no default button (Enter in a
# box does not confirm them): OK, left of Cancel in the bottom right corner, is
# clicked.
new_data_set() {
  open_menu_entry n "$1" '^Warning$'
  wait_window '^Warning$'
  xdotool key Return
  wait_window 'Sensor Setup$'
  xdotool type --delay 20 "$2"
  if [ "${3:-}" = profile ]; then
    local id WIDTH HEIGHT
    id="$(xdotool search --onlyvisible --name 'Sensor Setup$' | tail -n1)"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --window "$id" $((WIDTH - 138)) $((HEIGHT - 23)) click 1
  else
    xdotool key Return
  fi
  confirm_reset_zero
}
# A batch sample through the averaged measurement dialog: sample, last air,
# the Confirm question, Save.
measure_sample() {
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
# A profile reading at the place in the depth box (Measure, F9).
measure_place() {
  local closed
  closed="$(count 'portOut: closed')"
  xdotool key F9
  wait_log 'portOut: closed' 1 "$closed"
  sleep 0.2
}
# Apply Corrections (F10) in the profile window `1`: the instruction, the air
# reading, and the pass.
apply_corrections() {
  local closed applied
  closed="$(count 'portOut: closed')"
  applied="$(count 'status: Air reading completed and drift correction applied')"
  xdotool key F10
  wait_window '^Warning$'
  xdotool key Return
  wait_log 'portOut: closed' 1 "$closed"
  wait_log 'status: Air reading completed and drift correction applied' 1 "$applied"
  wait_window "$1"
}
