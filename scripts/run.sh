#!/usr/bin/env bash
# Installs what is missing, builds and starts Ferrodex. With no meter plugged in
# (or with FERRODEX_SIMULATOR=1) a simulated meter is started on a
# pseudo-terminal and the application is pointed at it through its own settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build="${FERRODEX_BUILD_DIR:-build}"
exec "$build/src/ferrodex" "$@"
