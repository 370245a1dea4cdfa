#!/bin/sh
# Escape pressed in a real window under a virtual X display pauses the level being played.
set -eu
downtown="$1"
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "window_keys: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
