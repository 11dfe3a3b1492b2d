// The dynamics blocks on stereo audio: the output limiter at the largest block, the gate at the
// feedback chain's 64-sample chunk, and one spectrum analysis of the cascade display.
#include "dsp/blocks/Gate.h"
#include "dsp/blocks/Limiter.h"
#include "dsp/blocks/Spectrogram.h"
#include "dsp/framework/BufferPool.h"

#include "HostTestSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace Korvel::DSP;

namespace
{
struct StereoNoise
{
    explicit StereoNoise(float level)
    {
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> dist(-level, level);
        for (auto& ch : data)
        {
            ch.resize(kPoolBufferSize);
            for (auto& x : ch)
                x = dist(rng);
        }
        pointers[0] = data[0].data();
        pointers[1] = data[1].data();
    }
    BlockBus bus()
    {
        BlockBus b;
        b.channelBuffers = pointers;
        return b;
    }
    std::vector<float> data[2];
    float* pointers[2];
};

void BM_Limiter(benchmark::State& state)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto limiter = std::make_shared<Limiter>();
    limiter->init(2, 48000.0f);
    StereoNoise audio(2.0f);
    LimiterData data;
    data.bus = audio.bus();
    data.threshold.value = 0.0f;
    data.release.value = 100.0f;
    limiter->processBlock(data, n, {0, 1, false}); // makes its private pool
    for (auto _ : state)
    {
        limiter->processBlock(data, n, {0, 1, false});
        benchmark::DoNotOptimize(audio.data[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}

// A limiter that reduces: jucebench's test signal raised to a peak of +3 dBFS, so that its louder passages
// pass the 0 dB ceiling and the gain is held down or released most of the time, as the engine's wet
// signal is during jucebench's tail. Each iteration copies the next block in (about 0.25 instructions per
// sample of the figure).
void BM_LimiterReducing(benchmark::State& state)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    constexpr float kRate = 48000.0f;
    auto signal = HostTestSignal::noise(kRate, 2.0);
    HostTestSignal::applyGain(signal, signal[0].size(), HostTestSignal::decibelsToGain(13.6f));
    auto limiter = std::make_shared<Limiter>();
    limiter->init(2, kRate);
    StereoNoise audio(0.0f);
    LimiterData data;
    data.bus = audio.bus();
    data.threshold.value = 0.0f;
    data.release.value = 100.0f;
    const std::size_t length = signal[0].size() / n * n;
    std::size_t start = 0;
    unsigned long reducing = 0, blocks = 0;
    for (auto _ : state)
    {
        for (std::size_t c = 0; c < 2; ++c)
            std::copy_n(signal[c].begin() + static_cast<long>(start), n, audio.data[c].begin());
        limiter->processBlock(data, n, {0, 1, false});
        benchmark::DoNotOptimize(audio.data[0].data());
        reducing += limiter->getGainState() != 0.0f;
        ++blocks;
        start = start + n >= length ? 0 : start + n;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
    state.counters["reducing"] = blocks > 0 ? static_cast<double>(reducing) / static_cast<double>(blocks) : 0.0;
}

void BM_Gate(benchmark::State& state)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto gate = std::make_shared<Gate>(false);
    gate->init(2, 48000.0f);
    StereoNoise audio(0.1f);
    GateData data;
    data.input = audio.bus();
    data.output = audio.bus();
    data.threshold.value = -40.0f;
    data.attack.value = 10.0f;
    data.release.value = 100.0f;
    data.closedGain.value = -90.0f;
    gate->processBlock(data, n, {0, 1, false});
    for (auto _ : state)
    {
        gate->processBlock(data, n, {0, 1, false});
        benchmark::DoNotOptimize(audio.data[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}

// The loop's gate: a stereo pair side by side, on noise around its threshold (the state flips often), the
// attack moving as a modulated one does. The state and gain recurrence is serial: each sample waits on the one
// before. The audio is copied in each round (gated, it would sink below the threshold), in the time.
void BM_GatePair(benchmark::State& state)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto gate = std::make_shared<Gate>(false);
    gate->init(2, 48000.0f);
    StereoNoise source(0.5f), audio(0.5f);
    std::vector<float> attack(n);
    for (unsigned long k = 0; k < n; ++k)
        attack[k] = 5.0f + 0.01f * static_cast<float>(k);
    GateData data;
    data.threshold.value = -12.0f;
    data.attack.buffer = attack.data();
    data.release.value = 50.0f;
    data.hysteresis.value = 0.0f;
    data.closedGain.value = -90.0f;
    data.threshold.isSet = data.attack.isSet = data.release.isSet = true;
    data.hysteresis.isSet = data.closedGain.isSet = true;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n(source.data[c].begin(), n, audio.data[c].begin());
        gate->processPair(data, audio.pointers[0], 0, audio.pointers[1], 1, n);
        benchmark::DoNotOptimize(audio.data[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}

// Each iteration writes exactly one interval, so it hands over one window and, as a display reads it,
// runs exactly one analysis (the audio thread's share alone: BM_SpectrumFeed).
void BM_SpectrumAnalysis(benchmark::State& state)
{
    auto spectrogram = std::make_shared<Spectrogram>();
    spectrogram->init(2, 48000.0f);
    spectrogram->setSumChannels(true);
    spectrogram->setHasUI(true);
    const unsigned long n = spectrogram->getIntervalSamples();
    StereoNoise audio(0.5f);
    SpectrogramData data;
    data.bus = audio.bus();
    spectrogram->processBlock(data, n, {0, 1, false});
    for (auto _ : state)
    {
        spectrogram->processBlock(data, n, {0, 1, false});
        spectrogram->getOutput().update();
        benchmark::DoNotOptimize(spectrogram->getOutput().magnitudes);
    }
}

// The audio thread's share of a shown spectrum: one interval summed into the ring and handed over.
void BM_SpectrumFeed(benchmark::State& state)
{
    auto spectrogram = std::make_shared<Spectrogram>();
    spectrogram->init(2, 48000.0f);
    spectrogram->setSumChannels(true);
    spectrogram->setHasUI(true);
    const unsigned long n = spectrogram->getIntervalSamples();
    StereoNoise audio(0.5f);
    SpectrogramData data;
    data.bus = audio.bus();
    for (auto _ : state)
        spectrogram->processBlock(data, n, {0, 1, false});
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}
} // namespace

BENCHMARK(BM_Limiter)->Arg(64)->Arg(4096);
BENCHMARK(BM_LimiterReducing)->Arg(64)->Arg(512);
BENCHMARK(BM_Gate)->Arg(64)->Arg(512);
BENCHMARK(BM_GatePair)->Arg(64);
BENCHMARK(BM_SpectrumAnalysis);
BENCHMARK(BM_SpectrumFeed);
