// One biquad block on one channel: 64 samples is the feedback band-limit pair's call size (it runs
// about 3000 times a second), 512 a typical host block.
#include "dsp/blocks/BiquadFilter.h"
#include "dsp/framework/BufferPool.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Korvel::DSP;

namespace
{
void biquadBlock(benchmark::State& state, bool modulated)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto filter = std::make_shared<BiquadFilter>(LowPass);
    filter->init(1, 48000.0f);

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> audio(kPoolBufferSize);
    for (auto& x : audio)
        x = dist(rng);
    std::vector<float> frequencies(kPoolBufferSize), resonances(kPoolBufferSize, -3.0f);
    for (unsigned long i = 0; i < kPoolBufferSize; ++i)
        frequencies[i] = 1000.0f + static_cast<float>(i % 512);
    float* channels[] = {audio.data()};

    BiquadFilterData data;
    data.bus.channelBuffers = channels;
    data.frequency.value = 1000.0f;
    data.resonance.value = -3.0f;
    if (modulated)
    {
        data.frequency.buffer = frequencies.data();
        data.resonance.buffer = resonances.data();
    }
    for (auto _ : state)
    {
        filter->processBlock(data, n, {0, 0, false});
        benchmark::DoNotOptimize(audio.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}

void BM_BiquadConstant(benchmark::State& state)
{
    biquadBlock(state, false);
}
void BM_BiquadModulated(benchmark::State& state)
{
    biquadBlock(state, true);
}
} // namespace

BENCHMARK(BM_BiquadConstant)->Arg(64)->Arg(512);
BENCHMARK(BM_BiquadModulated)->Arg(64)->Arg(512);
