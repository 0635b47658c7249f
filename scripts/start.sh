#!/bin/sh
# Installs what the program needs, builds only the program and its commands (Release) and starts Kuramasu.
# Arguments go to the program. Its data lives in the per-user data folder, as in an installation, so that
# deleting build/ deletes no customer data; --program-folder DIR chooses another folder.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --program
scripts/build.sh --target kuramasu --target kuramasu-zipdb --target kuramasu-cli
folder="${XDG_DATA_HOME:-$HOME/.local/share}/kuramasu"
for arg in "$@"; do
    case "$arg" in
    --program-folder | --program-folder=*) folder="" ;;
    esac
done
if [ -n "$folder" ]; then
    set -- --program-folder "$folder" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "start: no display is available (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
    echo "start: run the program on a virtual display instead:" >&2
    echo "    xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/kuramasu $*" >&2
    exit 1
fi
exec build/bin/kuramasu "$@"
