#!/usr/bin/env bash
# Usage: tst_layers.sh SOURCE_DIR
# The source tree passes the layer check (scripts/check-layers.sh), and the check
# catches what it is there for, each tried on a copy of the tree: a core file
# including a window file of a lower folder, a folder's file including a higher
# folder's (windows and core), and a source file or header no CMakeLists.txt
# lists. Wiring files may include anything. A window that calls a blocking meter
# command or runs an event loop of its own is caught; a comment naming one is not.
set -uo pipefail
root="$1"
check="$root/scripts/check-layers.sh"
failures=0

if ! out="$(bash "$check" "$root/src")"; then
  echo "FAIL: the source tree breaks the layers:"
  echo "$out"
  failures=$((failures + 1))
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# expect_caught NAME FILE LINE EXPECTED_MESSAGE: adds LINE to FILE in a fresh copy
# of the tree and expects the check to fail naming EXPECTED_MESSAGE.
expect_caught() {
  local name="$1" file="$2" line="$3" expected="$4" out
  rm -rf "$work/src" && cp -r "$root/src" "$work/src"
  printf '%s\n' "$line" >> "$work/src/$file"
  if out="$(bash "$check" "$work/src" 2>&1)"; then
    echo "FAIL: $name: the check passed"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL: $name: expected \"$expected\" in:"
    echo "$out"
    failures=$((failures + 1))
  fi
}

expect_caught "core file includes a window" datafile/CsvExport.cpp \
  '#include "app/MainWindow.h"' \
  'src/datafile/CsvExport.cpp [datafile (core)] includes app/MainWindow.h [app (windows)]'
expect_caught "folder includes a higher folder" meter/SerialTestDialog.cpp \
  '#include "sample/DataGrid.h"' \
  'src/meter/SerialTestDialog.cpp [meter (windows)] includes sample/DataGrid.h [sample (windows)]'
expect_caught "number texts reach the data set" app/NumberText.cpp \
  '#include "dataset/DataSetModel.h"' \
  'src/app/NumberText.cpp [app (core)] includes dataset/DataSetModel.h [dataset (core)]'
expect_caught "unlisted header" meter/Meter.cpp '#include "meter/Stray.h"' \
  'includes meter/Stray.h, which no CMakeLists.txt under src/ lists'

expect_caught "window calls a blocking measure" sample/BatchMeasureWindow.cpp \
  'static void stray(Meter &m) { m.MeasureMeter(); }' \
  'src/sample/BatchMeasureWindow.cpp:'
expect_caught "wiring runs an event loop" meter/MeterWiring.cpp \
  'static void stray() { QEventLoop loop; loop.exec(); }' \
  'waits in a loop of its own'
expect_caught "window processes events" profile/ProfileWindow.cpp \
  'static void stray() { QCoreApplication::processEvents(); }' \
  'src/profile/ProfileWindow.cpp:'

rm -rf "$work/src" && cp -r "$root/src" "$work/src"
printf '%s\n' '    // MeasureMeter() would wait here' >> "$work/src/sample/BatchMeasureWindow.cpp"
if ! out="$(bash "$check" "$work/src" 2>&1)"; then
  echo "FAIL: a comment naming a blocking call was refused:"
  echo "$out"
  failures=$((failures + 1))
fi

rm -rf "$work/src" && cp -r "$root/src" "$work/src"
touch "$work/src/sample/Stray.cpp"
if bash "$check" "$work/src" >/dev/null 2>&1; then
  echo "FAIL: a source file in no CMakeLists.txt passed"
  failures=$((failures + 1))
fi

rm -rf "$work/src" && cp -r "$root/src" "$work/src"
printf '%s\n' '#include "drifttest/DriftTestWindow.h"' >> "$work/src/sample/SampleWiring.cpp"
if ! out="$(bash "$check" "$work/src" 2>&1)"; then
  echo "FAIL: a wiring file may include any window:"
  echo "$out"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "layer check: all cases pass"
