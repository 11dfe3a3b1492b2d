// Cost of the feedback chain per 64-sample chunk, the way the main delay runs it: every channel on its
// own through the container. The "ns/sample" counter is in nanoseconds per sample and channel.
#include "dsp/framework/BufferPool.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ProcessBlockContainer.h"
#include "effect/engine/FeedbackProcessBlock.h"
#include "effect/engine/VeltoParameterList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
constexpr unsigned long kChannels = 2;
constexpr unsigned long kChunk = 64;
constexpr float kRate = 48000.0f;

void reportPerSample(benchmark::State& state)
{
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(kChunk * kChannels) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

ParameterValue& valueOf(ParameterList& list, unsigned long index)
{
    return *dynamic_cast<Parameter*>(list.ownedParameters.at(index).get())->parameterValue;
}

struct Rig
{
    Rig() : list(std::make_shared<VeltoParameterList>()), chain(std::make_shared<FeedbackProcessBlock>())
    {
        auto pool = std::make_shared<BufferPool<float>>();
        list->setBufferPool(pool);
        pool->request(0, list->modulatableParameters.size(), kChannels);
        pool->preProcess();
        for (auto* p : list->parameters)
            p->parameterValue->init(kChannels, kRate);
        chain->init(kChannels, kRate);
        chain->initParameterList(list);
        chain->checkBufPool(); // the private pool is built here, not in the timed loop

        std::mt19937 rng(5);
        std::uniform_real_distribution<float> d(-0.5f, 0.5f);
        for (auto& channel : audio)
        {
            channel.resize(kChunk);
            for (auto& x : channel)
                x = d(rng);
        }
    }

    // Sets a value and runs its ramp out, so every chunk reads a constant buffer.
    void set(unsigned long index, float value)
    {
        valueOf(*list, index).setValue(value);
        valueOf(*list, index).process(kPoolBufferSize);
    }

    void placeHeavyEffects()
    {
        set(PitchShifterPitch, 7.0f);
        set(ShifterFrequency, 40.0f);
        set(FeedbackGateThreshold, -60.0f);
        set(PeakFilterGain, 6.0f);
        set(FeedbackDelayFreeTime, 300.0f);
        const unsigned long order[] = {FeedbackProcessBlock::kFeedbackDelay,
                                       FeedbackProcessBlock::kPitchShifter,
                                       FeedbackProcessBlock::kFrequencyShifter, FeedbackProcessBlock::kGate,
                                       FeedbackProcessBlock::kPeakFilter};
        std::uint32_t code = 0;
        for (std::size_t i = 0; i < 5; ++i)
        {
            code |= static_cast<std::uint32_t>(order[i] + 1) << (FeedbackProcessBlock::bitsPerSlot * i);
            chain->items[order[i]]->setEnabled(true);
        }
        chain->orderCode.exchange(code);
    }

    void run(benchmark::State& state)
    {
        for (auto* p : list->parameters)
            p->parameterValue->process(kChunk);
        BlockDataWithInOut data;
        ProcessBlockContainer<BlockDataWithInOut> container(&data, chain.get());
        for (auto _ : state)
        {
            for (unsigned long c = 0; c < kChannels; ++c)
            {
                BlockBus bus;
                bus.buffer = audio[c].data();
                container.setSampleOffset(0);
                container.process(bus, kChunk, Range<unsigned long>{c, c, false});
            }
            benchmark::DoNotOptimize(audio[0].data());
        }
        reportPerSample(state);
    }

    std::shared_ptr<VeltoParameterList> list;
    std::shared_ptr<FeedbackProcessBlock> chain;
    std::vector<float> audio[kChannels];
};

// The loop with no effect placed: cascade test, band limit and clip only.
void emptyChain(benchmark::State& state)
{
    Rig rig;
    rig.run(state);
}

// Delay, pitch shifter, frequency shifter, gate and peak filter, with and without the cascade.
void heavyChain(benchmark::State& state, bool cascade)
{
    Rig rig;
    rig.placeHeavyEffects();
    if (cascade)
    {
        rig.set(CascadeShifter, 100.0f);
        rig.set(CascadeShifterOnOff, 1.0f);
    }
    rig.run(state);
}
} // namespace

BENCHMARK(emptyChain);
BENCHMARK_CAPTURE(heavyChain, cascadeOff, false);
BENCHMARK_CAPTURE(heavyChain, cascadeOn, true);
