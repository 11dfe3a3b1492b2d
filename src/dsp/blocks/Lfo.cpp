#include "dsp/blocks/Lfo.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkArrayBuf.h"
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
float fractionOf(float x)
{
    return x - std::trunc(x);
}

void applyFactor(const BlockParameterBase& p, unsigned long c, float* x, unsigned long n)
{
    if (const float* f = p.channelData(c))
        Vec::multiply(x, f, x, n);
    else
        Vec::scale(x, p.value, x, n);
}

void applyOffset(const BlockParameterBase& p, unsigned long c, float* x, unsigned long n)
{
    if (const float* o = p.channelData(c))
        Vec::add(x, o, x, n);
    else
        Vec::offset(x, p.value, x, n);
}
} // namespace

Lfo::Lfo()
    : phasor(std::make_shared<Phasor>()), oscillator(std::make_shared<Oscillator>()),
      randomOscillator(std::make_shared<RandomOscillator>()),
      smoother(std::make_shared<BufferRamper>(BufferRamper::kExponential)),
      lowPass(std::make_shared<BiquadFilter>(LowPass, 1, 64))
{
    // The cosine and the triangle start at 0, rising.
    oscillator->setPhaseOffsets({{Oscillator::Cosine, 0.75f},
                                 {Oscillator::Sine, 0.75f},
                                 {Oscillator::Triangle, 0.75f},
                                 {Oscillator::RisingSaw, 0.0f},
                                 {Oscillator::FallingSaw, 0.0f},
                                 {Oscillator::Square, 0.0f},
                                 {Oscillator::Noise, 0.0f}});
    // The synced rate is one value a block, ramped as the buffer it once was; a free one may be too.
    phasor->keepHeldRamp();
    addProcessBlock(phasor);
    addProcessBlock(oscillator);
    addProcessBlock(randomOscillator);
    addProcessBlock(smoother);
    addProcessBlock(lowPass);
    shaped.phaseGiven = true;
    shaped.pulseWidth = 0.5f;
    filtered.frequency.value = 1000.0f;
    filtered.frequency.isSet = true;
    filtered.resonance.value = -3.0f;
    filtered.resonance.isSet = true;
    filtered.gain.isSet = true;
}

void Lfo::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    bypassedLast.resize(channels, 0.0f);
    bypassedChannel.resize(channels, 0);
}

void Lfo::catchUpSmoother()
{
    // One sample of each channel's kept value through the bypassed smoother: the state it leaves is the one
    // the blocks it skipped would have left.
    for (unsigned long c = 0; c < bypassedChannel.size(); ++c)
    {
        if (bypassedChannel[c] == 0) continue;
        float last = bypassedLast[c];
        BufferRamperData passed;
        passed.bus.buffer = &last;
        passed.time.isSet = true; // at 0 ms
        smoother->processBlock(passed, 1, {c, c, false});
        bypassedChannel[c] = 0;
    }
    smootherBehind = false;
}

float Lfo::snapSyncValue(float v) const
{
    if (tripletsAllowed.load() || v * 64.0f == std::trunc(v * 64.0f)) return v;
    for (float note : noteValues)
        if (note < v) return note;
    return v;
}

