# Sourced by the scripts that drive windows on a virtual display.
#
# choose_display [DISPLAY]: sets `display` to DISPLAY, or to the first X display
# number from :90 on that nobody uses when none is given; ends the calling
# script (exit code 2) when that display is in use.
choose_display() {
  display="${1:-}"
  if [ -z "$display" ]; then
    local n
    for n in $(seq 90 199); do
      [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
    done
  fi
  if [ -e "/tmp/.X${display#:}-lock" ] || [ -e "/tmp/.X11-unix/X${display#:}" ]; then
    echo "display $display is in use: give a free one" >&2
    exit 2
  fi
}
