// One biquad block on one channel: 64 samples is the feedback band-limit pair's call size (it runs
// about 3000 times a second), 512 a typical host block. And the feedback loop's band-limit pair, settled,
// over a stereo chunk of 64: in one call for both channels, or one call per channel. And the input filters
// as the fully loaded setting drives them, in the group's one pass or filter after filter.
#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/FilterGroup.h"
#include "dsp/framework/BufferPool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace Korvel::DSP;

namespace
{
// Two channels of n samples of noise in [-0.5, 0.5).
std::vector<std::vector<float>> stereoNoise(unsigned long n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<std::vector<float>> audio(2, std::vector<float>(n));
    for (auto& channel : audio)
        for (auto& x : channel)
            x = dist(rng);
    return audio;
}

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

    auto audio = stereoNoise(n, 5);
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
// The input filters on a stereo block of `state.range(0)` samples: a constant 30 Hz high-pass, then a
// low-pass whose frequency comes as a buffer and whose resonance moves apart on each channel, so that it
// recomputes both channels every 64 samples. `state.range(1)` 1: the group's call (one pass over both);
// 0: each filter's own.
void BM_InputFilters(benchmark::State& state)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    const bool grouped = state.range(1) != 0;
    auto group = std::make_shared<FilterGroup>(std::vector<BiquadFilterType>{HighPass, LowPass});
    group->init(2, 48000.0f);

    auto audio = stereoNoise(n, 7);
    float* channels[] = {audio[0].data(), audio[1].data()};
    // Settings for a second's worth of blocks, read further on every block.
    constexpr unsigned long kLength = 48000;
    std::vector<float> frequencies(kLength + n, 10000.0f);
    std::vector<std::vector<float>> resonances(2, std::vector<float>(kLength + n));
    for (unsigned long i = 0; i < kLength + n; ++i)
    {
        resonances[0][i] = -3.0f - 6.0f * static_cast<float>(std::sin(0.0007 * static_cast<double>(i)));
        resonances[1][i] = -3.0f - 6.0f * static_cast<float>(std::sin(0.0007 * static_cast<double>(i) + 1.0));
    }
    float* resonancePointers[] = {resonances[0].data(), resonances[1].data()};

    FilterGroupData data;
    data.bus.channelBuffers = channels;
    data.filterData.resize(2);
    data.filterData[0].frequency.value = 30.0f;
    data.filterData[0].resonance.value = -3.0f;
    BiquadFilterData& low = data.filterData[1];
    low.frequency.value = 10000.0f;
    low.frequency.buffer = frequencies.data();
    low.resonance.value = resonances[0][0];
    low.resonance.channelBuffers = resonancePointers;
    unsigned long at = 0;
    for (auto _ : state)
    {
        low.frequency.offset = low.resonance.offset = at;
        if (grouped)
            group->processBlock(data, n, {0, 1, false});
        else
            for (std::size_t i = 0; i < 2; ++i)
            {
                data.filterData[i].bus = data.bus;
                group->getFilters()[i]->processBlock(data.filterData[i], n, {0, 1, false});
            }
        at = (at + n) % kLength;
        benchmark::DoNotOptimize(audio[0].data());
        benchmark::DoNotOptimize(audio[1].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}
} // namespace

BENCHMARK(BM_InputFilters)->Args({64, 0})->Args({64, 1})->Args({512, 0})->Args({512, 1});
BENCHMARK(BM_BandLimitPair)->Arg(1)->Arg(2);
BENCHMARK(BM_BiquadConstant)->Arg(64)->Arg(512);
BENCHMARK(BM_BiquadModulated)->Arg(64)->Arg(512);
