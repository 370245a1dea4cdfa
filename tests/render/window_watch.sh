#!/bin/sh
# `play --window --watch` in a real window: the scene file is written over while the game plays,
# first with a broken version (its problems are traced and shown, the last good scene plays on),
# then with a mended one, which the window then plays.
set -eu
downtown="$1"
. "$(dirname "$0")/window_common.sh"
needs window_watch xvfb-run xdotool
cp tests/app/watch/*.json "$work"/
cat > "$work/window.play" <<'PLAY'
scene yard.json
at 0.5 expect sign Text.text one
at 3.5 expect sign Text.text two
at 4.0 quit
PLAY
xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
    "$1" play --window --watch --script "$2/window.play" --fresh --trace > "$2/trace" & pid=$!
    xdotool search --sync --onlyvisible --name downtown > /dev/null
    sleep 1
    cp "$2/yard_broken.json" "$2/yard.json"
    sleep 1
    cp "$2/yard_v2.json" "$2/yard.json"
    wait "$pid"' sh "$downtown" "$work"

fail() { echo "window_watch: $1"; grep -E '"kind":"(reload|expect|error)"' "$work/trace"; exit 1; }
grep -q '"ok":false' "$work/trace" && fail "an expect failed"
grep '"kind":"reload"' "$work/trace" | grep -q 'unknown field \\"sise\\"' || fail "the broken version's problems were not traced"
grep '"kind":"reload"' "$work/trace" | tail -1 | grep -q '"problems":\[\]' || fail "the last reload did not load"
echo "window_watch: the broken version was refused, the mended one played"
