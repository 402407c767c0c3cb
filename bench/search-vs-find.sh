#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the installer's search (build/bin/searchbench: the walk with its desktop message processing, inside a
# GUI application on the offscreen platform) against `find TREE -iname NAME` on the same tree, warm cache,
# each run several times, and prints both times and the ratio search/find.
#
#   bench/search-vs-find.sh [TREE [NAME]]      (defaults: /usr memlets)
#
# RUNS (default 10) sets the number of timed runs of each; SEARCHBENCH the program to time. Uses hyperfine
# when it is installed (and NO_HYPERFINE is not set), else times the runs itself. Exits 1 when the ratio is over MAX_RATIO (default 1.3).
set -euo pipefail

tree=${1:-/usr}
name=${2:-memlets}
runs=${RUNS:-10}
max_ratio=${MAX_RATIO:-1.3}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench=${SEARCHBENCH:-$here/../build/bin/searchbench}

if [[ ! -x $bench ]]; then
    echo "no $bench: build it first with ninja -C build searchbench" >&2
    exit 2
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

search_cmd=("$bench" "$tree" "$name")
find_cmd=(find "$tree" -iname "$name")

# Seconds as a decimal number, mean of the runs.
if [[ -z ${NO_HYPERFINE:-} ]] && command -v hyperfine >/dev/null; then
    timer=hyperfine
    csv=$(mktemp)
    trap 'rm -f "$csv"' EXIT
    hyperfine --style basic --warmup 2 --runs "$runs" --export-csv "$csv" -N --ignore-failure \
        "$(printf '%q ' "${search_cmd[@]}")" "$(printf '%q ' "${find_cmd[@]}")" >&2
    # command,mean,stddev,median,user,system,min,max: the search is the first row, find the second.
    search_s=$(awk -F, 'NR == 2 { print $2 }' "$csv")
    find_s=$(awk -F, 'NR == 3 { print $2 }' "$csv")
else
    timer="wall clock, own loop"
    now() { date +%s%N; }
    mean_of() {
        local total=0 start i
        for ((i = 0; i < 2; i++)); do "$@" >/dev/null 2>&1 || true; done
        for ((i = 0; i < runs; i++)); do
            start=$(now)
            "$@" >/dev/null 2>&1 || true
            total=$((total + $(now) - start))
        done
        awk -v ns="$total" -v n="$runs" 'BEGIN { printf "%.6f", ns / n / 1e9 }'
    }
    search_s=$(mean_of "${search_cmd[@]}")
    find_s=$(mean_of "${find_cmd[@]}")
fi

found=$("${search_cmd[@]}" 2>/dev/null | tail -n 1)
# The search collects files and links to files on the tree's own mount; find -iname also lists folders.
find_files=$(find "$tree" -xdev -iname "$name" -xtype f 2>/dev/null | wc -l)

ratio=$(awk -v s="$search_s" -v f="$find_s" 'BEGIN { printf "%.2f", s / f }')
printf 'tree %s, name %s, %s runs each (%s)\n' "$tree" "$name" "$runs" "$timer"
printf 'search: %8.1f ms  (%s files found)\n' "$(awk -v s="$search_s" 'BEGIN { print s * 1000 }')" "$found"
printf 'find:   %8.1f ms  (%s files by find -xdev -xtype f)\n' \
    "$(awk -v s="$find_s" 'BEGIN { print s * 1000 }')" "$find_files"
printf 'ratio search/find: %s (target <= %s)\n' "$ratio" "$max_ratio"
awk -v r="$ratio" -v m="$max_ratio" 'BEGIN { exit !(r <= m) }'
