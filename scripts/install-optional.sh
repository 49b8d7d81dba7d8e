#!/usr/bin/env bash
# Installs the Debian 12 packages of the optional checks, when any is missing:
# the crash check (scripts/check-crash-recovery.sh) and the screenshots
# (scripts/screenshots.sh) drive windows on a virtual display. Building, running
# and testing Ferrodex need none of them (scripts/install-deps.sh). Uses sudo
# when not run as root.
set -euo pipefail

packages=(
  xvfb xauth
  xdotool   # keys and window focus for the crash check
  openbox   # window frames and focus on the virtual display
  x11-utils # xprop: whether the window manager is up
  imagemagick   # import: screenshots of the whole display
)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them as root (su -c 'apt-get install ...'), or install sudo, then run this again." >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
