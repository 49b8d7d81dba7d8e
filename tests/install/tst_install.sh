#!/usr/bin/env bash
# Usage: tst_install.sh SOURCE_DIR BUILD_DIR
# Runs `cmake --install BUILD_DIR` into a temporary prefix and checks what lands
# there: the three programs (the command-line tool runs from there), the desktop
# entry (valid for desktop-file-validate, when it is installed) and the icon in
# every size, and nothing else.
set -uo pipefail
source_dir="$1"
build_dir="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  sed 's/^/    /' "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

sizes=(16 32 48 64 128 256)
expected=(
  bin/ferrodex bin/ferrodex-cli bin/ferrodex-meter-sim
  share/applications/ferrodex.desktop
  share/icons/hicolor/scalable/apps/ferrodex.svg
)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/ferrodex.png")
done

# Exactly these files: no library, header or build file besides them.
installed="$(cd "$prefix" && find . -type f -printf '%P\n' | sort)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
if [ "$installed" != "$wanted" ]; then
  fail "installed files differ from the expected ones"
  diff <(echo "$wanted") <(echo "$installed") | sed 's/^/    /'
fi

for program in ferrodex ferrodex-cli ferrodex-meter-sim; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not an executable"
done

# The installed command-line tool works on its own.
out="$("$prefix/bin/ferrodex-cli" sus check "$source_dir/tests/datafile/golden/qm5t.sus" 2>&1)"
case "$out" in
  "sensor: QM5T"*) ;;
  *) fail "the installed ferrodex-cli did not read a data file: $out" ;;
esac

entry="$prefix/share/applications/ferrodex.desktop"
for line in "Type=Application" "Name=Ferrodex" "Exec=ferrodex" "Icon=ferrodex" \
  "Categories=Science;Education;" "Terminal=false"; do
  grep -qxF -- "$line" "$entry" || fail "the desktop entry has no line $line"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  # Hints are advice (two main categories may list the program twice); errors
  # and warnings are not.
  report="$(desktop-file-validate "$entry" 2>&1)"
  status=$?
  if [ "$status" -ne 0 ] || grep -qE 'error:|warning:' <<<"$report"; then
    fail "desktop-file-validate: $report"
  fi
else
  echo "NOTE: desktop-file-validate is not installed (desktop-file-utils); the entry was not validated."
fi

# Each PNG is a PNG of its size: the width and height stand in bytes 16 to 23.
for size in "${sizes[@]}"; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/ferrodex.png"
  [ -f "$png" ] || continue
  signature="$(od -An -tx1 -N8 "$png" | tr -d ' \n')"
  [ "$signature" = 89504e470d0a1a0a ] || fail "${size}x${size}: not a PNG file"
  dimensions="$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }')"
  [ "$dimensions" = "${size}x${size}" ] || fail "${size}x${size}: the PNG is $dimensions"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/ferrodex.svg" ||
  fail "the scalable icon is not an SVG drawing"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: the programs, the desktop entry and the icons install into a prefix"
