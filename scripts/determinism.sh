#!/bin/sh
# Plays one scenario with --trace in each of the given builds and compares the traces byte for
# byte: the same seed and inputs must play the same game whatever the compiler made of the code.
# Usage: scripts/determinism.sh SCRIPT BUILD_DIR BUILD_DIR...
set -eu
cd "$(dirname "$0")/.."
SCRIPT=$1
shift
[ $# -ge 2 ] || { echo "determinism: name the script and two builds or more" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
first=""
for build in "$@"; do
    name=$(echo "$build" | tr '/' '_')
    # The sanitizer build stops at its first finding, as under make test.
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/downtown" play --script "$SCRIPT" --fresh --trace >"$out/$name.trace" 2>"$out/$name.err"; then
        echo "determinism: $SCRIPT failed in $build:" >&2
        cat "$out/$name.err" >&2
        exit 1
    fi
    if [ -z "$first" ]; then
        first=$build
        continue
    fi
    if ! cmp -s "$out/$(echo "$first" | tr '/' '_').trace" "$out/$name.trace"; then
        echo "determinism: $SCRIPT plays differently in $build than in $first; the first differences:" >&2
        diff "$out/$(echo "$first" | tr '/' '_').trace" "$out/$name.trace" | head -20 >&2
        exit 1
    fi
done
lines=$(wc -l <"$out/$(echo "$first" | tr '/' '_').trace")
echo "determinism: $SCRIPT gives the same trace ($lines lines) in $*"
