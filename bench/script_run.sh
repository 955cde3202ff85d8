#!/usr/bin/env bash
# Compares a script run in the viewer ("Run Awk" until the result window has loaded the output)
# with gawk alone on the same log, and times the result window at that size: reloading it, the
# link from a message to its line and scrolling. Prints markdown table rows.
#
#   bench/script_run.sh [LOG]   default bench/data/bench-1g.log (bench/run generates it)
#   BENCH_RUNS=N                runs per command, taking turns (default 5)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench-gui
log=${1:-$root/bench/data/bench-1g.log}
runs=${BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -s "$log" ] || { echo "no log at $log: run bench/run first or name one" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (bench/run installs it)" >&2; exit 1; }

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
# The two take turns, so that a slow spell of the machine hits both alike. The viewer's time is
# from the click on "Run Awk" to the result window listing the output (the program's start and
# its further measurements left out); medians of wall time.
: >"$work/gawk.times"
: >"$work/viewer.times"
for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S" -a -o "$work/gawk.times" \
        env LC_ALL=C gawk -f "$script" "$log" >"$work/gawk-out.txt"
    "$build/bin/veltrace-script-run-bench" "$script" "$log" >"$work/viewer.txt" 2>/dev/null
    awk '$1 == "run_and_load" { print $2 }' "$work/viewer.txt" >>"$work/viewer.times"
done
median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
gawk_s=$(awk '{ print $1 }' "$work/gawk.times" | median_of)
viewer_s=$(awk '{ print $1 }' "$work/viewer.times" | median_of)
value() { awk -v k="$1" '$1 == k { print $2 }' "$work/viewer.txt"; }

lines=$(value result_lines)
load=$(value load)
printf '| script run over the log (run + load) vs gawk alone | %.3f s | %.3f s | %.2f× | ≤ gawk + load (%.3f s) | %s | %s result lines; wall time, median of %s |\n' \
    "$viewer_s" "$gawk_s" "$(awk -v a="$viewer_s" -v b="$gawk_s" 'BEGIN { print a / b }')" \
    "$(awk -v a="$gawk_s" -v b="$load" 'BEGIN { print a + b }')" \
    "$(awk -v v="$viewer_s" -v g="$gawk_s" -v l="$load" 'BEGIN { print (v <= (g + l) * 1.05 ? "yes" : "NO") }')" \
    "$lines" "$runs"
printf '| result window: load of %s lines | %.3f s | | | | | |\n' "$lines" "$load"
printf '| result window: link from a message, worst case | %.2f ms | | | instant (< 50 ms) | %s | time only the last line carries |\n' \
    "$(awk -v s="$(value link_to_last_line)" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$(value link_to_last_line)" 'BEGIN { print (s < 0.05 ? "yes" : "NO") }')"
printf '| result window: one scroll step, painted | %.2f ms | | | smooth (< 16 ms) | %s | jumps across the whole list |\n' \
    "$(awk -v s="$(value scroll_step)" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$(value scroll_step)" 'BEGIN { print (s < 0.016 ? "yes" : "NO") }')"
