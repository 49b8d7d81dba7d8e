#!/usr/bin/env bash
# Installs what is missing, builds and starts Ferrodex. With no meter plugged in
# (or with FERRODEX_SIMULATOR=1) a simulated meter is started on a
# pseudo-terminal and the application is pointed at it through its own settings:
# the device of the current port number is set to the simulator for this run and
# put back afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only what this script runs: the tests and benchmarks are built by scripts/test.sh.
bash scripts/build.sh ferrodex ferrodex-meter-sim ferrodex-cli
build="${FERRODEX_BUILD_DIR:-build}"
cli="$build/tools/ferrodex-cli"
sim="$build/tools/meter-sim/ferrodex-meter-sim"

# A configured device counts as a meter only when the system reports it as a
# serial port (ttyS0..3 exist on most machines whether or not a UART is there).
meter_present() {
  local device real port
  device="$("$cli" meter device)" || return 1
  [ -n "$device" ] || return 1
  real="$(readlink -f -- "$device" 2>/dev/null || true)"
  while IFS=$'\t' read -r port _; do
    # A port the user may not open is still the meter's: the application then
    # says what to do about the permission.
    port="${port% (no permission)}"
    [ "$(readlink -f -- "$port" 2>/dev/null || true)" = "$real" ] && return 0
  done < <("$cli" meter ports)
  return 1
}

if [ "${FERRODEX_SIMULATOR:-0}" != 1 ] && meter_present; then
  "$build/src/ferrodex" "$@"
  exit
fi

work="$(mktemp -d)"
declare -a previous
for n in 1 2 3 4; do previous[$n]="$("$cli" meter device --com "$n")"; done
# A sample reading of 25 on every second of three measures (air, sample, air),
# with a slow zero drift and a little noise, so drift correction shows.
# FERRODEX_SIM_OPTIONS adds options of the user's, which win over these.
read -r -a extra <<<"${FERRODEX_SIM_OPTIONS:-}"
"$sim" --sample 25 --pattern asa --drift 0.5 --noise 0.2 ${extra[@]+"${extra[@]}"} \
  >"$work/device" 2>"$work/sim.log" &
sim_pid=$!
finish() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  # Put back every port device that still names the simulator.
  for n in 1 2 3 4; do
    if [ "$("$cli" meter device --com "$n")" = "${device:-}" ]; then
      "$cli" meter device --com "$n" "${previous[$n]}"
    fi
  done
  rm -rf "$work"
}
trap finish EXIT
for _ in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device="$(head -n1 "$work/device")"
[ -n "$device" ] || { echo "The simulated meter did not start:" >&2; cat "$work/sim.log" >&2; exit 1; }
"$cli" meter device "$device"
echo "No meter found: using the simulated meter on $device."
"$build/src/ferrodex" "$@"
