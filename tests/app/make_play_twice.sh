#!/bin/sh
# `make play` without a display, twice in a row, from the repository's root: both runs must win the
# campaign and exit 0, whatever the first one left behind.
set -eu
root="$1"
build="$2"
for run in 1 2; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -s -C "$root" --no-print-directory play WINDOW=0 BUILD="$build" 2>&1) || {
        echo "make_play_twice: run $run failed:"
        echo "$out" | tail -20
        exit 1
    }
    echo "$out" | grep -q "^summary: 9 levels won" || { echo "make_play_twice: run $run did not win the campaign:"; echo "$out" | tail -20; exit 1; }
done
echo "make_play_twice: both runs won the campaign"
