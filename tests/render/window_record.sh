#!/bin/sh
# What a person plays in a real window, recorded as a script, replays headless with the same trace:
# keys held (and the stick they drive), a click on a button, and the run's end.
set -eu
downtown="$1"
. "$(dirname "$0")/window_common.sh"
needs window_record xvfb-run xdotool
# The demo's button sits 100 game pixels below the centre of a 1920x1080 screen: (640, 427) in 1280x720.
xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
    "$1" play --window --record "$2" --scene scenes/extras/demo.json --seconds 5 --trace > "$3" & pid=$!
    wid=$(xdotool search --sync --onlyvisible --name downtown | head -1)
    sleep 1
    xdotool windowfocus --sync "$wid" keydown --window "$wid" w
    sleep 0.5
    xdotool keyup --window "$wid" w
    xdotool mousemove --window "$wid" 640 427 click 1
    sleep 0.3
    xdotool mousemove --window "$wid" 640 427 click 1
    wait "$pid"' sh "$downtown" "$work/rec.play" "$work/window.trace"

fail() { echo "window_record: $1"; echo "--- the recording:"; cat "$work/rec.play"; exit 1; }
for line in "key W down" "key W up" "axis Vertical 1" "axis Vertical 0" "press pressButton" "release pressButton" "click pressButton" "quit"; do
    grep -q "  $line\$" "$work/rec.play" || fail "the recording has no \"$line\""
done
"$downtown" check "$work/rec.play" > "$work/check.txt" || { cat "$work/check.txt"; fail "the recording does not pass check"; }
"$downtown" play --script "$work/rec.play" --fresh --trace > "$work/replay.trace"
grep -q '"key":"DemoPresses","value":2' "$work/window.trace" || fail "the window run did not take both clicks"
if ! cmp -s "$work/window.trace" "$work/replay.trace"; then
    diff "$work/window.trace" "$work/replay.trace" | head -20
    fail "the replay's trace differs from the window's"
fi
echo "window_record: $(grep -c '^at ' "$work/rec.play") inputs recorded; the replay's trace is the window's"
