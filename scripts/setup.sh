#!/usr/bin/env bash
# Installs the Debian packages the project needs (as root) or names the command that does,
# then configures and builds everything into build/. Sourced by korva.sh and test.sh.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mapfile -t wanted < <(grep -v '^#' "$top/scripts/debian-packages.txt" | sed '/^$/d')

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "KORVA needs these Debian packages; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

build=${KORVA_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja ${KORVA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
