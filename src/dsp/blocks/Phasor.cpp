#include "dsp/blocks/Phasor.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Korvel::DSP
{
namespace
{
float fractionOf(float x)
{
    return x - std::trunc(x);
}

// Adding a constant 0 changes nothing but a -0 into +0, which the closing fractional part does anyway;
// a curve of 0 changes nothing.
bool isConstantZero(const BlockParameterBase& p)
{
    return p.isConstant() && p.value == 0.0f;
}

void addInput(const BlockParameterBase& p, unsigned long c, float* out, unsigned long from,
              unsigned long count)
{
    if (const float* x = p.channelData(c))
        Vec::add(out, x + from, out, count);
    else
        Vec::offset(out, p.value, out, count);
}
} // namespace

Phasor::Phasor() : curveShaper(std::make_shared<SigmoidCurve>())
{
    addProcessBlock(curveShaper);
}

void Phasor::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    phases.resize(channels, 0.0f);
    if (keepsHeldRamp && heldRamp.size != getMaximumBlockSize()) heldRamp.allocate(getMaximumBlockSize());
    heldLength = 0; // the offsets hold for one sample rate
    TriggerFinder::reserveTriggerLists(resetTriggers, channels);
    std::lock_guard<std::mutex> lock(pendingPhasesLock);
    pendingPhases.resize(channels, 0.0f);
}

void Phasor::attachResetFinder(std::shared_ptr<TriggerFinder> finder)
{
    resetFinder = std::move(finder);
    addProcessBlock(resetFinder);
    resetEnabled = true;
}

void Phasor::clearBlock()
{
    std::fill(phases.begin(), phases.end(), 0.0f);
}

void Phasor::clearBlock(unsigned long channel)
{
    phases.at(channel) = 0.0f;
}

void Phasor::setSyncMode(int mode)
{
    pendingSyncMode.store(mode);
    settingsPending.store(true, std::memory_order_release);
}

void Phasor::setFixedOffset(float cycles)
{
    pendingFixedOffset.store(cycles);
    settingsPending.store(true, std::memory_order_release);
}

void Phasor::setPhases(float phase)
{
    std::lock_guard<std::mutex> lock(pendingPhasesLock);
    std::fill(pendingPhases.begin(), pendingPhases.end(), phase);
    phasesPending.store(true, std::memory_order_release);
}

void Phasor::setPhases(const std::vector<float>& perChannel)
{
    std::lock_guard<std::mutex> lock(pendingPhasesLock);
    std::copy_n(perChannel.begin(), std::min(perChannel.size(), pendingPhases.size()), pendingPhases.begin());
    phasesPending.store(true, std::memory_order_release);
}

void Phasor::applyPendingSettings()
{
    if (settingsPending.exchange(false, std::memory_order_acquire))
    {
        syncMode = pendingSyncMode.load();
        fixedOffset = pendingFixedOffset.load();
    }
    // Never wait for the writer: a request it is still writing is taken at the next block.
    if (phasesPending.load(std::memory_order_acquire) && pendingPhasesLock.try_lock())
    {
        std::copy_n(pendingPhases.begin(), std::min(pendingPhases.size(), phases.size()), phases.begin());
        phasesPending.store(false);
        pendingPhasesLock.unlock();
    }
}

void Phasor::processBlock(PhasorData& data, unsigned long n, Range<unsigned long> channels)
{
    applyPendingSettings();
    channelsShared = true;
    if (n == 0 || channels.isEmpty())
    {
        channelsShared = false;
        return;
    }

    const bool synchronisable = syncMode != Free && transportState != nullptr && musicalContext != nullptr;
    if (!synchronisable)
    {
        generate(data, 0, n, channels);
        return;
    }
    const TransportState* transport = currentTransportState();
    const MusicalContext* musical = currentMusicalContext();
    if (!transport->isPlaying)
    {
        wasPlaying = false;
        generate(data, 0, n, channels);
        return;
    }

    const double quartersPerSecond = musical->bpm / 60.0;
    if (!(quartersPerSecond > 0.0))
    {
        // No tempo, no song position to follow.
        generate(data, 0, n, channels);
        wasPlaying = true;
        return;
    }
    const double rate = sampleRate;
    const double start =
        std::max(musical->ppqPosition, 0.0) + blockBufferOffset * quartersPerSecond / rate;
    const double end = start + n * quartersPerSecond / rate;
    const bool loopEndInBlock =
        transport->isLooping && start < transport->loopEnd && transport->loopEnd <= end;

    if (syncMode == Always || loopEndInBlock || (syncMode == OnStartAndLoop && !wasPlaying))
        resynchronise(data, start, quartersPerSecond, 0, n, channels);

    if (!loopEndInBlock)
        generate(data, 0, n, channels);
    else
    {
        const auto split = static_cast<unsigned long>(
            std::floor((transport->loopEnd - start) * rate / quartersPerSecond));
        const unsigned long k = std::min(split, n);
        // Each part writes every channel: one part may share the first channel's ramp where the other does not.
        const bool leave = data.sharedChannelsLeftUnwritten;
        data.sharedChannelsLeftUnwritten = false;
        generate(data, 0, k, channels);
        resynchronise(data, transport->loopStart, quartersPerSecond, k, n, channels);
        generate(data, k, n - k, channels);
        data.sharedChannelsLeftUnwritten = leave;
    }
    wasPlaying = true;
}

