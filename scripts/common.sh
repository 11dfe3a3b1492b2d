# Shared set-up for scripts/build and scripts/test. Sourced, not run.
set -euo pipefail

VELTO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VELTO_BUILD_DIR="${VELTO_BUILD_DIR:-$VELTO_ROOT/build}"

# Exactly what the build needs. Checked with dpkg first so a ready machine skips apt.
VELTO_PACKAGES=(
    g++ cmake make ninja-build pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    libfftw3-dev nlohmann-json3-dev libhwy-dev
    juce-modules-source
    # The update check loads libcurl at its first request (JUCE asks for libcurl.so, then libcurl.so.4);
    # nothing links it, so the run-time library is named here.
    libcurl4
    # The host tests: lilv's lv2info, a real LV2 host on a dummy JACK server, a virtual display.
    lilv-utils jalv jackd2 xvfb
    # OpenGL under Xvfb (Mesa's software renderer), screenshots and real X input for the editor's display tests.
    libgl1-mesa-dri imagemagick xdotool
    # The end-to-end tests read the editor's texts off the screen.
    tesseract-ocr
    # scripts/run asks whether a display answers.
    x11-utils
    # bench/count-instructions: the engine's instructions per sample, under callgrind.
    valgrind
)

velto_install_packages() {
    local missing=()
    for p in "${VELTO_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# VELTO_JOBS caps the parallel jobs (several builds sharing one machine).
velto_jobs() {
    if [ -n "${VELTO_JOBS:-}" ]; then echo "$VELTO_JOBS"; else nproc 2>/dev/null || echo 2; fi
}

velto_configure() {
    export CCACHE_BASEDIR="$VELTO_ROOT"
    export CCACHE_NOHASHDIR=1
    cmake -S "$VELTO_ROOT" -B "$VELTO_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}

velto_build() {
    cmake --build "$VELTO_BUILD_DIR" --parallel "$(velto_jobs)"
}

# valgrind with bench/valgrind-hwy-timer.cpp loaded first: Highway's load-time timer check (rdtscp) stops valgrind
# on a processor that runs the instruction without reporting it.
velto_valgrind() {
    local shim="$VELTO_BUILD_DIR/valgrind-hwy-timer.so"
    if [ ! -f "$shim" ] || [ "$VELTO_ROOT/bench/valgrind-hwy-timer.cpp" -nt "$shim" ]; then
        mkdir -p "$VELTO_BUILD_DIR"
        g++ -O2 -shared -fPIC -o "$shim" "$VELTO_ROOT/bench/valgrind-hwy-timer.cpp"
    fi
    LD_PRELOAD="$shim${LD_PRELOAD:+:$LD_PRELOAD}" valgrind "$@"
}
