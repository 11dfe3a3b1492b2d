// Per-sample cost of the small blocks the engine runs on every sub-block. Each iteration refreshes
// the in-place input from a source (a short copy, included in the figure) so that every run sees the
// same signal. The "ns/sample" counter is in nanoseconds per sample and channel (the printed "s" unit
// is the framework's, the figure is already scaled).
#include "dsp/blocks/BufferRamper.h"
#include "dsp/blocks/DryWet.h"
#include "dsp/blocks/Gain.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
constexpr unsigned long kChannels = 2;

std::vector<float> noise(std::size_t n, unsigned seed, float lo = -1.0f, float hi = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

struct Stereo
{
    explicit Stereo(unsigned long n, unsigned seed) : source(noise(n, seed)), work(kChannels, source)
    {
        for (auto& c : work)
            pointers.push_back(c.data());
    }
    void refresh()
    {
        for (auto& c : work)
            std::memcpy(c.data(), source.data(), source.size() * sizeof(float));
    }
    BlockBus bus()
    {
        BlockBus b;
        b.channelBuffers = pointers.data();
        return b;
    }
    std::vector<float> source;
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

void gain(benchmark::State& state, bool perSample)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto block = prepared(std::make_shared<Gain>());
    Stereo audio(n, 1);
    auto curve = noise(n, 2, -24.0f, 6.0f);
    GainData data;
    data.bus = audio.bus();
    data.gain.isSet = true;
    data.gain.value = -6.0f;
    if (perSample) data.gain.buffer = curve.data();
    for (auto _ : state)
    {
        audio.refresh();
        block->processBlock(data, n, {0, kChannels - 1});
        benchmark::DoNotOptimize(audio.work[1][n - 1]);
    }
    reportPerSample(state, n);
}

void dryWet(benchmark::State& state, bool perSample)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto block = prepared(std::make_shared<DryWet>());
    Stereo dry(n, 3), wet(n, 4), out(n, 5);
    auto mix = noise(n, 6, 0.0f, 1.0f);
    DryWetData data;
    data.dry = dry.bus();
    data.wet = wet.bus();
    data.output = out.bus();
    data.mix.isSet = true;
    data.mix.value = 0.3f;
    if (perSample) data.mix.buffer = mix.data();
    for (auto _ : state)
    {
        block->processBlock(data, n, {0, kChannels - 1});
        benchmark::DoNotOptimize(out.work[1][n - 1]);
    }
    reportPerSample(state, n);
}

void ramper(benchmark::State& state, std::uint32_t mode)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto block = prepared(std::make_shared<BufferRamper>(mode));
    // Noise targets: the linear ramp restarts on every sample, the smoother never settles.
    Stereo audio(n, 7);
    BufferRamperData data;
    data.bus = audio.bus();
    data.time.isSet = true;
    data.time.value = 10.0f;
    for (auto _ : state)
    {
        audio.refresh();
        block->processBlock(data, n, {0, kChannels - 1});
        benchmark::DoNotOptimize(audio.work[1][n - 1]);
    }
    reportPerSample(state, n);
}
} // namespace

BENCHMARK_CAPTURE(gain, constant, false)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(gain, perSample, true)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(dryWet, constant, false)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(dryWet, perSample, true)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(ramper, linear, BufferRamper::kLinear)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(ramper, exponential, BufferRamper::kExponential)->Arg(64)->Arg(512);
