#include "dsp/blocks/GranularPitchShifter.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/blocks/CosOscillator.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace Korvel::DSP
{
namespace
{
// Frequency of MIDI note m.
float noteFrequency(float m)
{
    if (m <= -1500.0f) return 0.0f;
    if (m > 1499.0f) return 3.2824080e38f;
    return 8.175799f * std::exp(0.057762265f * m);
}

} // namespace

float GranularPitchShifter::pitchRatio(float semitones)
{
    return noteFrequency(semitones + 60.0f) / 261.62558f;
}

void GranularPitchShifter::init(unsigned long channelCount, float rate)
{
    ProcessBlock::init(channelCount, rate);
    for (auto& channel : channels)
        for (auto& head : channel->reads)
            removeProcessBlock(head.get());
    channels.clear();

    for (unsigned long c = 0; c < channelCount; ++c)
    {
        auto channel = std::make_unique<ChannelData>();
        for (int k = 0; k < 2; ++k)
        {
            auto head = std::make_shared<DelayRead>();
            addProcessBlock(head);
            head->init(1, rate);
            head->interpolationMode = DelayRead::kLinear;
            channel->reads.push_back(head);
        }
        // Both heads read the one store: a second would only hold the same samples.
        auto store = std::make_shared<DelayWrite>();
        // Backed together with the other channels' (commitStores): they may share huge pages.
        store->resize(rate, maxDelayMs, this);
        channel->writes.push_back(store);
        channels.push_back(std::move(channel));
    }
}

void GranularPitchShifter::commitStores()
{
    for (auto& channel : channels)
        for (auto& store : channel->writes)
            store->commit();
}

void GranularPitchShifter::clearBlock()
{
    for (auto& channel : channels)
        for (auto& store : channel->writes)
            store->clear();
}

void GranularPitchShifter::clearBlock(unsigned long channel)
{
    for (auto& store : channels.at(channel)->writes)
        store->clear();
}

void GranularPitchShifter::processBlock(GranularPitchShifterData& data, unsigned long n,
                                        Range<unsigned long> range)
{
    if (n == 0) return;
    WorkBuf<float> phaseA(this), phaseB(this), delayA(this), delayB(this);
    // The heads' delays and windows last made, kept while the reads leave them alone: a channel whose grains
    // start at the same phase and move alike (the channels of one setting do, from a clear on) takes them as they
    // are.
    struct Heads
    {
        float start, increment;
        const float* grain;
    };
    std::optional<Heads> made;
    // The last channel's settings and what they made: a channel set alike (one modulation for all) takes them.
    struct Step
    {
        float pitch, grainMs, increment;
    };
    std::optional<Step> stepped;

    for (unsigned long c : range)
    {
        ChannelData& channel = *channels.at(c);
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;

        DelayWrite& store = *channel.writes[0];
        store.write(x, n);

        // Up shrinks the delays, down grows them; 0 semitones leaves the heads standing.
        const float pitch = BlockValues::valueAt(data.pitch, c, 0);
        const float grain = std::max(BlockValues::valueAt(data.grainSize, c, 0), 0.01f);
        const auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
        if (!stepped || !same(stepped->pitch, pitch) || !same(stepped->grainMs, grain))
        {
            const float ratio = pitchRatio(pitch);
            stepped = Step{pitch, grain, (1.0f - ratio) / (grain * 0.001f) / sampleRate};
        }
        const float increment = stepped->increment;

        // Head A's phase ramps from the stored phase; head B runs half a grain behind. The delays in ms are
        // the phases times the grain length; the windows sin(pi phase), as cos((phase - 0.5) pi), are 0 where
        // a head's delay jumps and 1 mid-sweep.
        float* pa = phaseA.data();
        float* pb = phaseB.data();
        const float start = channel.grainPhase;
        channel.grainPhase = (start + static_cast<float>(n - 1) * increment) + increment;
        channel.grainPhase -= std::trunc(channel.grainPhase);
        const Heads heads{start, increment, data.grainSize.channelData(c)};
        if (!made || !same(made->start, heads.start) || !same(made->increment, heads.increment) ||
            made->grain != heads.grain)
        {
            Vec::grainHeads(start, increment, heads.grain, data.grainSize.value, 0.5f * CosOscillator::kTwoPi,
                            delayA.data(), delayB.data(), pa, pb, n);
            made = heads;
        }

        // Both heads at one position (they move together from init on) reading fresh samples: their reads,
        // windows and sum in one pass, as the heads and multiplyAddMultiplied would have made them.
        DelayRead& headA = *channel.reads[0];
        DelayRead& headB = *channel.reads[1];
        const float longestMs = store.hasStaleSamples()
                                    ? (heads.grain != nullptr ? Vec::maxValue(heads.grain, n) : data.grainSize.value)
                                    : 0.0f;
        if (headA.readPosition == headB.readPosition && headA.minDelaySamples == headB.minDelaySamples &&
            headA.getSampleRate() == headB.getSampleRate() &&
            headA.interpolationMode.load(std::memory_order_relaxed) == DelayRead::kLinear &&
            headB.interpolationMode.load(std::memory_order_relaxed) == DelayRead::kLinear &&
            headA.readsOnlyFresh(store, longestMs, n))
        {
            float samplesPerMs = 0.0f;
            const Vec::CircularRead geometry = headA.takeUnsmoothedReads(store, n, samplesPerMs);
            headB.takeUnsmoothedReads(store, n, samplesPerMs);
            Vec::windowedReadPair(delayA.data(), delayB.data(), pa, pb, samplesPerMs, geometry,
                                  store.control.storage.data, static_cast<Vec::Size>(store.storageLength), x, n);
            continue;
        }

        // Each head on its own: its reads come apart before the windows and the sum.
        WorkBuf<float> outA(this), outB(this);
        for (int k = 0; k < 2; ++k)
        {
            DelayReadData read;
            read.bus.buffer = (k == 0 ? outA : outB).data();
            read.delayTime.buffer = (k == 0 ? delayA : delayB).data();
            read.delayTime.value = read.delayTime.buffer[0];
            read.delayTime.isSet = true;
            read.smoothingTime.value = 0.0f;
            read.smoothingTime.isSet = true;
            read.source = &store;
            channel.reads[k]->processBlock(read, n, {0, 0});
        }

        Vec::multiplyAddMultiplied(outA.data(), pa, outB.data(), pb, x, n);
    }
}
} // namespace Korvel::DSP
