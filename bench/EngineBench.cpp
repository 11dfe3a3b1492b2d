// The whole effect as a host drives it (the headless host over the product core), 48 kHz stereo, at
// host block sizes of 64, 512 and 4096 samples. "ns/sample" is nanoseconds per stereo sample frame
// (the printed "s" unit is the framework's, the figure is already scaled); "realtime" is seconds of
// audio processed per second, the real-time factor. Each iteration copies the fresh input into the
// host buffer first, as a host hands over new audio.
#include "EngineSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
constexpr float kRate = 48000.0f;

struct Engine
{
    explicit Engine(bool loaded)
    {
        host.prepare(kRate);
        if (loaded) load();
        host.setEditorShown(loaded);
    }

    void load() { VeltoEngineSettings::loadFully(core, host); }

    VeltoDSPCore core;
    HeadlessHost host{core};
};

void engine(benchmark::State& state, bool loaded)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    Engine e(loaded);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<std::vector<float>> input(2, std::vector<float>(n));
    for (auto& channel : input)
        for (auto& x : channel)
            x = d(rng);
    auto buffer = input;
    float* channels[2] = {buffer[0].data(), buffer[1].data()};
    // Past the first blocks, which take over the modulation order and glide the settings in.
    for (unsigned long warm = 0; warm < 48000; warm += n)
        e.host.process(channels, n);

    for (auto _ : state)
    {
        std::copy(input[0].begin(), input[0].end(), buffer[0].begin());
        std::copy(input[1].begin(), input[1].end(), buffer[1].begin());
        e.host.process(channels, n);
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(n);
    state.counters["ns/sample"] = benchmark::Counter(
        frames * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime"] =
        benchmark::Counter(frames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void EngineDefault(benchmark::State& state)
{
    engine(state, false);
}

void EngineFullyLoaded(benchmark::State& state)
{
    engine(state, true);
}
} // namespace

BENCHMARK(EngineDefault)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(EngineFullyLoaded)->Arg(64)->Arg(512)->Arg(4096);