void Phasor::rampOnly(PhasorData& data, unsigned long n, Range<unsigned long> channels)
{
    applyPendingSettings();
    channelsShared = false;
    if (n == 0 || channels.isEmpty()) return;
    const unsigned long first = *channels.begin();
    bool shared = channels.size() > 1 && data.bus.channelData(first) != nullptr;
    for (unsigned long c : channels)
        if (shared && c != first) shared = sharesFirstChannel(data, first, c, 0, n);
    channelsShared = shared;
    for (unsigned long c : shared ? Range<unsigned long>{first, first} : channels)
        if (float* out = data.bus.channelData(c)) ramp(data, c, out, 0, n);
    if (shared)
        for (unsigned long c : channels)
            phases[c] = phases[first];
}

void Phasor::resynchronise(const PhasorData& data, double quarterNotes, double quartersPerSecond,
                           unsigned long at, unsigned long n, Range<unsigned long> channels)
{
    // The phase an oscillator at this frequency would have had if it had run since the song's start.
    const unsigned long sample = std::min(at, n - 1);
    for (unsigned long c : channels)
    {
        const double cycles =
            BlockValues::valueAt(data.frequency, c, sample) * quarterNotes / quartersPerSecond;
        phases.at(c) = static_cast<float>(cycles - std::trunc(cycles));
    }
}

bool Phasor::sharesFirstChannel(const PhasorData& data, unsigned long first, unsigned long c, unsigned long from,
                                unsigned long count) const
{
    if (std::bit_cast<std::uint32_t>(phases[c]) != std::bit_cast<std::uint32_t>(phases[first])) return false;
    for (const BlockParameterBase* p : {&data.frequency, &data.timeOffset, &data.phaseShift, &data.curve})
    {
        const float* a = p->channelData(first);
        const float* b = p->channelData(c);
        if (a == b) continue;
        if (a == nullptr || b == nullptr || std::memcmp(a + from, b + from, count * sizeof(float)) != 0)
            return false;
    }
    return true;
}

void Phasor::generate(PhasorData& data, unsigned long from, unsigned long count,
                      Range<unsigned long> channels)
{
    if (count == 0) return;

    // Channels with the first one's inputs and phase get its ramp: one pass, then copies.
    const unsigned long first = *channels.begin();
    bool shared = channels.size() > 1 && !resetEnabled && data.bus.channelData(first) != nullptr;
    for (unsigned long c : channels)
        if (shared && c != first) shared = sharesFirstChannel(data, first, c, from, count);
    channelsShared = channelsShared && shared;
    const Range<unsigned long> run = shared ? Range<unsigned long>{first, first} : channels;

    // A curve of 0 leaves the phases as they are: then the closing fractional part alone wraps them.
    const bool curved = data.curve.isSet && !isConstantZero(data.curve);
    const bool timeOffset = data.timeOffset.isSet && !isConstantZero(data.timeOffset);
    const bool phaseShift = data.phaseShift.isSet && !isConstantZero(data.phaseShift);
    // With at most one of the two offsets, a held ramp's offsets go to the wrapped phases in one pass: adding a
    // fixed offset or a shift of +0 there changes nothing the closing fractional part keeps.
    const BlockParameterBase* shift = phaseShift ? &data.phaseShift : timeOffset ? &data.timeOffset : nullptr;
    const bool oneShift = !(timeOffset && phaseShift);
    for (unsigned long c : run)
    {
        float* out = data.bus.channelData(c);
        if (out == nullptr) continue;
        out += from;
        if (const float* offsets = oneShift ? heldOffsetsFor(data, c, count) : nullptr)
        {
            float& phase = phases[c];
            const float start = phase;
            // Where ramp() leaves it: from the ramp's last value, one more share on.
            phase = fractionOf((offsets[count - 1] + start) + data.frequency.value * (1.0f / sampleRate));
            const float* x = shift != nullptr ? shift->channelData(c) : nullptr;
            Vec::rampFractionalPart(offsets, start, fixedOffset, x != nullptr ? x + from : nullptr,
                                    shift != nullptr && x == nullptr ? shift->value : 0.0f, out, count);
            continue;
        }
        ramp(data, c, out, from, count);
        // The offsets in turn, the last one in the pass of the fractional part that wraps the sum (before the
        // curve, or the closing one without it).
        if (fixedOffset != 0.0f && !timeOffset && !phaseShift)
            Vec::offsetFractionalPart(out, fixedOffset, out, count);
        else
        {
            if (fixedOffset != 0.0f) Vec::offset(out, fixedOffset, out, count);
            if (timeOffset && phaseShift) addInput(data.timeOffset, c, out, from, count);
            if (timeOffset || phaseShift)
            {
                const BlockParameterBase& last = phaseShift ? data.phaseShift : data.timeOffset;
                if (const float* x = last.channelData(c))
                    Vec::addFractionalPart(out, x + from, out, count);
                else
                    Vec::offsetFractionalPart(out, last.value, out, count);
            }
            else
                Vec::fractionalPart(out, out, count);
        }
    }

    if (curved)
    {
        SigmoidCurveData shaped;
        shaped.bus = data.bus;
        shaped.bus.offset += from;
        static_cast<BlockParameterBase&>(shaped.curve) = data.curve;
        if (!shaped.curve.isConstant()) shaped.curve.offset += from;
        curveShaper->processBlock(shaped, count, run);
        for (unsigned long c : run)
            if (float* out = data.bus.channelData(c)) Vec::fractionalPart(out + from, out + from, count);
    }

    if (!shared) return;
    const float* ramped = data.bus.channelData(first) + from;
    for (unsigned long c : channels)
    {
        if (c == first) continue;
        phases[c] = phases[first];
        if (data.sharedChannelsLeftUnwritten) continue;
        if (float* out = data.bus.channelData(c)) Vec::copy(ramped, out + from, count);
    }
}

