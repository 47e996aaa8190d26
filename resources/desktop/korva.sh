#!/bin/sh
# Starts the program of this script's name (korva, korva-tool) from KORVA's program folder, where
# its plug-ins, manual and companion programs are.
exec "$(dirname "$(readlink -f "$0")")/../lib/korva/$(basename "$0")" "$@"
