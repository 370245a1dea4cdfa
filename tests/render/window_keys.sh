#!/bin/sh
# Escape pressed in a real window under a virtual X display pauses the level being played.
set -eu
downtown="$1"
. "$(dirname "$0")/window_common.sh"
needs window_keys xvfb-run xdotool
cat > "$work/escape.play" <<'PLAY'
scene scenes/level1.json
at 0.5 click startButton
at 1.0 expect pausePanel active false
at 6.0 expect pausePanel active true
at 6.0 expect app timeScale 0
at 6.5 quit
PLAY
xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
    "$1" play --window --script "$2" --fresh --trace > "$3" & pid=$!
    wid=$(xdotool search --sync --onlyvisible --name downtown | head -1)
    sleep 2
    xdotool key --window "$wid" Escape
    wait "$pid"' sh "$downtown" "$work/escape.play" "$work/trace"
if grep -q '"ok":false' "$work/trace"; then
    echo "window_keys: Escape did not pause:"
    grep '"ok":false' "$work/trace"
    exit 1
fi
echo "window_keys: Escape paused the level"
