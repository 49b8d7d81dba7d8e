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

source "$(dirname "${BASH_SOURCE[0]}")/lib/install-packages.sh"
install_packages "$@"
