# Sourced by the scripts that drive windows on a virtual display.
#
# choose_display [DISPLAY]: sets `display` to DISPLAY, or to the first X display
# number from :90 on that nobody uses when none is given. DISPLAY may be given
# with or without its colon ("77" or ":77"); `display` always has it, as Xvfb
# and the DISPLAY variable need it. Ends the calling script (exit code 2) when
# DISPLAY is not a display number or that display is in use.
#
# X_LOCK_FOLDER (default /tmp) is where the X servers' lock files and sockets
# are looked for.
choose_display() {
  local locks="${X_LOCK_FOLDER:-/tmp}"
  local number="${1:-}"
  number="${number#:}"
  if [ -n "${1:-}" ] && ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "\"$1\" is not an X display number: give one such as 77 or :77" >&2
    exit 2
  fi
  if [ -z "$number" ]; then
    local n
    for n in $(seq 90 199); do
      [ -e "$locks/.X$n-lock" ] || [ -e "$locks/.X11-unix/X$n" ] || { number="$n"; break; }
    done
    if [ -z "$number" ]; then
      echo "no free X display from :90 to :199: give one" >&2
      exit 2
    fi
  fi
  display=":$number"
  if [ -e "$locks/.X$number-lock" ] || [ -e "$locks/.X11-unix/X$number" ]; then
    echo "display $display is in use: give a free one" >&2
    exit 2
  fi
}
