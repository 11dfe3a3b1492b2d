// One biquad block on one channel: 64 samples is the feedback band-limit pair's call size (it runs
// about 3000 times a second), 512 a typical host block. And the feedback loop's band-limit pair, settled,
// over a stereo chunk of 64: in one call for both channels, or one call per channel.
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
// The loop's band limit (15 Hz high-pass, 22 kHz low-pass) on two channels of 64 samples, with
// `state.range(0)` channels per call.
void BM_BandLimitPair(benchmark::State& state)
{
    const auto perCall = static_cast<unsigned long>(state.range(0));
    constexpr unsigned long n = 64;
    auto highPass = std::make_shared<BiquadFilter>(HighPass, 1, 64);
    auto lowPass = std::make_shared<BiquadFilter>(LowPass, 1, 64);
    highPass->init(2, 48000.0f);
    lowPass->init(2, 48000.0f);

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<std::vector<float>> audio(2, std::vector<float>(n));
    for (auto& channel : audio)
        for (auto& x : channel)
            x = dist(rng);
    float* channels[] = {audio[0].data(), audio[1].data()};

    BiquadFilterData low, high;
    for (auto* band : {&low, &high})
    {
        band->bus.channelBuffers = channels;
        band->resonance.value = -3.0f;
        band->gain.value = 0.0f;
        band->frequency.isSet = band->resonance.isSet = band->gain.isSet = true;
    }
    low.frequency.value = 15.0f;
    high.frequency.value = 22000.0f;
    highPass->processBlock(low, n, {0, 1, false}); // the coefficients settle
    lowPass->processBlock(high, n, {0, 1, false});

    for (auto _ : state)
    {
        for (unsigned long c = 0; c < 2; c += perCall)
            if (!BiquadFilter::processSettledPair(*highPass, low, *lowPass, high, n, {c, c + perCall - 1, false}))
                state.SkipWithError("the pair is not settled");
        benchmark::DoNotOptimize(audio[0].data());
        benchmark::DoNotOptimize(audio[1].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}
} // namespace

BENCHMARK(BM_BandLimitPair)->Arg(1)->Arg(2);
BENCHMARK(BM_BiquadConstant)->Arg(64)->Arg(512);
BENCHMARK(BM_BiquadModulated)->Arg(64)->Arg(512);