void Phasor::ramp(const PhasorData& data, unsigned long c, float* out, unsigned long from, unsigned long count)
{
    float& phase = phases.at(c);
    const float* frequency = data.frequency.channelData(c);
    const float perHertz = 1.0f / sampleRate;
    const bool resetting = resetEnabled && resetFinder != nullptr;
    if (frequency == nullptr)
    {
        const float held = data.frequency.value;
        if (!data.heldFrequencySummed)
        {
            const float increment = held / sampleRate;
            Vec::ramp(out, phase, increment, count);
            phase = fractionOf(out[count - 1] + increment);
            return;
        }
        if (const float* offsets = resetting ? nullptr : heldRampFor(held, count))
        {
            // What the summed ramp below makes of a buffer of `held`: its offsets, then the phase.
            Vec::offset(offsets, phase, out, count);
            phase = fractionOf(out[count - 1] + held * perHertz);
            return;
        }
        // The buffer itself, where the ramp goes: the roads below may read their frequencies from there.
        Vec::fill(out, held, count);
        frequency = out;
    }
    else
        frequency += from;

    const float first = frequency[0];
    const float last = frequency[count - 1];
    if (!resetting)
    {
        // out[i] = phase + (f[0] + ... + f[i-1]) / rate; `frequency` may be `out` itself.
        Vec::phaseRamp(frequency, perHertz, phase, out, count);
        phase = fractionOf(out[count - 1] + last * perHertz);
        return;
    }

    // work[i] = (f[0] + ... + f[i-1]) / rate, built so that `frequency` may be the output buffer itself.
    WorkBuf<float> workBuffer(this);
    float* work = workBuffer.data();
    Vec::runningSum(frequency, perHertz, work, count);
    Vec::scaleAdd(frequency, -perHertz, work, work, count);
    Vec::offset(work, first * perHertz, work, count);

    float start = phase;
    {
        TriggerFinderData found;
        static_cast<BlockParameterBase&>(found.input) = data.reset;
        if (!found.input.isConstant()) found.input.offset += from;
        found.triggers = &resetTriggers;
        resetFinder->processBlock(found, count, {c, c});
        const float* reset = found.input.channelData(c);
        if (reset == nullptr || reset[0] > 0.0f) start = 0.0f;
    }
    Vec::offset(work, start, out, count);

    {
        // The ramp restarts from 0 at each trigger.
        const auto& triggers = resetTriggers[c];
        for (std::size_t k = 0; k < triggers.size(); ++k)
        {
            const unsigned long at = triggers[k];
            const unsigned long to = k + 1 < triggers.size() ? triggers[k + 1] : count;
            Vec::offset(work + at, -work[at], out + at, to - at);
        }
    }
    phase = fractionOf(out[count - 1] + last * perHertz);
}

const float* Phasor::heldOffsetsFor(const PhasorData& data, unsigned long c, unsigned long count)
{
    if (data.frequency.channelData(c) != nullptr || !data.heldFrequencySummed || (resetEnabled && resetFinder != nullptr))
        return nullptr;
    return heldRampFor(data.frequency.value, count);
}

const float* Phasor::heldRampFor(float frequency, unsigned long count)
{
    if (count == 0 || count > heldRamp.size) return nullptr;
    if (heldLength == 0 || std::bit_cast<std::uint32_t>(frequency) != heldFrequency)
    {
        heldLength = 0;
        heldSum = 0.0f;
        heldFrequency = std::bit_cast<std::uint32_t>(frequency);
    }
    // Vec::phaseRamp's steps on a buffer of `frequency`: each sample's share, the running sum of the shares
    // after the first, less the sample's own share, plus the first one's. Only the phase is added later.
    const float share = frequency * (1.0f / sampleRate);
    float sum = heldSum;
    for (unsigned long i = heldLength; i < count; ++i)
    {
        if (i > 0) sum += share;
        heldRamp.data[i] = (sum - share) + share;
    }
    if (count > heldLength)
    {
        heldLength = count;
        heldSum = sum;
    }
    return heldRamp.data;
}
} // namespace Korvel::DSP
