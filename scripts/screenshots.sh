#!/usr/bin/env bash
# Renders the README's pictures of the windows into docs/screenshots/: builds
# ferrodex-screenshots (the test build compiles it too; only this script runs it) and
# runs it on a virtual display, with openbox drawing the window frames when it
# is installed (scripts/install-optional.sh installs it).
#
#   bash scripts/screenshots.sh [DISPLAY]
#
# DISPLAY is a free X display number for Xvfb, with or without its colon (77 or
# :77; the first free one from :90 on unless given).
#
# The windows show stand-in data taken through the real windows; nothing of the
# user's settings or files is read or written. Look at each picture before
# committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/display.sh
choose_display "${1:-}"
build="${FERRODEX_BUILD_DIR:-build}"
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-optional.sh)" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target ferrodex-screenshots

work="$(mktemp -d)"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
export DISPLAY="$display"
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 2; }
if command -v openbox >/dev/null; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
else
  echo "openbox is missing: the pictures will have no window frames" >&2
fi

export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p docs/screenshots
"$build/tools/screenshots/ferrodex-screenshots" docs/screenshots
