#!/usr/bin/env bash
# Checks that no source file under src/ includes a file of a higher layer.
#
# A file's layer is given by its folder and its library: every folder's core
# files (ferrodex_core, no windows) come below every folder's window files
# (ferrodex_widgets), and within each library the folders stand in the order
# below, lowest first. The files that connect the windows to the main window
# (*Wiring.*, main.cpp) stand above everything. A file may include files of its
# own layer and of the layers below it, so no circle between folders is
# possible either.
#
# It also checks that no window waits for the meter in an event loop of its
# own: window and wiring files call the meter's jobs (startReset, startZero,
# startMeasure), never the blocking ResetMeter/ZeroMeter/MeasureMeter, and run
# no QEventLoop or processEvents of their own.
#
# Usage: scripts/check-layers.sh [SRC_DIR]   (exit 1 and a list of offending
# includes when one points up)
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
src="$(cd "$src" && pwd)"

# The folder order, declared once.
folders=(platform app dataset meter datafile printing sample batchplot profile drifttest)

folder_rank() {
    local i
    for i in "${!folders[@]}"; do
        if [[ "${folders[$i]}" == "$1" ]]; then
            echo "$i"
            return
        fi
    done
    echo "unknown folder: $1" >&2
    exit 2
}

# "folder/File.ext library" for every file a CMakeLists.txt of a folder adds.
library_of_files() {
    local folder
    for folder in "${folders[@]}"; do
        awk -v folder="$folder" '
            /target_sources\(ferrodex_core/ { lib = "core"; next }
            /target_sources\(ferrodex_widgets/ { lib = "widgets"; next }
            /^\)/ { lib = ""; next }
            lib != "" {
                for (i = 1; i <= NF; ++i)
                    if ($i != "PRIVATE") print folder "/" $i, lib
            }' "$src/$folder/CMakeLists.txt"
    done
}

declare -A layer
while read -r file lib; do
    rank=$(folder_rank "${file%%/*}")
    base="${file##*/}"
    if [[ "$base" == *Wiring.* ]]; then
        layer[$file]=200
    elif [[ "$lib" == widgets ]]; then
        layer[$file]=$((100 + rank))
    else
        layer[$file]=$rank
    fi
done < <(library_of_files)
layer[Wiring.cpp]=200
layer[Wiring.h]=200
layer[main.cpp]=200

name_of() {
    local l=$1
    if ((l >= 200)); then echo "wiring"; elif ((l >= 100)); then echo "${folders[l - 100]} (windows)"; else echo "${folders[l]} (core)"; fi
}

status=0
checked=0
for file in "${!layer[@]}"; do
    [[ -f "$src/$file" ]] || { echo "listed in CMake but missing: src/$file" >&2; status=1; continue; }
    checked=$((checked + 1))
    while IFS= read -r included; do
        target="${layer[$included]:-}"
        if [[ -z "$target" ]]; then
            echo "src/$file includes $included, which no CMakeLists.txt under src/ lists"
            status=1
        elif ((target > layer[$file])); then
            echo "src/$file [$(name_of "${layer[$file]}")] includes $included [$(name_of "$target")]"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$src/$file")
done

# Windows and wiring: no blocking meter call, no event loop of their own.
for file in "${!layer[@]}"; do
    ((layer[$file] >= 100)) || continue
    [[ -f "$src/$file" ]] || continue
    while IFS= read -r hit; do
        echo "src/$file:$hit waits in a loop of its own (a window runs meter commands as jobs)"
        status=1
    done < <(grep -nE '\b(ResetMeter|ZeroMeter|MeasureMeter)[[:space:]]*\(|QEventLoop|processEvents' "$src/$file" \
        | grep -vE '^[0-9]+:[[:space:]]*//' || true)
done

# A source file that no CMakeLists.txt lists escapes the check.
while IFS= read -r path; do
    file="${path#"$src"/}"
    if [[ -z "${layer[$file]:-}" ]]; then
        echo "src/$file is in no CMakeLists.txt of the folders above"
        status=1
    fi
done < <(find "$src" -name '*.cpp' -o -name '*.h')

if ((status == 0)); then
    echo "layers: $checked files, no include points up, no window waits for the meter"
fi
exit "$status"
