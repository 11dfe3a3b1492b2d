#!/usr/bin/env bash
# The LV2 in a real LV2 host: jalv loads the bundle's plug-in (LV2_PATH holds only this bundle's folder)
# against a JACK server on the dummy driver, runs it, answers a few console commands and quits at the end
# of its input.
#   jalv.sh BUNDLE
set -euo pipefail
bundle="$1"
for tool in jalv jackd; do
    if ! command -v "$tool" > /dev/null; then
        echo "$tool is not installed (packages jalv, jackd2)"
        exit 77
    fi
done

work=$(mktemp -d)
jack=""
host=""
cleanup() {
    [ -n "$host" ] && kill "$host" 2> /dev/null || true
    if [ -n "$jack" ]; then
        kill "$jack" 2> /dev/null || true
        wait "$jack" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    cat "$work/jackd.log" "$work/jalv.log" 2> /dev/null || true
    exit 1
}

uri=$(awk '/^<.*>$/ { subject = $0 } /a lv2:Plugin/ && subject != "" { print substr(subject, 2, length(subject) - 2); exit }' \
    "$bundle/manifest.ttl")
[ -n "$uri" ] || fail "no plug-in in $bundle/manifest.ttl"

# A server of our own, without realtime scheduling, so nothing else's JACK takes part.
export JACK_DEFAULT_SERVER="velto-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
jack=$!
sleep 1
kill -0 "$jack" 2> /dev/null || fail "jackd did not start"

# jalv runs until its input ends; meanwhile its ports are looked at and wired to the dummy sound card, so
# audio flows through the plug-in.
# No display: JUCE falls back to :0 when DISPLAY is unset, which may be another test's Xvfb, and the
# plug-in dies with it when it quits.
mkfifo "$work/commands"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" VELTO_UPDATE_ENDPOINT= DISPLAY=:4242 \
    LV2_PATH="$(dirname "$bundle")" \
    timeout 30 jalv -n velto "$uri" < "$work/commands" > "$work/jalv.log" 2>&1 &
host=$!
exec 4<> "$work/commands"
for _ in $(seq 1 100); do
    jack_lsp 2> /dev/null | grep -q "^velto:audio_out_2$" && break
    sleep 0.1
done
jack_lsp > "$work/ports" 2>&1 || true
for port in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -q "^velto:$port$" "$work/ports" || fail "jalv shows no port velto:$port: $(cat "$work/ports")"
done
jack_connect system:capture_1 velto:audio_in_1 && jack_connect system:capture_2 velto:audio_in_2 &&
    jack_connect velto:audio_out_1 system:playback_1 && jack_connect velto:audio_out_2 system:playback_2 ||
    fail "cannot connect the plug-in's ports"
sleep 1
echo "presets" >&4
exec 4>&-
status=0
wait "$host" || status=$?
host=""
cat "$work/jalv.log"
[ "$status" -eq 0 ] || fail "jalv ended with status $status"
grep -q "^Plugin: *$uri$" "$work/jalv.log" || fail "jalv did not load $uri"
grep -q "^Sample rate: *48000" "$work/jalv.log" || fail "jalv did not run at the server's rate"
kill -0 "$jack" 2> /dev/null || fail "jackd ended"
# No update service is configured: an instance has nothing to say about it.
! grep -qi "parse error" "$work/jalv.log" || fail "the plug-in printed a parse error"
echo "OK: jalv ran $uri with audio through it"
