#!/bin/sh
# Pictures of the main window in build/screens/: drawn headless (offscreen platform), and copied
# from a real X screen under Xvfb (the files ending in -xcb). Run after a build (./test.sh).
set -e
cd "$(dirname "$0")/.."
build="$PWD/${KORVA_BUILD_DIR:-build}"
home="$build/test-home"
mkdir -p "$home"
set -- env HOME="$home" XDG_DATA_HOME="$home/.local/share" KORVA_HOME="$home/korva" \
    KORVA_PROGRAM_DIR="$build/bin"
"$@" QT_QPA_PLATFORM=offscreen "$build/tests/MainWindowScreensTest"
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1024x768x24" "$@" QT_QPA_PLATFORM=xcb \
        "$build/tests/MainWindowScreensTest"
fi
ls "$build/screens"
