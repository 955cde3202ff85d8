#!/usr/bin/env bash
# The viewer's CPU share while it follows a growing log: it shows a small log offscreen while a
# writer appends generated messages at 10 MB/s for 10 s. Prints one markdown table row.
#
#   bench/follow_cpu.sh VIEWER GENLOG   the built viewer and veltrace-genlog
set -euo pipefail

viewer=$1
genlog=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

rate_mb=10
seconds=10
"$genlog" 1M "$work/log.log"
"$genlog" "$((rate_mb * seconds + 2))M" "$work/more.log"
# The appended text starts at a message: the generated header lines are left out.
tail -n +5 "$work/more.log" >"$work/appended.log"

QT_QPA_PLATFORM=offscreen "$viewer" "$work/log.log" >/dev/null 2>&1 &
pid=$!
sleep 3
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
start=$(date +%s.%N)
# Ten pieces a second, each a tenth of the rate.
for ((i = 0; i < seconds * 10; i++)); do
    dd if="$work/appended.log" bs=$((rate_mb * 1024 * 1024 / 10)) skip="$i" count=1 status=none \
        >>"$work/log.log"
    sleep 0.1
done
sleep 1
after=$(ticks)
end=$(date +%s.%N)
kill "$pid"
pid=
hz=$(getconf CLK_TCK)
share=$(awk -v t="$((after - before))" -v hz="$hz" -v a="$start" -v b="$end" \
    'BEGIN { printf "%.1f", 100 * t / hz / (b - a) }')
printf '| %s | %s | %s | %s | %s | %s | %s |\n' \
    "viewer following a log that grows by $rate_mb MB/s for $seconds s: CPU share" "$share %" \
    "" "" "little" "" "offscreen, user + system time of the viewer over the writing"
