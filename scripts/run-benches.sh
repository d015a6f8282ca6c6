#!/bin/sh
# Runs every benchmark of a build and fails when one of them failed.
# Usage: scripts/run-benches.sh BUILD_DIR
#
# A benchmark has failed when it exits non-zero (a crash, a set-up that did not finish, or a
# ratio over its guard: the bench prints its line and exits 1) or when it printed no figure
# line ("NAME  FIGURE UNIT  anchor A UNIT  ratio R  (NOTE)", bench/harness.h). Every bench runs
# to its end whatever the ones before did; the failed ones are named at the end.
set -u
build="$1"
out="$(mktemp)"
status="$(mktemp)"
trap 'rm -f "$out" "$status"' EXIT
failed=""
ran=0
for b in "$build"/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    name="$(basename "$b")"
    ran=$((ran + 1))
    # Shown as it comes (some run for a minute), kept to look for the figure line.
    { "$b" 2>&1; echo $? >"$status"; } | tee "$out"
    rc=$(cat "$status")
    why=""
    if [ "$rc" -gt 128 ]; then
        why="killed by signal $((rc - 128))"
    elif [ "$rc" -ne 0 ] && grep -q '  OVER GUARD$' "$out"; then
        why="over its guard"
    elif [ "$rc" -ne 0 ]; then
        why="exit $rc"
    fi
    if ! grep -Eq '  anchor +[-0-9.]+ .*  ratio +([0-9.]+|-)  \(' "$out"; then
        why="${why:+$why, }no figure line"
    fi
    if [ -n "$why" ]; then
        echo "FAILED: $name ($why)"
        failed="$failed $name"
    fi
done
if [ "$ran" -eq 0 ]; then
    echo "no benchmarks in $build/bench"
    exit 1
fi
if [ -n "$failed" ]; then
    echo "benchmarks failed:$failed"
    exit 1
fi
echo "all $ran benchmarks ran"
