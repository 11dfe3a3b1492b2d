// What a load costs the audio thread: at 64-sample host blocks, 48 kHz stereo, the block right after a
// state load (the preset manager loading the setting's own state, which asks for a clear of the tree),
// after switching the effect delay and the pitch shifter off (the chain clears them), and a steady block
// between them, for the default and the fully loaded setting. Single blocks are timed one at a time
// (manual time: the mean; the counter median_us: the median block); the loads themselves, on the message
// thread, are not timed. Compare "AfterLoad" and "AfterEffectsOff" with "Steady" of the same setting.
#include "EngineSettings.h"

#include "plugin/model/PresetManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
constexpr float kRate = 48000.0f;
constexpr unsigned long kBlock = 64;

enum class Event
{
    None,
    StateLoad,
    EffectsOff
};

struct Engine
{
    explicit Engine(bool loaded)
    {
        host.prepare(kRate, kBlock);
        if (loaded) VeltoEngineSettings::loadFully(core, host);
        // The effect delay and the pitch shifter, whose long stores a clear used to sweep.
        host.setParameter(FeedbackDelayState, 1.0f);
        host.setParameter(PitchShifterState, 1.0f);
        state = core.getPresetManager()->getPresetJson();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> d(-0.5f, 0.5f);
        for (auto& channel : input)
            for (auto& x : channel)
                x = d(rng);
        // Past the first blocks and with every store written once over: their steady state.
        for (unsigned long i = 0; i < 6 * 48000; i += kBlock)
            block();
    }

    double block()
    {
        buffer = input;
        float* channels[2] = {buffer[0].data(), buffer[1].data()};
        const auto start = std::chrono::steady_clock::now();
        host.process(channels, kBlock);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(buffer[0].data());
        return std::chrono::duration<double>(end - start).count();
    }

    VeltoDSPCore core;
    HeadlessHost host{core};
    nlohmann::ordered_json state;
    std::vector<std::vector<float>> input{2, std::vector<float>(kBlock)};
    std::vector<std::vector<float>> buffer;
};

void loadCost(benchmark::State& benchState, bool loaded, Event event)
{
    Engine e(loaded);
    std::vector<double> times;
    for (auto _ : benchState)
    {
        switch (event)
        {
        case Event::StateLoad:
            e.core.getPresetManager()->loadJsonPreset(e.state);
            break;
        case Event::EffectsOff:
            e.host.setParameter(FeedbackDelayState, 0.0f);
            e.host.setParameter(PitchShifterState, 0.0f);
            break;
        case Event::None:
            break;
        }
        const double seconds = e.block();
        times.push_back(seconds);
        benchState.SetIterationTime(seconds);
        // Only the blocks timed by hand count (manual time): no pause between them. A pause would read the
        // process's CPU time, a system call, right before the next timed block of this case alone, and that
        // block would pay for the cold caches and TLB it leaves (some 0.3 us at 64 samples, more than the
        // switch itself).
        if (event == Event::EffectsOff)
        {
            e.host.setParameter(FeedbackDelayState, 1.0f);
            e.host.setParameter(PitchShifterState, 1.0f);
            // Written into again before the next switch, as a user's next toggle would find them.
            for (int i = 0; i < 20; ++i)
                e.block();
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                e.block();
        }
    }
    // The median block: a preempted one does not move it.
    std::sort(times.begin(), times.end());
    if (!times.empty()) benchState.counters["median_us"] = times[times.size() / 2] * 1e6;
}

void configure(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);
}
} // namespace

BENCHMARK_CAPTURE(loadCost, DefaultSteady, false, Event::None)->Apply(configure);
BENCHMARK_CAPTURE(loadCost, DefaultAfterLoad, false, Event::StateLoad)->Apply(configure);
BENCHMARK_CAPTURE(loadCost, DefaultAfterEffectsOff, false, Event::EffectsOff)->Apply(configure);
BENCHMARK_CAPTURE(loadCost, LoadedSteady, true, Event::None)->Apply(configure);
BENCHMARK_CAPTURE(loadCost, LoadedAfterLoad, true, Event::StateLoad)->Apply(configure);
BENCHMARK_CAPTURE(loadCost, LoadedAfterEffectsOff, true, Event::EffectsOff)->Apply(configure);
