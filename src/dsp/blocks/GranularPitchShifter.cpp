#include "dsp/blocks/GranularPitchShifter.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/blocks/CosOscillator.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cmath>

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

// Wraps a phase into [0, 1).
void wrapPhase(float* x, unsigned long n)
{
    Vec::fractionalPart(x, x, n);
    Vec::offset(x, 1.0f, x, n);
    Vec::fractionalPart(x, x, n);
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

            auto store = std::make_shared<DelayWrite>();
            store->resize(rate, maxDelayMs);
            channel->writes.push_back(store);
        }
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
    WorkBuf<float> phaseA(this), phaseB(this), delayA(this), delayB(this), outA(this), outB(this);

    for (unsigned long c : range)
    {
        ChannelData& channel = *channels.at(c);
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;

        // Both stores hold the same signal; each head reads its own.
        channel.writes[0]->write(x, n);
        channel.writes[1]->write(x, n);

        // Up shrinks the delays, down grows them; 0 semitones leaves the heads standing.
        const float ratio = pitchRatio(BlockValues::valueAt(data.pitch, c, 0));
        const float grain = std::max(BlockValues::valueAt(data.grainSize, c, 0), 0.01f);
        const float increment = (1.0f - ratio) / (grain * 0.001f) / sampleRate;

        float* pa = phaseA.data();
        float* pb = phaseB.data();
        Vec::ramp(pa, channel.grainPhase, increment, n);
        channel.grainPhase = pa[n - 1] + increment;
        channel.grainPhase -= std::trunc(channel.grainPhase);
        wrapPhase(pa, n);
        Vec::offset(pa, 0.5f, pb, n);
        wrapPhase(pb, n);

        // Delays in ms: the phase times the grain length.
        if (const float* g = data.grainSize.channelData(c))
        {
            Vec::multiply(pa, g, delayA.data(), n);
            Vec::multiply(pb, g, delayB.data(), n);
        }
        else
        {
            Vec::scale(pa, data.grainSize.value, delayA.data(), n);
            Vec::scale(pb, data.grainSize.value, delayB.data(), n);
        }

        // Windows sin(pi phase), as cos((phase - 0.5) pi): 0 where a head's delay jumps, 1 mid-sweep.
        const float halfTurn = 0.5f * CosOscillator::kTwoPi;
        for (float* p : {pa, pb})
        {
            Vec::offset(p, -0.5f, p, n);
            Vec::scale(p, halfTurn, p, n);
            Vec::cos(p, p, n);
        }

        for (int k = 0; k < 2; ++k)
        {
            DelayReadData read;
            read.bus.buffer = (k == 0 ? outA : outB).data();
            read.delayTime.buffer = (k == 0 ? delayA : delayB).data();
            read.delayTime.value = read.delayTime.buffer[0];
            read.delayTime.isSet = true;
            read.smoothingTime.value = 0.0f;
            read.smoothingTime.isSet = true;
            read.source = channel.writes[k].get();
            channel.reads[k]->processBlock(read, n, {0, 0});
        }

        Vec::multiply(outA.data(), pa, outA.data(), n);
        Vec::multiplyAdd(outB.data(), pb, outA.data(), x, n);
    }
}
} // namespace Korvel::DSP
