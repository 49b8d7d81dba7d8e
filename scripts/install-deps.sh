#!/usr/bin/env bash
# Installs the Debian 12 packages Ferrodex needs to build, run and test, when any
# is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-qpa-plugins fonts-dejavu-core
  xvfb xauth poppler-utils desktop-file-utils
  # the printing test's own CUPS scheduler and PDF queue (tests/printing/cups-fixture.sh)
  cups printer-driver-cups-pdf
  clang libclang-rt-14-dev llvm-14
  # the layout check of the sources (scripts/check-format.sh)
  clang-format
)

# --list prints the packages, one a line (scripts/check-packages.sh reads them).
source "$(dirname "${BASH_SOURCE[0]}")/lib/install-packages.sh"
install_packages "$@"
