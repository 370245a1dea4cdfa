#!/bin/sh
# Web links open the system browser only in a window run, and only web addresses: a stand-in
# xdg-open first on PATH writes down each address it is given.
set -eu
downtown="$1"
. "$(dirname "$0")/window_common.sh"
needs window_links xvfb-run
mkdir "$work/bin"
cat > "$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$*" >> "$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"
cat > "$work/links.play" <<'PLAY'
scene scenes/menu.json
at 0.5 click consentPrivacy
at 1.0 set consent ConsentScript.PrivacyPolicy file:///etc/passwd
at 1.0 click consentPrivacy
at 1.5 quit
PLAY
PATH="$work/bin:$PATH" "$downtown" play --script "$work/links.play" --fresh --trace > "$work/headless.trace"
grep -q '"url":"https://downtown.example.com/privacy-policy"' "$work/headless.trace" ||
    { echo "window_links: the headless run did not trace the address"; exit 1; }
[ ! -e "$work/opened" ] || { echo "window_links: a headless run opened the browser:"; cat "$work/opened"; exit 1; }
PATH="$work/bin:$PATH" xvfb-run -a -s "-screen 0 1280x720x24" "$downtown" play --window --script "$work/links.play" --fresh > /dev/null
printf 'https://downtown.example.com/privacy-policy\n' > "$work/wanted"
cmp -s "$work/opened" "$work/wanted" || { echo "window_links: the window run opened:"; cat "$work/opened" 2>/dev/null; exit 1; }
echo "window_links: opened only in the window, only the web address"
