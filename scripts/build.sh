#!/bin/sh
# Configures (Release) and builds into ./build: everything (the program, its tests, benchmarks and tools),
# or only the targets given (scripts/build.sh --target kuramasu).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build "$@"
