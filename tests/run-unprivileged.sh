#!/usr/bin/env bash
# Usage: run-unprivileged.sh [--denied-devices] TEST_EXECUTABLE [TEST_FUNCTION...]
# Runs test functions as the unprivileged user "nobody", for the cases that only
# fail for a user bound by file permissions (a folder without write permission):
# root writes anyway, so a suite run as root skips them. Run as any other user,
# the test's own run already covers them and this exits 77 (skipped).
#
# --denied-devices: first makes device nodes that nobody may not open, as a
# serial port of a group the user is not in: owner root, group dialout or uucp,
# mode 0660. FERRODEX_DENIED_DEVICES names them as GROUP:PATH pairs joined by ";".
set -euo pipefail
denied_devices=0
if [ "${1:-}" = "--denied-devices" ]; then
  denied_devices=1
  shift
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: not run as root; the test's own run covers these cases."
  exit 77
fi
uid="$(id -u nobody)"
gid="$(id -g nobody)"
as_nobody=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --inh-caps=-all --)
if ! "${as_nobody[@]}" test -x "$1"; then
  echo "SKIP: the user nobody cannot run $1 (a folder on its path is closed to others)."
  exit 77
fi

# A home, settings and runtime folder of its own, owned by that user.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/.local/share" "$home/runtime"
chmod 700 "$home/runtime"
chown -R "$uid:$gid" "$home"

denied=""
if [ "$denied_devices" -eq 1 ]; then
  mkdir -m 755 "$home/dev"
  for group in dialout uucp; do
    getent group "$group" >/dev/null || continue
    node="$home/dev/ttyFDX-$group"
    # The numbers of /dev/null, should anything ever open it. Where device nodes
    # cannot be made, a plain file: opening checks its permissions the same way.
    mknod "$node" c 1 3 2>/dev/null || : >"$node"
    chgrp "$group" "$node"
    chmod 0660 "$node"
    denied="${denied:+$denied;}$group:$node"
  done
fi

status=0
FERRODEX_DENIED_DEVICES="$denied" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home" \
  "${as_nobody[@]}" "$@" || status=$?
exit $status
