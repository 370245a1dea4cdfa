#!/bin/sh
# A window on a machine with no sound device plays on in silence, saying so in one line of its own:
# none of the sound libraries' own complaints reach the player. The device is made to be missing
# (an output driver that does not exist), so the test means the same on a machine with a card.
set -eu
downtown="$1"
. "$(dirname "$0")/../render/window_common.sh"
needs window_silent xvfb-run
ALSOFT_DRIVERS=no-such-driver xvfb-run -a -s "-screen 0 640x360x24" \
    "$downtown" play --window --scene 1 --seconds 0.5 --fresh >"$work/out" 2>"$work/err"
if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -q '^downtown: no sound (.*); playing on in silence$' "$work/err"; then
    echo "window_silent: expected one line of ours on the standard error, got:"
    cat "$work/err"
    exit 1
fi
