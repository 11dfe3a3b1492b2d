#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ParameterValue.h"
#include "dsp/framework/ProcessBlockContainer.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/FeedbackProcessBlock.h"
#include "support/BlockTestKit.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvel::Test
{
// The chunk length of the main delay's feedback path.
inline constexpr unsigned long kChunk = 64;

// The product's parameter list, its values initialised for the format, with a pool of its own for
// modulation (the core gives it the tree's).
std::shared_ptr<DSP::ParameterList> makeEffectParameterList(unsigned long channels, float sampleRate);

// The parameter's value as the audio side sees it.
DSP::ParameterValue& valueOf(DSP::ParameterList& list, unsigned long index);
// A new target; with `settle` the ramp is run out at once, so the next block holds the value throughout.
void setParameter(DSP::ParameterList& list, unsigned long index, float value, bool settle = true);
// Audio thread, once per block before the blocks run, as the core does.
void processParameterValues(DSP::ParameterList& list, unsigned long n);

// The slot code the core makes from a list of items (at most five taken).
std::uint32_t slotCode(const std::vector<unsigned long>& items);

// Runs body(position, length, channel) over n samples in the delay's chunks and, inside a chunk, channel
// by channel: for references built from single-channel calls.
template <typename Body> void forEachChunk(unsigned long n, unsigned long channels, Body&& body)
{
    for (unsigned long p = 0; p < n; p += kChunk)
    {
        const unsigned long length = std::min(kChunk, n - p);
        for (unsigned long c = 0; c < channels; ++c)
            body(p, length, c);
    }
}

// Runs body(position, length) over n samples the way the delay runs its feedback path: chunk by chunk,
// every channel in one call.
template <typename Body> void forEachLoopChunk(unsigned long n, Body&& body)
{
    for (unsigned long p = 0; p < n; p += kChunk)
        body(p, std::min(kChunk, n - p));
}

// A bus over one chunk of one channel: the shared buffer alone, from the chunk on.
DSP::BlockBus chunkBus(float* channel, unsigned long position);
// A bus over one chunk of every channel of `bus`, as the delay hands it: a buffer per channel.
DSP::BlockBus chunkBus(const DSP::BlockBus& bus, unsigned long position);

// One effect on its own, driven as the chain drives it.
struct EffectRig
{
    EffectRig(std::shared_ptr<EffectBlock> effect, unsigned long channels = 2, float sampleRate = 48000.0f);

    // One block of n samples of audio from sample `from` on, in place; returns the allocations made while
    // processing. `afterValues` runs once the block's parameter values are ready (to write modulation).
    template <typename AfterValues>
    std::size_t run(TestAudio& audio, unsigned long from, unsigned long n, AfterValues&& afterValues)
    {
        return kit.runBlockCountingAllocations(
            n,
            [&]
            {
                processParameterValues(*list, n);
                afterValues();
                const DSP::BlockBus bus = audio.bus(from);
                const unsigned long last = audio.data.size() - 1;
                forEachLoopChunk(n,
                                 [&](unsigned long p, unsigned long length)
                                 {
                                     effect->setParameterBufferOffset(p);
                                     effect->setBlockBufferOffset(p);
                                     effect->play(chunkBus(bus, p), length, {0, last, false});
                                 });
            });
    }
    std::size_t run(TestAudio& audio, unsigned long n)
    {
        return run(audio, 0, n, [] {});
    }
    // All of the audio, in blocks of at most `block` samples.
    std::size_t runAll(TestAudio& audio, unsigned long block = 512);
    void set(unsigned long index, float value) { setParameter(*list, index, value); }

    std::shared_ptr<EffectBlock> effect;
    std::shared_ptr<DSP::ParameterList> list;
    BlockTestKit kit;
};

// The chain, driven through the container the delay uses.
struct ChainRig
{
    explicit ChainRig(unsigned long channels = 2, float sampleRate = 48000.0f);

    std::size_t run(TestAudio& audio, unsigned long n, unsigned long from = 0);
    std::size_t runAll(TestAudio& audio, unsigned long block = 512);
    void set(unsigned long index, float value) { setParameter(*list, index, value); }
    void place(const std::vector<unsigned long>& items) { chain->orderCode.exchange(slotCode(items)); }

    std::shared_ptr<FeedbackProcessBlock> chain;
    std::shared_ptr<DSP::ParameterList> list;
    BlockTestKit kit;
    DSP::BlockDataWithInOut data;
    DSP::ProcessBlockContainer<DSP::BlockDataWithInOut> container;
    unsigned long channels;
};
} // namespace Korvel::Test
