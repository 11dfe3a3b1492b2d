// Cost of one LFO, stereo, at the sizes the modulation engine runs it. The "ns/sample" counter is in
// nanoseconds per sample and channel.
#include "dsp/blocks/Lfo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
constexpr unsigned long kChannels = 2;

void reportPerSample(benchmark::State& state, unsigned long n)
{
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(n * kChannels) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A triangle with spread and smoothing (the heaviest periodic case), or random steps synced to the tempo.
void lfo(benchmark::State& state, bool random)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto block = std::make_shared<Lfo>();
    MusicalContext context;
    TransportState transport;
    block->initContext(&context, &transport);
    block->init(kChannels, 48000.0f);
    block->checkBufPool(); // the private pool is built here, not in the timed loop
    block->getOscillator().setType(Oscillator::Triangle);
    if (random)
    {
        block->randomMode = Lfo::Random;
        block->syncMode = 1;
    }

    std::vector<std::vector<float>> out(kChannels, std::vector<float>(n));
    std::vector<float*> pointers = {out[0].data(), out[1].data()};
    std::vector<float> rate(n, 3.0f);
    LfoData data;
    data.bus.channelBuffers = pointers.data();
    data.freeRate.buffer = rate.data();
    data.freeRate.isSet = true;
    data.syncRate.value = 0.25f;
    data.syncRate.isSet = true;
    data.phase.value = 0.25f;
    data.phase.isSet = true;
    data.smooth.value = 20.0f;
    data.smooth.isSet = true;
    for (auto _ : state)
    {
        block->processBlock(data, n, {0, kChannels - 1});
        benchmark::DoNotOptimize(out[0].data());
    }
    reportPerSample(state, n);
}
} // namespace

BENCHMARK_CAPTURE(lfo, periodic, false)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(lfo, random, true)->Arg(64)->Arg(512);
