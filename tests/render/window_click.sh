#!/bin/sh
# A person's click and drag in a real window under a virtual X display: the demo's button, clicked
# at its place on the screen, must run its binding once; a drag across the carousel slides it a card.
set -eu
downtown="$1"
. "$(dirname "$0")/window_common.sh"
needs window_click xvfb-run xdotool
cat > "$work/click.play" <<'PLAY'
scene scenes/extras/demo.json
at 5.0 expect prefs DemoPresses 1
at 5.5 quit
PLAY
# The button sits 100 game pixels below the centre of a 1920x1080 screen: (640, 427) in 1280x720.
xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
    "$1" play --window --script "$2" --fresh & pid=$!
    wid=$(xdotool search --sync --onlyvisible --name downtown | head -1)
    sleep 1
    xdotool mousemove --window "$wid" 640 427 click 1
    wait "$pid"' sh "$downtown" "$work/click.play"

cat > "$work/drag.play" <<'PLAY'
scene tests/game/frontend/menu.json
at 5.0 expect carousel Swipe1.currentIndex 1
at 5.5 quit
PLAY
xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
    "$1" play --window --script "$2" --fresh & pid=$!
    wid=$(xdotool search --sync --onlyvisible --name downtown | head -1)
    sleep 1
    xdotool mousemove --window "$wid" 1000 40 mousedown 1 mousemove --window "$wid" 700 40 mousemove --window "$wid" 400 40 mouseup 1
    wait "$pid"' sh "$downtown" "$work/drag.play"
