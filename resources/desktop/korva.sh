#!/bin/sh
# Starts KORVA from its program folder, where its plug-ins, manual and companion programs are.
exec "$(dirname "$(readlink -f "$0")")/../lib/korva/korva" "$@"
