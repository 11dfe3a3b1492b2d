#!/usr/bin/env bash
# The Standalone under a virtual display: it must start and stay up, then quit cleanly on an interrupt
# (as a terminal's Ctrl-C asks it to) within the time limit, having saved its window position, which it
# only does for a window it made. HOME is a fresh folder: no settings of the user's take part.
#   standalone.sh STANDALONE SECONDS
set -euo pipefail
app="$1"
limit="$2"
if ! command -v Xvfb > /dev/null; then
    echo "Xvfb is not installed (package xvfb)"
    exit 77
fi

work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null || true
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2> /dev/null || true
        wait "$xvfb" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/app.log" ] && cat "$work/app.log"
    exit 1
}

# Xvfb picks a free display and writes its number to file descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(cat "$work/display")"

start=$(date +%s%N)
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" VELTO_UPDATE_ENDPOINT= DISPLAY="$display" \
    "$app" > "$work/app.log" 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2> /dev/null || fail "the Standalone ended on its own"

kill -INT "$pid"
for _ in $(seq 1 $((limit * 10))); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2> /dev/null && fail "the Standalone did not quit within $limit s of the interrupt"
status=0
wait "$pid" || status=$?
pid=""
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$status" -eq 0 ] || fail "the Standalone quit with status $status"

settings="$work/home/.config/KORVEL Velto.settings"
[ -f "$settings" ] || fail "no settings saved at $settings"
grep -q 'name="windowX"' "$settings" || fail "no window position saved: $(cat "$settings")"
echo "OK: started on $display, quit cleanly after $elapsed ms"
