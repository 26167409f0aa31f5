#!/usr/bin/env bash
# Runs the fuzz target for a bounded time, seeded from the test fixtures.
# A crashing input is kept in the findings folder, and the run then fails.
# Usage: fuzz/run-fuzzer.sh FUZZER SECONDS FINDINGS_DIR WORK_DIR
set -euo pipefail
cd "$(dirname "$0")/.."

fuzzer=$1
seconds=$2
findings=$3
work=$4
seeds=$work/seeds
corpus=$work/corpus
log=$work/fuzz.log
mkdir -p "$seeds" "$corpus" "$findings"

# The first two bytes say how to read (see fuzz_export.cpp): piece size, failing hand-off
# and the length of the account name that follows.
for fixture in tests/fixtures/*; do
    name=$(basename "$fixture")
    { printf '\x1f\x09Girokonto'; cat "$fixture"; } >"$seeds/$name-ganz"
    { printf '\x02\x09Unbekannt'; cat "$fixture"; } >"$seeds/$name-stueckweise"
    { printf '\x40\x05-Giro'; cat "$fixture"; } >"$seeds/$name-abbruch"
done

# Findings kept from earlier runs are tried first: one that still crashes fails at once.
shopt -s nullglob
earlier=("$findings"/*)
if [ ${#earlier[@]} -gt 0 ]; then
    echo "Prüfe ${#earlier[@]} frühere Funde aus $findings ..."
    if ! "$fuzzer" -timeout=10 -rss_limit_mb=2048 "${earlier[@]}" >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "Ein früherer Fund in $findings stürzt noch ab (Protokoll: $log)." >&2
        exit 1
    fi
fi

echo "Fuzzing für $seconds Sekunden (Protokoll: $log) ..."
status=0
"$fuzzer" "$corpus" "$seeds" \
    -dict=fuzz/export.dict \
    -max_total_time="$seconds" \
    -max_len=8192 \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" \
    -print_final_stats=1 >"$log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    found=$(grep -o "Test unit written to .*" "$log" | sed 's/Test unit written to //' || true)
    echo "Der Fuzzer hat einen Fehler gefunden (Exit-Code $status)." >&2
    [ -n "$found" ] && echo "Eingabe gespeichert: $found; nachstellen mit: $fuzzer $found" >&2
    exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log" || true
grep -E '^#[0-9]+.*(DONE|pulse)' "$log" | tail -n 1 || true
