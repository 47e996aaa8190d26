#!/usr/bin/env bash
# Builds KORVA (installing what it needs on a Debian machine) and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
source "$top/scripts/setup.sh"
exec "${KORVA_BUILD_DIR:-$top/build}/bin/korva" "$@"
