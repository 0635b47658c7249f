#!/bin/sh
# Installs what is needed, builds (Release) and starts Kuramasu. Arguments go to the program.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "start: no display is available (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
    echo "start: run the program on a virtual display instead:" >&2
    echo "    xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/kuramasu" >&2
    exit 1
fi
exec build/bin/kuramasu "$@"
