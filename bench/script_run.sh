#!/usr/bin/env bash
# Compares a script run in the viewer ("Run Awk" until the result window has loaded the output)
# with gawk alone on the same log, and times the result window at that size: reloading it, the
# link from a message to its line and scrolling. Prints markdown table rows.
#
#   bench/script_run.sh [LOG]   default bench/data/bench-1g.log (bench/run generates it)
#   BENCH_RUNS=N                runs per command (default 3)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench-gui
log=${1:-$root/bench/data/bench-1g.log}
runs=${BENCH_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -s "$log" ] || { echo "no log at $log: run bench/run first or name one" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (bench/run installs it)" >&2; exit 1; }

if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRACE_TESTS=OFF \
    -DVELTRACE_BENCH=ON && cmake --build "$build" -j2 --target veltrace-script-run-bench
} >"$work/cmake.log" 2>&1; then
    cat "$work/cmake.log" >&2
    exit 1
fi

# Every decoded layer of every message, one line each: well over a million lines for 1 GiB.
script=$work/layers.awk
cat >"$script" <<'AWK'
BEGIN { RS = "\r?\n"; marker = -10 }
substr($0, 2, 4) == "BITM" { marker = NR; next }
NR == marker + 2 { split(substr($0, 2), field, /  +/); time = field[1]; next }
/\(=/ && substr($0, 11, 1) != "|" { print time "  " $1 }
AWK

cat "$log" >/dev/null
hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
    "LC_ALL=C gawk -f '$script' '$log' > '$work/gawk-out.txt'" \
    "'$build/bin/veltrace-script-run-bench' '$script' '$log' > '$work/viewer.txt'" \
    >"$work/hyperfine.log"
gawk_s=$(awk -F, 'NR == 2 { print $4 }' "$work/times.csv")
viewer_s=$(awk -F, 'NR == 3 { print $4 }' "$work/times.csv")
# CPU time (user + system, gawk included) is steadier than wall time on a shared machine.
gawk_cpu=$(awk -F, 'NR == 2 { print $5 + $6 }' "$work/times.csv")
viewer_cpu=$(awk -F, 'NR == 3 { print $5 + $6 }' "$work/times.csv")
value() { awk -v k="$1" '$1 == k { print $2 }' "$work/viewer.txt"; }

lines=$(value result_lines)
load=$(value load)
printf '| script run over the log (run + load) vs gawk alone, CPU time | %.3f s | %.3f s | %.2f× | ≤ gawk + load (%.3f s) | %s | %s result lines; wall medians %.3f s vs %.3f s |\n' \
    "$viewer_cpu" "$gawk_cpu" "$(awk -v a="$viewer_cpu" -v b="$gawk_cpu" 'BEGIN { print a / b }')" \
    "$(awk -v a="$gawk_cpu" -v b="$load" 'BEGIN { print a + b }')" \
    "$(awk -v v="$viewer_cpu" -v g="$gawk_cpu" -v l="$load" 'BEGIN { print (v <= (g + l) * 1.05 ? "yes" : "NO") }')" \
    "$lines" "$viewer_s" "$gawk_s"
printf '| result window: load of %s lines | %.3f s | | | | | |\n' "$lines" "$load"
printf '| result window: link from a message, worst case | %.2f ms | | | instant (< 50 ms) | %s | time only the last line carries |\n' \
    "$(awk -v s="$(value link_to_last_line)" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$(value link_to_last_line)" 'BEGIN { print (s < 0.05 ? "yes" : "NO") }')"
printf '| result window: one scroll step, painted | %.2f ms | | | smooth (< 16 ms) | %s | jumps across the whole list |\n' \
    "$(awk -v s="$(value scroll_step)" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$(value scroll_step)" 'BEGIN { print (s < 0.016 ? "yes" : "NO") }')"
