#!/usr/bin/env bash
# Usage: check-packages.sh BUILD_DIR [PACKAGE_LIST_FILE]
#
# Checks that every CMake package the configure step found under /usr comes from
# a Debian package that scripts/install-deps.sh installs, or from one that those
# depend on. A package found only because it happens to be installed on this
# machine is missing on a fresh one, where the configure step then fails.
#
# The CMake packages are the <Name>_DIR entries of BUILD_DIR/CMakeCache.txt whose
# folder holds the package's configuration file; the owner of that file counts
# (a folder may hold files of several packages). The allowed Debian packages are
# the listed ones and, recursively, their installed Depends and Pre-Depends
# (every installed alternative of "a | b", and the installed providers of a
# virtual package). PACKAGE_LIST_FILE (one package a line, # for comments)
# replaces the list of scripts/install-deps.sh, so the check itself can be tested.
#
# Exit status: 0 when every package is accounted for, 1 when one is not (each is
# named, with its file and the Debian package to add), 2 for a usage error.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: check-packages.sh BUILD_DIR [PACKAGE_LIST_FILE]" >&2
  exit 2
fi
cache="$1/CMakeCache.txt"
if [ ! -f "$cache" ]; then
  echo "check-packages: $cache does not exist; configure the build first." >&2
  exit 2
fi
if [ $# -eq 2 ]; then
  list_name="$2"
  listed="$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$2")"
else
  list_name="scripts/install-deps.sh"
  listed="$(bash "$here/install-deps.sh" --list)"
fi

# name<TAB>configuration file, for every CMake package found under /usr.
found=()
while IFS=$'\t' read -r name dir; do
  [ -d "$dir" ] || continue
  # Resolve the folder (a merged /usr also reaches /usr/lib as /lib), not the
  # file: dpkg knows a file by the path its package ships it under.
  dir="$(cd "$dir" && pwd -P)"
  case "$dir" in /usr/*) ;; *) continue ;; esac
  lower="$(printf '%s' "$name" | tr '[:upper:]' '[:lower:]')"
  for file in "$dir/${name}Config.cmake" "$dir/${lower}-config.cmake"; do
    if [ -f "$file" ]; then
      found+=("$name"$'\t'"$file")
      break
    fi
  done
done < <(sed -n -E 's/^([A-Za-z0-9_.+-]+)_DIR:[A-Z]+=(.+)$/\1\t\2/p' "$cache")
[ ${#found[@]} -eq 0 ] && exit 0

# The allowed Debian packages: the list and its dependency closure among the
# installed packages.
allowed="$(
  dpkg-query -W -f='${Status}|${Package}|${Provides}|${Pre-Depends}|${Depends}\n' |
    awk -F'|' -v listed="$listed" '
      function bare(item) {
        sub(/\(.*\)/, "", item)       # version constraint
        gsub(/[[:space:]]/, "", item)
        sub(/:.*/, "", item)          # architecture qualifier (:any, :amd64)
        return item
      }
      function add(p) {
        if (!(p in allowed)) { allowed[p] = 1; queue[++tail] = p }
      }
      # A dependency is met by the package of that name and by every package
      # that provides it.
      function meet(name,   n, i, who) {
        if (name in installed) add(name)
        n = split(providers[name], who, " ")
        for (i = 1; i <= n; i++) add(who[i])
      }
      $1 ~ / installed$/ {
        installed[$2] = 1
        needs[$2] = needs[$2] "," $4 "," $5
        n = split($3, provided, ",")
        for (i = 1; i <= n; i++) providers[bare(provided[i])] = providers[bare(provided[i])] " " $2
      }
      END {
        n = split(listed, start, "\n")
        for (i = 1; i <= n; i++) meet(start[i])
        for (head = 1; head <= tail; head++) {
          c = split(needs[queue[head]], clauses, ",")
          for (j = 1; j <= c; j++) {
            a = split(clauses[j], alternatives, "|")
            for (k = 1; k <= a; k++) meet(bare(alternatives[k]))
          }
        }
        for (p in allowed) print p
      }'
)"

# One dpkg query for every file: "pkg:arch, pkg2:arch: /path". Files that no
# package owns are missing from the answer.
files=()
for entry in "${found[@]}"; do files+=("${entry#*$'\t'}"); done
owners="$(dpkg-query -S "${files[@]}" 2>/dev/null || true)"

declare -A is_allowed=()
while read -r p; do [ -n "$p" ] && is_allowed[$p]=1; done <<<"$allowed"

status=0
declare -A to_add=()
for entry in "${found[@]}"; do
  name="${entry%%$'\t'*}"
  file="${entry#*$'\t'}"
  line="$(awk -v f="$file" 'index($0, ": " f) && substr($0, length($0) - length(f) + 1) == f' <<<"$owners" | head -n1)"
  if [ -z "$line" ]; then
    echo "check-packages: CMake package $name ($file) belongs to no Debian package; a fresh machine does not have it." >&2
    status=1
    continue
  fi
  ok=0
  packages=()
  IFS=',' read -r -a owned_by <<<"${line%%: /*}"
  for p in "${owned_by[@]}"; do
    p="${p// /}"
    p="${p%%:*}"
    packages+=("$p")
    [ -n "${is_allowed[$p]:-}" ] && ok=1
  done
  if [ $ok -eq 0 ]; then
    echo "check-packages: CMake package $name ($file) comes from ${packages[*]}, which $list_name does not install and no package it installs depends on." >&2
    for p in "${packages[@]}"; do to_add[$p]=1; done
    status=1
  fi
done
if [ ${#to_add[@]} -gt 0 ]; then
  echo "check-packages: add to $list_name: $(printf '%s\n' "${!to_add[@]}" | sort | paste -sd' ')" >&2
fi
[ $status -eq 0 ] && echo "check-packages: the ${#found[@]} CMake packages found come from packages $list_name installs."
exit $status
