#!/usr/bin/env bash
# Builds everything (installing what it needs on a Debian machine) and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
source "$top/scripts/setup.sh"
build=${KORVA_BUILD_DIR:-$top/build}
# A few tests copy from a real screen; xvfb-run gives them one. The rest run offscreen.
cd "$build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
