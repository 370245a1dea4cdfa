#!/bin/sh
# Runs every fuzz target at once for SECONDS seconds each, seeded from the shipped scenes and scripts
# and from fuzz/corpus/, and prints how many inputs each ran. New inputs go to BUILD/corpus/, never
# into the tree; an input that failed is kept as BUILD/crashes/<target>-*.
# Usage: scripts/fuzz.sh BUILD SECONDS
set -eu
cd "$(dirname "$0")/.."
BUILD=$1
SECONDS_EACH=$2
TARGETS="scene scenario settings buildlist model"

seed() { # target, then files
    target=$1
    shift
    mkdir -p "$BUILD/seeds/$target"
    for f in "$@"; do
        # One name per path, so that equal base names in two folders both stay.
        cp "$f" "$BUILD/seeds/$target/$(echo "$f" | tr '/' '_')"
    done
}
rm -rf "$BUILD/seeds"
# shellcheck disable=SC2046
seed scene $(find scenes tests -name '*.json' ! -name 'build.json') fuzz/corpus/scene/*
# shellcheck disable=SC2046
seed scenario $(find scenes tests -name '*.play') fuzz/corpus/scenario/*
seed settings fuzz/corpus/settings/*
# shellcheck disable=SC2046
seed buildlist $(find scenes tests -name 'build.json') fuzz/corpus/buildlist/*
# shellcheck disable=SC2046
seed model $(find assets -name '*.glb' -o -name '*.gltf') fuzz/corpus/model/*

mkdir -p "$BUILD/logs" "$BUILD/crashes"
# The targets' scratch files; a target that stops on a finding leaves its own behind.
rm -rf "$BUILD/tmp"
mkdir -p "$BUILD/tmp"
TMPDIR=$(cd "$BUILD/tmp" && pwd)
export TMPDIR
pids=""
for t in $TARGETS; do
    mkdir -p "$BUILD/corpus/$t"
    # A run that does not end within 10 s, or grows beyond 2 GB, counts as a failure (a hang).
    # Inputs up to 256 KiB: a settings file or a script line nested 100,000 deep takes 200 KB.
    "$BUILD/fuzz_$t" "$BUILD/corpus/$t" "$BUILD/seeds/$t" \
        -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 \
        -artifact_prefix="$BUILD/crashes/$t-" >"$BUILD/logs/$t.log" 2>&1 &
    pids="$pids $!"
done

failed=0
set -- $pids
for t in $TARGETS; do
    pid=$1
    shift
    if wait "$pid"; then status=ok; else status="FAILED (see $BUILD/logs/$t.log)"; failed=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/logs/$t.log")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$BUILD/logs/$t.log")
    corpus=$(find "$BUILD/corpus/$t" -type f | wc -l)
    echo "fuzz_$t: ${runs:-?} inputs in ${SECONDS_EACH} s, corpus $corpus, peak rss ${rss:-?} MB: $status"
done
rm -rf "$BUILD/tmp"
exit $failed