void Lfo::processBlock(LfoData& data, unsigned long n, Range<unsigned long> channels)
{
    // A single-buffer bus holds one channel, whatever range the caller gives.
    const Range<unsigned long> run =
        data.bus.channelBuffers != nullptr ? channels : Range<unsigned long>{0, 0};

    phases.bus = data.bus;
    static_cast<BlockParameterBase&>(phases.timeOffset) = data.timeOffset;
    static_cast<BlockParameterBase&>(phases.curve) = data.curve;
    static_cast<BlockParameterBase&>(phases.reset) = data.reset;
    static_cast<BlockParameterBase&>(phases.phaseShift) = BlockParameterBase{};

    // Phase spread: channel c is shifted by frac(p (c - 0.5) + 1), so a stereo pair sits at -p/2 and +p/2.
    std::optional<WorkArrayBuf<float>> spread; // borrowed only where the channels' shifts differ
    if (data.phase.isSet)
    {
        const float* p = data.phase.channelData(0);
        // A constant spread that shifts every channel alike (no spread: frac(1) = 0) is one value.
        bool alike = p == nullptr;
        float common = 0.0f;
        for (unsigned long c : run)
        {
            if (!alike) break;
            const float shift = fractionOf(data.phase.value * (static_cast<float>(c) - 0.5f) + 1.0f);
            alike = c == *run.begin() || std::bit_cast<std::uint32_t>(shift) == std::bit_cast<std::uint32_t>(common);
            common = shift;
        }
        if (alike)
            phases.phaseShift.value = common;
        else
        {
            spread.emplace(this);
            for (unsigned long c : run)
            {
                float* shift = spread->channel(c);
                const float weight = static_cast<float>(c) - 0.5f;
                if (p != nullptr)
                    Vec::scaleOffsetFractionalPart(p, weight, 1.0f, shift, n);
                else
                    Vec::fill(shift, fractionOf(data.phase.value * weight + 1.0f), n);
            }
            phases.phaseShift.channelBuffers = spread->channels();
            phases.phaseShift.value = spread->channel(*run.begin())[0];
        }
        phases.phaseShift.isSet = true;
    }

    // A periodic shape is made once from shared phases and copied: the phasor need not copy them first.
    const int mode = randomMode.load();
    phases.sharedChannelsLeftUnwritten = mode == Periodic;
    if (syncMode.load() == 0)
    {
        static_cast<BlockParameterBase&>(phases.frequency) = data.freeRate;
        phases.heldFrequencySummed = data.freeRateSummed;
        phasor->processBlock(phases, n, run);
    }
    else
    {
        // One rate per channel for the block, summed as the buffers of it they once were: the same rate in
        // every channel is one held value.
        WorkArrayBuf<float> rates(this);
        static_cast<BlockParameterBase&>(phases.frequency) = BlockParameterBase{};
        const double bpm = musicalContext != nullptr ? currentMusicalContext()->bpm : 120.0;
        bool alike = true;
        float common = 0.0f;
        for (unsigned long c : run)
        {
            const float v = snapSyncValue(BlockValues::valueAt(data.syncRate, c, 0));
            const double wholeNotes = std::max(static_cast<double>(v * beatsPerWholeNote), 1e-8);
            const auto rate = static_cast<float>(bpm / 60.0 / wholeNotes);
            alike = alike && (c == *run.begin() || std::bit_cast<std::uint32_t>(rate) == std::bit_cast<std::uint32_t>(common));
            common = rate;
            rates.channel(c)[0] = rate;
        }
        if (alike)
            phases.frequency.value = common;
        else
        {
            for (unsigned long c : run)
                Vec::fill(rates.channel(c), rates.channel(c)[0], n);
            phases.frequency.channelBuffers = rates.channels();
        }
        phases.frequency.isSet = true;
        phases.heldFrequencySummed = true;
        phasor->processBlock(phases, n, run);
    }

    if (mode == Periodic)
    {
        shaped.bus = data.bus;
        shaped.copyFirstChannel = !data.phase.isSet;
        shaped.phasesShared = phasor->channelsWereShared();
        oscillator->processBlock(shaped, n, run);
    }
    else if (mode == Random)
    {
        RandomOscillatorData steps;
        steps.bus = data.bus;
        randomOscillator->processBlock(steps, n, run);
    }

    bool bypassed = data.smooth.isSet && n > 0 && data.smooth.isConstant() && data.smooth.value == 0.0f;
    for (unsigned long c : run)
        bypassed = bypassed && c < bypassedLast.size();
    if (bypassed)
    {
        for (unsigned long c : run)
            if (const float* x = data.bus.channelData(c))
            {
                bypassedLast[c] = x[n - 1];
                bypassedChannel[c] = 1;
                smootherBehind = true;
            }
    }
    else if (data.smooth.isSet)
    {
        if (smootherBehind) catchUpSmoother();
        BufferRamperData smoothed;
        smoothed.bus = data.bus;
        static_cast<BlockParameterBase&>(smoothed.time) = data.smooth;
        smoother->processBlock(smoothed, n, run);
    }

    // The closing clip, scale and offset, in the low-pass's own pass where nothing comes between them.
    const bool maps = outputScale != 1.0f || outputOffset != 0.0f;
    bool mapped = false;
    if (lowPassEnabled)
    {
        filtered.bus = data.bus;
        const bool foldable = maps && !data.depth.isSet && !data.offset.isSet;
        if (foldable)
            lowPassPass.clipScaleOffsetOutput(-1.0f, 1.0f, outputScale, outputOffset);
        else
            lowPassPass.keepOutput();
        // Settled at its one setting from the first block on: the remembered pass.
        mapped = lowPass->processSettled(filtered, n, run, lowPassPass);
        if (!mapped) lowPass->processBlock(filtered, n, run);
        mapped = mapped && foldable;
    }
    if (mapped) return;

    for (unsigned long c : run)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        if (data.depth.isSet) applyFactor(data.depth, c, x, n);
        if (data.offset.isSet) applyOffset(data.offset, c, x, n);
        if (maps)
            Vec::clipScaleOffset(x, -1.0f, 1.0f, outputScale, outputOffset, x, n);
        else
            Vec::clip(x, -1.0f, 1.0f, x, n);
    }
}
} // namespace Korvel::DSP
