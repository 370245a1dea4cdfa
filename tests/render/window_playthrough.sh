#!/bin/sh
# A playthrough in a real window under a virtual display plays the same fixed frames as headless:
# it must win, and leave the same trace, byte for byte.
set -eu
downtown="$1"
script="$2"
. "$(dirname "$0")/window_common.sh"
needs window_playthrough xvfb-run
"$downtown" play --script "$script" --fresh --trace > "$work/headless.trace"
# A display that claims a rate other than the game's must not change what is played.
xvfb-run -a -s "-screen 0 1280x720x24" "$downtown" play --window --script "$script" --fresh --trace > "$work/window.trace"
if ! cmp -s "$work/headless.trace" "$work/window.trace"; then
    echo "window_playthrough: the window's trace differs from the headless one:"
    diff "$work/headless.trace" "$work/window.trace" | head -20
    exit 1
fi
grep -q '"kind":"expect"' "$work/window.trace" || { echo "window_playthrough: the script checked nothing"; exit 1; }
if grep -q '"ok":false' "$work/window.trace"; then
    echo "window_playthrough: a check failed in both runs:"
    grep '"ok":false' "$work/window.trace" | head -5
    exit 1
fi
echo "window_playthrough: $(grep -c . "$work/window.trace") trace lines, the same in the window as headless"
