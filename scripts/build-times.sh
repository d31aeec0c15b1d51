#!/usr/bin/env bash
# Prints what the last build of a build folder cost, from its .ninja_log: the slowest steps and the
# summed time of every step (close to the CPU time spent compiling, since each step is one process).
#   scripts/build-times.sh [build folder, default build/asan] [how many steps to list, default 15]
set -euo pipefail
dir=${1:-build/asan}
top=${2:-15}
log=$dir/.ninja_log
[[ -f $log ]] || { echo "no $log: build first" >&2; exit 1; }

# Each ninja run appends its steps in the order they finished, with times counted from that run's
# own start, so the last run begins where an end time drops below the one before it.
awk -v top="$top" '
    /^#/ { next }
    {
        if ($2 + 0 < prev_end) { n = 0; delete dur; delete name }
        prev_end = $2 + 0
        n++; dur[n] = ($2 - $1) / 1000.0; name[n] = $4
    }
    END {
        total = 0; compiled = 0; wall = 0
        for (i = 1; i <= n; i++) {
            total += dur[i]
            if (name[i] ~ /\.o$/) compiled++
            printf "%10.1f  %s\n", dur[i], name[i] | "sort -rn | head -" top
        }
        close("sort -rn | head -" top)
        printf "\n%d steps (%d objects), %.1f min summed over all steps\n", n, compiled, total / 60
    }' "$log"
