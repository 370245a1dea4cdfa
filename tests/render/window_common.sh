# Sourced by the window tests: `needs NAME TOOL...` stops with a message when a tool is missing, and
# `$work` is a scratch folder removed when the test ends.
needs() {
    name=$1
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$name: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
    done
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
