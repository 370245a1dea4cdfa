#!/bin/sh
# The inspector in a real window: F1 opens it, a click in its tree chooses an object, a value typed
# into the object's panel is written when Return is pressed, and the recording has it as a `set`
# line. What goes to the inspector never reaches the game: the letters typed are no keys of the
# recording (A and D would drive the stick), a drag over its panel no swipe. A click beside the
# panels still presses the game's button.
set -eu
downtown="$1"
. "$(dirname "$0")/window_common.sh"
needs window_inspect xvfb-run xdotool
# In a 1280x720 window: the scene panel's second row is the demo's clock, the object panel's name
# field sits at its top right; the demo's button is at (640, 427).
xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
    "$1" play --window --record "$2" --scene scenes/extras/demo.json --seconds 5 --trace > "$3" & pid=$!
    wid=$(xdotool search --sync --onlyvisible --name downtown | head -1)
    sleep 1
    xdotool windowfocus --sync "$wid" key --window "$wid" F1
    sleep 0.3
    xdotool mousemove --window "$wid" 60 150 click 1
    sleep 0.3
    xdotool mousemove --window "$wid" 1100 126 click 1
    sleep 0.2
    xdotool keydown --window "$wid" ctrl+a
    sleep 0.1
    xdotool keyup --window "$wid" ctrl+a
    xdotool type --window "$wid" --delay 30 "Dad"
    xdotool key --window "$wid" Return
    sleep 0.2
    xdotool mousemove --window "$wid" 60 600 mousedown 1 mousemove --window "$wid" 200 600 mousemove --window "$wid" 350 600 mouseup 1
    xdotool mousemove --window "$wid" 640 427 click 1
    wait "$pid"' sh "$downtown" "$work/rec.play" "$work/window.trace"

fail() { echo "window_inspect: $1"; echo "--- the recording:"; cat "$work/rec.play"; exit 1; }
grep -q "  set clock name Dad\$" "$work/rec.play" || fail "the recording has no \"set clock name Dad\""
if grep -Eq "  (key|axis|swipe) " "$work/rec.play"; then fail "what went to the inspector reached the game"; fi
grep -q "  click pressButton\$" "$work/rec.play" || fail "the click beside the panels did not reach the button"
"$downtown" play --script "$work/rec.play" --fresh --trace > "$work/replay.trace"
cmp -s "$work/window.trace" "$work/replay.trace" || { diff "$work/window.trace" "$work/replay.trace" | head -20; fail "the replay's trace differs from the window's"; }
echo "window_inspect: the edit was recorded as a set line, and nothing the inspector took reached the game"
