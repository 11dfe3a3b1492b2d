#!/usr/bin/env bash
# The LV2 bundle as lilv reads it: lv2info on the URI of the bundle's manifest, with LV2_PATH holding only
# this bundle's folder (never the user's installed copy), must show two audio inputs, two audio outputs
# and the ports JUCE adds; the plug-in's metadata must hold 297 parameters and the release revision.
#   lv2-metadata.sh BUNDLE VERSION
set -euo pipefail
bundle="$1"
version="$2"
if ! command -v lv2info > /dev/null; then
    echo "lv2info is not installed (package lilv-utils)"
    exit 77
fi

fail() {
    echo "FAIL: $*"
    exit 1
}

uri=$(awk '/^<.*>$/ { subject = $0 } /a lv2:Plugin/ && subject != "" { print substr(subject, 2, length(subject) - 2); exit }' \
    "$bundle/manifest.ttl")
[ -n "$uri" ] || fail "no plug-in in $bundle/manifest.ttl"
echo "URI: $uri"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
info=$(LV2_PATH="$(dirname "$bundle")" HOME="$home" lv2info "$uri")
echo "$info"

# One line per port: its symbol and its types.
ports=$(echo "$info" | awk '
    /^\tPort [0-9]+:/ { if (symbol != "") print symbol, types; symbol = ""; types = ""; inPort = 1; next }
    inPort && /Type:/ { types = types " " $NF; next }
    inPort && /^\t\t +http/ && types != "" && symbol == "" { types = types " " $NF; next }
    inPort && /Symbol:/ { symbol = $NF; next }
    END { if (symbol != "") print symbol, types }')
echo "Ports:"
echo "$ports"

# Each port: its symbol, its kind and its direction.
expected="audio_in_1 AudioPort InputPort
audio_in_2 AudioPort InputPort
audio_out_1 AudioPort OutputPort
audio_out_2 AudioPort OutputPort
in AtomPort InputPort
out AtomPort OutputPort
latency ControlPort OutputPort
freeWheeling ControlPort InputPort
enabled ControlPort InputPort"
while read -r symbol kind direction; do
    line=$(echo "$ports" | awk -v s="$symbol" '$1 == s')
    [ "$(echo -n "$line" | grep -c .)" -eq 1 ] || fail "no single port \"$symbol\""
    grep -q "#$kind" <<< "$line" || fail "port \"$symbol\" is not an $kind"
    grep -q "#$direction" <<< "$line" || fail "port \"$symbol\" is not an $direction"
done <<< "$expected"
[ "$(echo "$ports" | wc -l)" -eq 9 ] || fail "$(echo "$ports" | wc -l) ports, expected 9"
# Not a pipe into grep -q: under pipefail, echo killed by SIGPIPE after an early match would fail the line.
grep -q "Name: *KORVEL Velto$" <<< "$info" || fail "the name is not \"KORVEL Velto\""

parameters=$(grep -c "a lv2:Parameter ;" "$bundle/dsp.ttl" || true)
[ "$parameters" -eq 297 ] || fail "$parameters parameters in dsp.ttl, expected 297"
grep -q "doap:revision \"$version\"" "$bundle/dsp.ttl" || fail "no revision \"$version\" in dsp.ttl"
echo "OK: 2 audio inputs, 2 audio outputs, JUCE's ports, $parameters parameters, revision $version"
