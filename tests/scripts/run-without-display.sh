#!/usr/bin/env bash
# scripts/run on a built tree where no display answers: it installs the plug-ins, says how to get a display
# (naming xvfb-run), exits 0 and starts nothing.
#   run-without-display.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"
failed=0

check() {
    local name="$1"
    shift
    local output status=0
    output=$(env "$@" VELTO_BUILD_DIR="$build_dir" VELTO_JOBS=2 timeout 600 "$source_dir/scripts/run" 2>&1) || status=$?
    local problems=()
    [ "$status" -eq 0 ] || problems+=("exit status $status")
    grep -q 'Installed .*KORVEL Velto\.vst3' <<< "$output" || problems+=("the VST3 was not installed")
    grep -q 'Installed .*KORVEL Velto\.lv2' <<< "$output" || problems+=("the LV2 was not installed")
    grep -q 'xvfb-run .*scripts/run' <<< "$output" || problems+=("no word of xvfb-run")
    grep -q 'desktop session' <<< "$output" || problems+=("no word of a desktop session")
    grep -q '^Starting' <<< "$output" && problems+=("it started the Standalone")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "OK: $name"
    else
        echo "FAIL: $name: ${problems[*]}"
        echo "$output" | tail -20
        failed=1
    fi
}

check "DISPLAY unset" -u DISPLAY
# The editor tests' display that has no server.
check "no X server" DISPLAY=:4242
exit "$failed"
