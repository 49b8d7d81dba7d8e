# Sourced by scripts/install-deps.sh and scripts/install-optional.sh, after they
# set the array `packages` (Debian 12 package names).
#
# install_packages [--list]: installs those of `packages` that are missing,
# through sudo when not run as root; with --list, prints them one a line
# instead. Ends the calling script.
install_packages() {
  if [ "${1:-}" = --list ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
  fi

  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && exit 0

  local SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These packages are missing: ${missing[*]}" >&2
      echo "Install them as root (su -c 'apt-get install ...'), or install sudo, then run this again." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  echo "Installing: ${missing[*]}"
  # env passes the setting through sudo, which drops the caller's environment.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  exit 0
}
