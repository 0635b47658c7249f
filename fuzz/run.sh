#!/bin/sh
# fuzz/run.sh [SECONDS] [TARGET...]: builds the fuzz targets with clang and libFuzzer (in build-fuzz/) and
# runs each for SECONDS (default 30), at most four at a time at low priority. Every target starts from its
# seed corpus (fuzz/corpus/<target>/) and its regression inputs, and grows a work corpus in
# build-fuzz/corpus/<target>/. A crash, a hang or a broken check fails the run; the input that caused it
# is kept in fuzz/regression/<target>/, where the ordinary tests run it from then on (commit it with the
# mend). Each target's log is build-fuzz/logs/<target>.log; the summary gives runs and coverage.
set -eu
ROOT=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"

# One target (the script runs itself so for each, four at a time): non-zero when libFuzzer stopped on a
# finding, written as crash-*, timeout-*, oom-* or leak-* into the regression folder.
if [ "${1:-}" = "--one" ]; then
    t=$3
    mkdir -p "$BUILD/corpus/$t" "$ROOT/fuzz/regression/$t"
    exec nice -n 10 "$BUILD/fuzz/fuzz_$t" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$ROOT/fuzz/regression/$t/" \
        "$BUILD/corpus/$t" "$ROOT/fuzz/corpus/$t" "$ROOT/fuzz/regression/$t" >"$BUILD/logs/$t.log" 2>&1
fi

SECONDS_EACH=${1:-30}
[ $# -gt 0 ] && shift
TARGETS=${*:-"delimited textimport kenall settings previoussettings printlayout values jetpipe vcard"}

command -v clang++ >/dev/null 2>&1 || { echo "fuzz: clang++ is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKURAMASU_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j3 --target fuzz_all >/dev/null

mkdir -p "$BUILD/logs"
status=0
printf '%s\n' $TARGETS | xargs -P 4 -n 1 "$0" --one "$SECONDS_EACH" || status=1
for t in $TARGETS; do
    log="$BUILD/logs/$t.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
    if grep -q -E '^==[0-9]+==ERROR|^SUMMARY: |fuzz check failed|ALARM: working on the last Unit|out-of-memory' "$log"; then
        echo "fuzz_$t: FINDING after ${runs:-?} runs ($cov); see $log"
        status=1
    else
        echo "fuzz_$t: ${runs:-?} runs in $SECONDS_EACH s, $cov"
    fi
done
exit $status
