#!/bin/sh
# `play --watch` headless: a script rewrites the scene file and a prefab file it uses, on copies of
# tests/app/watch/. Each change traces one reload with the new values; a broken version traces its
# problems and the last good scene plays on. Two runs trace the same, byte for byte.
set -eu
downtown="$1"
source="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source"/tests/app/watch/* "$work"/
keep=$(mktemp -d -p "$work")
cp "$work"/*.json "$keep"/

fail() { echo "watch_reload: $*"; exit 1; }

cd "$work"
for run in 1 2; do
    cp "$keep"/*.json .
    status=0
    "$downtown" play --watch --script reload.play --fresh --trace > "trace$run" 2> "err$run" || status=$?
    [ "$status" -eq 0 ] || { cat "err$run"; grep '"ok":false' "trace$run" || true; fail "the run ended with status $status"; }
done
cmp -s trace1 trace2 || fail "two runs traced differently"

reloads=$(grep -c '"kind":"reload"' trace1)
[ "$reloads" -eq 3 ] || fail "expected 3 reload lines, got $reloads"
grep '"kind":"reload"' trace1 | head -1 | grep -q '"problems":\["yard.json: /objects/1/components/0/sise: unknown field' ||
    fail "the broken version's reload line does not name its problem: $(grep '"kind":"reload"' trace1 | head -1)"
[ "$(grep '"kind":"reload"' trace1 | grep -c '"problems":\[\]')" -eq 2 ] || fail "expected 2 reloads without problems"

# Without --watch the script is refused before it runs: it would write over the scene for nothing.
cp "$keep"/*.json .
status=0
"$downtown" play --script reload.play --fresh > out 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q "line 10: rewrite changes the files of a run that watches them" out ||
    { cat out; fail "a rewrite without --watch was not refused (status $status)"; }
cmp -s yard.json "$keep"/yard.json || fail "the refused run changed the scene file"
echo "watch_reload: 3 reloads traced, the broken one with its problem"
