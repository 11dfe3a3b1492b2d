// Per-sample cost of the delay read heads and of the feedback delay, at host-like block sizes. The
// "ns/sample" counter is in nanoseconds per sample and channel (the printed "s" unit is the
// framework's, the figure is already scaled).
#include "dsp/blocks/Delay.h"
#include "dsp/blocks/DelayRead.h"
#include "dsp/blocks/DelayWrite.h"
#include "dsp/blocks/TanH.h"
#include "dsp/framework/ProcessBlockContainer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
constexpr float kRate = 48000.0f;

std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

void reportPerSample(benchmark::State& state, double samples)
{
    state.counters["ns/sample"] = benchmark::Counter(
        samples * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One head over a 5 s store; each call reads n samples, then writes n, as the delay's lines do.
void readHead(benchmark::State& state, std::int32_t mode)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    auto head = std::make_shared<DelayRead>();
    head->init(1, kRate);
    head->interpolationMode = mode;
    head->checkBufPool();
    DelayWrite store;
    store.resize(kRate, 5000.0f);
    const auto input = noise(n, 1);
    // A slowly moving delay keeps the smoother (and the crossfades) busy.
    std::vector<float> delayMs(n);
    for (unsigned long i = 0; i < n; ++i)
        delayMs[i] = 250.0f + 0.01f * static_cast<float>(i);
    std::vector<float> out(n);
    DelayReadData data;
    data.bus.buffer = out.data();
    data.delayTime.isSet = true;
    data.delayTime.buffer = delayMs.data();
    data.smoothingTime.isSet = true; // inertia 0: in crossfade mode the 4-sample worst case
    data.smoothingTime.value = 0.0f;
    data.source = &store;
    for (auto _ : state)
    {
        head->processBlock(data, n, {0, 0});
        store.write(input.data(), n);
        benchmark::DoNotOptimize(out[n - 1]);
    }
    reportPerSample(state, static_cast<double>(n));
}

// Five saturators in series stand in for a full feedback chain.
class HeavyChain : public ProcessBlockTemplate<BlockDataWithInOut>
{
public:
    HeavyChain()
    {
        for (auto& s : stages)
        {
            s = std::make_shared<TanH>();
            addProcessBlock(s);
        }
    }
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    void processBlock(BlockDataWithInOut& data, unsigned long n, Range<unsigned long> channels) override
    {
        TanHData d;
        d.bus = data.bus;
        d.drive.isSet = true;
        d.drive.value = 0.1f;
        for (auto& s : stages)
            s->processBlock(d, n, channels);
    }
    std::shared_ptr<TanH> stages[5];
};

// The feedback delay over two channels; `moving` modulates its time per sample (the general path), `ping`
// turns ping-pong on.
void delay(benchmark::State& state, bool heavy, std::int32_t mode, bool moving = false, bool ping = false)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    constexpr unsigned long channels = 2;
    MusicalContext context;
    TransportState transport;
    auto block = std::make_shared<Delay>(5000.0f);
    block->setInterpolationMode(mode);
    block->pingPong = ping;
    auto chain = std::make_shared<HeavyChain>();
    block->initContext(&context, &transport);
    block->init(channels, kRate);
    chain->init(channels, kRate);
    auto pool = std::make_shared<BufferPool<float>>();
    block->setBufferPool(pool);
    chain->setBufferPool(pool);
    const auto need = block->getTotalWorkBufCountNeeded();
    pool->request(need.first, need.second, channels);
    pool->preProcess();

    BlockDataWithInOut chainData;
    ProcessBlockContainer<BlockDataWithInOut> container(&chainData, chain.get());
    std::vector<std::vector<float>> audio(channels, noise(n, 2));
    std::vector<float*> pointers = {audio[0].data(), audio[1].data()};
    DelayData data;
    data.input.channelBuffers = pointers.data();
    data.output.channelBuffers = pointers.data();
    data.freeTime.isSet = true;
    data.freeTime.value = 250.0f;
    // A slow vibrato of a few milliseconds, as a modulated time moves.
    std::vector<float> times(n);
    for (unsigned long i = 0; i < n; ++i)
        times[i] = 250.0f + 3.0f * std::sin(0.002f * static_cast<float>(i));
    if (moving) data.freeTime.buffer = times.data();
    data.pingPongStereo.isSet = ping;
    data.pingPongStereo.value = 0.3f;
    data.feedback.isSet = true;
    data.feedback.value = 0.6f;
    data.inertia.isSet = true;
    data.inertia.value = 50.0f;
    data.feedbackProcess = heavy ? &container : nullptr;
    for (auto _ : state)
    {
        block->processBlock(data, n, {0, channels - 1});
        benchmark::DoNotOptimize(audio[1][n - 1]);
    }
    reportPerSample(state, static_cast<double>(n * channels));
}
} // namespace

BENCHMARK_CAPTURE(readHead, cubic, DelayRead::kCubic)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(readHead, linear, DelayRead::kLinear)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(readHead, crossfadeInertia0, DelayRead::kCrossfade)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(delay, emptyChain, false, DelayRead::kCubic)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(delay, heavyChain, true, DelayRead::kCubic)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(delay, emptyChainCrossfade, false, DelayRead::kCrossfade)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(delay, emptyChainMovingTime, false, DelayRead::kCubic, true)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(delay, emptyChainPingPong, false, DelayRead::kCubic, false, true)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(delay, emptyChainPingPongMovingTime, false, DelayRead::kCubic, true, true)->Arg(64)->Arg(512);
