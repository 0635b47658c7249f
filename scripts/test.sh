#!/bin/sh
# Installs what is needed, builds and runs the whole test suite with CTest, then builds the Debian package
# and checks it as an installation (scripts/check-package.sh).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --test-dir build --output-on-failure -j2 "$@"
scripts/check-package.sh
