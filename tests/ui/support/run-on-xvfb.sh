#!/usr/bin/env bash
# Runs a test program on a private virtual display, which it starts and stops: Xvfb picks a free display
# number, so nothing else (another test's Xvfb, a desktop) is ever touched.
#   run-on-xvfb.sh PROGRAM [ARGUMENTS...]
# Exits 77 (skipped) when Xvfb is missing.
set -euo pipefail
if ! command -v Xvfb > /dev/null; then
    echo "Xvfb is not installed (package xvfb)"
    exit 77
fi

work=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2> /dev/null || true
        wait "$xvfb" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes its display number to file descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 1
fi

export DISPLAY=":$(cat "$work/display")"
export VELTO_TEST_DISPLAY=1
# Mesa's software renderer: no hardware driver is looked for.
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
