// Cost of the two shifters of the feedback chain at the chain's chunk size, stereo. The "ns/sample"
// counter is in nanoseconds per sample and channel.
#include "dsp/blocks/FrequencyShifter.h"
#include "dsp/blocks/GranularPitchShifter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
constexpr unsigned long kChannels = 2;

struct Stereo
{
    explicit Stereo(unsigned long n) : work(kChannels, std::vector<float>(n))
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (auto& c : work)
        {
            for (auto& x : c)
                x = d(rng);
            pointers.push_back(c.data());
        }
    }
    BlockBus bus()
    {
        BlockBus b;
        b.channelBuffers = pointers.data();
        return b;
    }
    std::vector<std::vector<float>> work;
    std::vector<float*> pointers;
};

void reportPerSample(benchmark::State& state, unsigned long n)
{
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(n * kChannels) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Block> std::shared_ptr<Block> prepared(std::shared_ptr<Block> block)
{
    block->init(kChannels, 48000.0f);
    block->checkBufPool(); // the private pool is built here, not in the timed loop
    return block;
}

// A constant shift, and one modulated per sample (both carriers then integrate the frequency buffer).
void frequencyShifter(benchmark::State& state, bool modulated)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto block = prepared(std::make_shared<FrequencyShifter>());
    Stereo audio(n);
    std::vector<float> sweep(n);
    for (unsigned long i = 0; i < n; ++i)
        sweep[i] = 100.0f + static_cast<float>(i);
    FrequencyShifterData data;
    data.bus = audio.bus();
    data.frequency.value = 100.0f;
    data.frequency.isSet = true;
    if (modulated) data.frequency.buffer = sweep.data();
    for (auto _ : state)
    {
        block->processBlock(data, n, {0, kChannels - 1});
        benchmark::DoNotOptimize(audio.work[0].data());
    }
    reportPerSample(state, n);
}

// The signal runs through the shifter again and again, as it would in the feedback loop.
void pitchShifter(benchmark::State& state)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto block = prepared(std::make_shared<GranularPitchShifter>());
    Stereo audio(n);
    GranularPitchShifterData data;
    data.bus = audio.bus();
    data.pitch.value = 7.0f;
    data.pitch.isSet = true;
    data.grainSize.value = 80.0f;
    data.grainSize.isSet = true;
    for (auto _ : state)
    {
        block->processBlock(data, n, {0, kChannels - 1});
        benchmark::DoNotOptimize(audio.work[0].data());
    }
    reportPerSample(state, n);
}
} // namespace

BENCHMARK_CAPTURE(frequencyShifter, constant, false)->Arg(64);
BENCHMARK_CAPTURE(frequencyShifter, modulated, true)->Arg(64);
BENCHMARK(pitchShifter)->Arg(64);
