#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build for a set time over a copy of its seed corpus.
#   scripts/run-fuzz.sh <build folder> [seconds per target, default 60]
# New inputs go to <build>/corpus/<target>, crashing inputs to <build>/artifacts/<target>/, each
# run's output to <build>/logs/<target>.log. Exits 1 when any target found a fault.
set -uo pipefail

build=${1:?usage: run-fuzz.sh <build folder> [seconds]}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
seeds="$root/fuzz/corpus"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for dir in "$seeds"/*/; do
    name=$(basename "$dir")
    exe="$build/fuzz/${name}_fuzz"
    if [ ! -x "$exe" ]; then
        echo "missing fuzz target: $exe" >&2
        failed+=("$name")
        continue
    fi
    work="$build/corpus/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$work" "$artifacts" "$build/logs"
    cp -n "$dir"* "$work"/
    log="$build/logs/$name.log"
    echo "== $name: ${seconds}s"
    if "$exe" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
        grep -E "^(stat::number_of_executed_units|stat::new_units_added|Done )" "$log" || true
    else
        echo "   FAULT: see $log and $artifacts/" >&2
        grep -E "ERROR: |SUMMARY: |runtime error" "$log" | head -5 >&2
        failed+=("$name")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz targets with faults: ${failed[*]}" >&2
    exit 1
fi
echo "every fuzz target ran ${seconds}s without a fault"
