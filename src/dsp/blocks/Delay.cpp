#include "dsp/blocks/Delay.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

namespace Korvel::DSP
{
namespace
{
constexpr float kLargest = std::numeric_limits<float>::max();

// out = the parameter for channel c (a copy of its buffer, or its constant).
void valuesOf(const BlockParameterBase& param, unsigned long c, float* out, unsigned long n)
{
    if (const float* v = param.channelData(c))
        Vec::copy(v, out, n);
    else
        Vec::fill(out, param.value, n);
}

// Whether channel c's time holds one value over the block: it then reaches the heads as that value.
bool timeIsOneValue(const DelayData& data, unsigned long c, bool useSync)
{
    return (useSync ? data.syncTime.channelData(c) : data.freeTime.channelData(c)) == nullptr &&
           (!data.timeOffset.isSet || data.timeOffset.channelData(c) == nullptr);
}

// What a settled pass hands channel c's head for the whole block: its settled time and the smoothing.
void holdAtSettled(DelayReadData& head, float timeMs, const DelayData& data, unsigned long c)
{
    head.delayTime.isSet = true;
    head.delayTime.value = timeMs;
    head.delayTime.buffer = nullptr; // the general pass's, where it had the head last
    head.smoothingTime.isSet = data.inertia.isSet;
    head.smoothingTime.value = data.inertia.isSet ? data.inertia.value : 0.0f;
    head.smoothingTime.buffer = data.inertia.isSet ? data.inertia.channelData(c) : nullptr;
}
} // namespace

Delay::Delay(float maxDelay) : dryWet(std::make_shared<DryWet>()), maxDelayMs(maxDelay)
{
    dryWet->fullLevelAtCentre = true;
    dryWet->applyExponent = true;
    dryWet->exponent = 1.5f;
    addProcessBlock(dryWet);
}

void Delay::init(unsigned long channels, float rate)
{
    const bool rebuild = lines.size() != channels;
    if (rebuild)
        for (auto& line : lines)
            removeProcessBlock(line.get());
    ProcessBlock::init(channels, rate); // same count: the lines re-size their stores, zeroed
    if (rebuild)
    {
        lines.clear();
        const std::int32_t mode = interpolationMode.load(std::memory_order_relaxed);
        for (unsigned long l = 0; l < channels; ++l)
        {
            auto line = std::make_shared<DelayLine>();
            line->writeEnabled = false; // the delay writes the stores itself
            line->maxDelayMs = maxDelayMs;
            line->recirculate = true;
            for (unsigned long c = 0; c < channels; ++c)
                line->addChannel(mode);
            lines.push_back(line);
            addProcessBlock(line);
        }
    }
    channelStates.resize(channels);
    rest.holds = false;
    restingHeads.clear();
    restingHeads.reserve(channels * channels);
    outputChannels.assign(channels, nullptr);
    settledFromKnown = false;
    lastCall.known = false;
    headsHeldThrough = false;
    headsMode = -1; // new lines' heads take the mode at the next block
}

void Delay::commitStores()
{
    const std::size_t used = pingPong.load(std::memory_order_relaxed) ? lines.size() : std::min<std::size_t>(1, lines.size());
    for (std::size_t l = 0; l < used; ++l)
        for (auto& store : lines[l]->writes)
            store->commit();
}

void Delay::processBlock(DelayData& data, unsigned long n, Range<unsigned long> channels)
{
    rest.holds = false;
    // Taken now: every pass but the settled one-line one leaves the heads as it likes.
    const bool headsHeldBefore = headsHeldThrough;
    headsHeldThrough = false;
    if (lines.empty() || n == 0) return;
    const bool useSync = sync.load(std::memory_order_relaxed);
    const bool ping = pingPong.load(std::memory_order_relaxed);
    const bool everyHopFeedsBack = pingPongMode.load(std::memory_order_relaxed) == 0;
    const std::int32_t mode = interpolationMode.load(std::memory_order_relaxed);
    // The heads take a new mode once, not looked at every block (the unused lines' heads would be read
    // only for this).
    if (mode != headsMode)
    {
        for (auto& line : lines)
            for (auto& head : line->reads)
                if (head->interpolationMode.load(std::memory_order_relaxed) != mode)
                    head->interpolationMode.store(mode, std::memory_order_relaxed);
        headsMode = mode;
    }
    const unsigned long lineCount = ping ? lines.size() : 1;
    // Without a context (a block outside a core) the tempo is the host default; only a synced time reads
    // it, so a free one never has the host's transport fetched.
    const float bpm =
        useSync && musicalContext != nullptr ? static_cast<float>(currentMusicalContext()->bpm) : 120.0f;
    const bool killSet = data.kill.isSet;
    const bool freezeSet = data.freeze.isSet;
    const bool stereoSet = data.pingPongStereo.isSet;

    // The last call's answer while its owner says nothing changed (most blocks): no look at the values.
    const std::uint32_t bpmBits = std::bit_cast<std::uint32_t>(bpm);
    const bool asLastCall = data.valuesAsLastCall && lastCall.known && lastCall.sync == useSync &&
                            lastCall.ping == ping && lastCall.bpmBits == bpmBits &&
                            lastCall.channels.first == channels.first && lastCall.channels.last == channels.last &&
                            lastCall.channels.reversed == channels.reversed;
    if (!asLastCall) lastCall = {true, isSettled(data, channels, useSync, ping), useSync, ping, bpmBits, channels};
    // Settled then, the last call worked its settled values out from these; settle() since has them done again.
    settledAsLastCall = asLastCall && lastCall.settled && settledFromKnown;
    headsHeldAsLastCall = settledAsLastCall && headsHeldBefore;
    if (lastCall.settled)
    {
        // Only the buffers this pass uses are borrowed. Without a mix the heads read straight into the
        // output where it lies apart from the input: a wet copy would only be copied there.
        WorkArrayBuf<float> loops(this);
        std::optional<WorkArrayBuf<float>> reads, wet;
        if (ping) reads.emplace(this);
        float** out = nullptr;
        if (readsIntoOutput(data, channels))
        {
            out = outputChannels.data();
        }
        else
        {
            wet.emplace(this);
            out = wet->channels();
        }
        float** held = ping ? reads->channels() : nullptr;
        // Without ping-pong the loop over the lines and the weights fold away.
        if (ping)
            processSettled(data, n, channels, out, loops.channels(), held, useSync, bpm);
        else
            processSettledLine(data, n, channels, out, loops.channels(), useSync, bpm);
        if (wet) finishBlock(data, n, channels, out);
        return;
    }

    // Only the buffers this pass uses are borrowed: a gain that holds one value over the block is a scalar.
    WorkArrayBuf<float> times(this), loops(this);
    std::optional<WorkArrayBuf<float>> loopGains, killGains, writeGains, crossWeights, reads, wetCopy;
    // Without a mix the wet output is the output where it lies apart from the input (the loop delay's): a
    // copy would only be copied there.
    if (!readsIntoOutput(data, channels)) wetCopy.emplace(this);
    float** wet = wetCopy ? wetCopy->channels() : outputChannels.data();
    // A feedback that holds one value (and a freeze that does, or none) is one loop gain over the block: the
    // loop takes it as a scalar, which rounds as a buffer of it does. So with a kill and a freeze that hold
    // one value: the kill's gain and the write gain.
    const bool loopGainHolds = data.feedback.isConstant() && (!freezeSet || data.freeze.isConstant());
    const float heldLoopGain =
        !freezeSet || data.feedback.value > data.freeze.value ? data.feedback.value : data.freeze.value;
    const bool killGainHolds = !killSet || data.kill.isConstant();
    const float heldKillGain = killSet ? 1.0f - data.kill.value : 1.0f;
    const bool writeGainHolds = freezeSet && data.freeze.isConstant() && killGainHolds;
    const float heldWriteGain = killSet ? (1.0f - data.freeze.value) * heldKillGain : 1.0f - data.freeze.value;
    if (!loopGainHolds) loopGains.emplace(this);
    if (!killGainHolds) killGains.emplace(this);
    if (freezeSet && !writeGainHolds) writeGains.emplace(this);
    if (ping) crossWeights.emplace(this);
    // The heads' reads with ping-pong; frozen at a write gain that moves, what the loop holds of them.
    if (ping || (freezeSet && !writeGainHolds)) reads.emplace(this);

    // Each channel's settings over the whole block, only those it uses: a time that holds one value is
    // that value (its first entry), the kill's gain is wanted by a kill or a freeze's write gain, the
    // write gain by a freeze (unfrozen it is 1), the cross weights by ping-pong.
    for (unsigned long c : channels)
    {
        ChannelData& state = channelStates[c];
        float* time = times.channel(c);
        state.oneTime = timeIsOneValue(data, c, useSync);
        const unsigned long timeCount = state.oneTime ? 1 : n;

        // Time in ms.
        if (useSync)
        {
            const float msPerNote = 240000.0f / bpm;
            if (const float* s = data.syncTime.channelData(c))
                Vec::scale(s, msPerNote, time, n);
            else
                Vec::fill(time, data.syncTime.value * msPerNote, timeCount);
        }
        else
        {
            valuesOf(data.freeTime, c, time, timeCount);
        }
        if (data.timeOffset.isSet)
        {
            if (const float* o = data.timeOffset.channelData(c))
                Vec::multiplyAdd(time, o, time, time, n);
            else
                Vec::scaleAdd(time, data.timeOffset.value, time, time, timeCount);
        }

        float* killGain = killGains ? killGains->channel(c) : nullptr;
        if (killGain != nullptr)
        {
            if (const float* kill = data.kill.channelData(c))
                Vec::scaleOffset(kill, -1.0f, 1.0f, killGain, n);
            else
                Vec::fill(killGain, heldKillGain, n);
        }

        const float* feedback = data.feedback.channelData(c);
        const float* freeze = freezeSet ? data.freeze.channelData(c) : nullptr;
        // One loop gain over the block is taken as a scalar below: no buffer of it.
        if (loopGains)
        {
            float* loopGain = loopGains->channel(c);
            if (!freezeSet)
                valuesOf(data.feedback, c, loopGain, n);
            else if (feedback != nullptr && freeze != nullptr)
                Vec::maximum(feedback, freeze, loopGain, n);
            else if (feedback != nullptr)
                Vec::clip(feedback, data.freeze.value, kLargest, loopGain, n);
            else if (freeze != nullptr)
                Vec::clip(freeze, data.feedback.value, kLargest, loopGain, n);
            else
                Vec::fill(loopGain, heldLoopGain, n);
        }

        if (writeGains)
        {
            float* writeGain = writeGains->channel(c);
            if (freeze != nullptr)
                Vec::scaleOffset(freeze, -1.0f, 1.0f, writeGain, n);
            else
                Vec::fill(writeGain, 1.0f - data.freeze.value, n);
            // Without a kill the gain is 1: a product of arithmetic results by 1 is the same to the bit.
            if (killSet)
            {
                if (killGain != nullptr)
                    Vec::multiply(writeGain, killGain, writeGain, n);
                else
                    Vec::scale(writeGain, heldKillGain, writeGain, n);
            }
        }

        if (ping)
        {
            Vec::clear(wet[c], n);
            // An unset stereo weight reads as 0: the own line adds nothing, the others weigh 1.
            const float* stereo = stereoSet ? data.pingPongStereo.channelData(c) : nullptr;
            if (stereo != nullptr)
                Vec::scaleOffset(stereo, -1.0f, 1.0f, crossWeights->channel(c), n);
            else
                Vec::fill(crossWeights->channel(c), 1.0f - (stereoSet ? data.pingPongStereo.value : 0.0f), n);
        }

        // What the line would hand the head, kept over the block: each chunk sets only its output, its time,
        // its store and a smoothing buffer's position.
        DelayReadData& head = state.head;
        head.delayTime.isSet = true;
        head.smoothingTime.isSet = data.inertia.isSet;
        head.smoothingTime.value = data.inertia.isSet ? data.inertia.value : 0.0f;
        head.smoothingTime.buffer = data.inertia.isSet ? data.inertia.channelData(c) : nullptr;
    }

    // Chunk by chunk over every channel: the feedback path takes all channels' chunk in one call. Each
    // channel's heads, stores and chain state are its own, so each channel hears what it would alone.
    // Without ping-pong a head reads straight into the wet output, which is also what the loop starts from.
    for (unsigned long p = 0; p < n; p += chunkSize)
    {
        const unsigned long chunk = std::min(chunkSize, n - p);
        for (unsigned long k = 0; k < lineCount; ++k)
        {
            DelayLine& line = *lines[k];
            DelayLine& predecessor = *lines[k == 0 ? lineCount - 1 : k - 1];

            // The line only reads: its head is handed what the line would hand it.
            for (unsigned long c : channels)
            {
                ChannelData& state = channelStates[c];
                DelayReadData& head = state.head;
                head.bus.buffer = ping ? reads->channel(c) : wet[c] + p;
                float* time = times.channel(c);
                head.delayTime.buffer = state.oneTime ? nullptr : time + p;
                head.delayTime.value = time[state.oneTime ? 0 : p];
                if (head.smoothingTime.buffer != nullptr) head.smoothingTime.buffer = data.inertia.channelData(c) + p;
                head.source = line.writes[c].get();
            }
            const bool paired = readPair(line, channels, chunk);
            for (unsigned long c : channels)
            {
                float* read = ping ? reads->channel(c) : wet[c] + p;
                float* loop = loops.channel(c);
                if (!paired) line.reads.at(c)->processBlock(channelStates[c].head, chunk, {0, 0});

                // What a head reads comes out of arithmetic, never a signalling NaN: x * 1 is x to the bit.
                if (killGains)
                    Vec::multiply(read, killGains->channel(c) + p, read, chunk);
                else if (heldKillGain != 1.0f)
                    Vec::scale(read, heldKillGain, read, chunk);

                if (ping)
                {
                    float* wetC = wet[c];
                    const float* stereo = stereoSet ? data.pingPongStereo.channelData(c) : nullptr;
                    if (k != c)
                        Vec::multiplyAdd(read, crossWeights->channel(c) + p, wetC + p, wetC + p, chunk);
                    else if (stereo != nullptr)
                        Vec::multiplyAdd(read, stereo + p, wetC + p, wetC + p, chunk);
                    else
                        Vec::scaleAdd(read, stereoSet ? data.pingPongStereo.value : 0.0f, wetC + p, wetC + p,
                                      chunk);
                }

                // The loop: what was read, times the loop gain on the hops that apply it, plus the input
                // (times the write gain when frozen) on the first line; each step rounded on its own.
                const bool applyGain = k == 0 || (ping && everyHopFeedsBack);
                const float* input = k == 0 ? data.input.channelData(c) : nullptr;
                if (input != nullptr && !freezeSet)
                {
                    if (loopGainHolds)
                        Vec::scaleAdd(read, heldLoopGain, input + p, loop, chunk);
                    else
                        Vec::multiplyAdd(read, loopGains->channel(c) + p, input + p, loop, chunk);
                }
                else if (input != nullptr && loopGainHolds && writeGainHolds)
                {
                    // Both gains held: the two products and their sum in one pass, each rounded as below.
                    Vec::scaleAddScaled(input + p, heldWriteGain, read, heldLoopGain, loop, chunk);
                }
                else
                {
                    if (applyGain && loopGainHolds)
                        Vec::scale(read, heldLoopGain, loop, chunk);
                    else if (applyGain)
                        Vec::multiply(read, loopGains->channel(c) + p, loop, chunk);
                    else
                        Vec::copy(read, loop, chunk);
                    if (input != nullptr)
                    {
                        if (writeGainHolds)
                            Vec::scaleAdd(input + p, heldWriteGain, loop, loop, chunk);
                        else
                            Vec::multiplyAdd(input + p, writeGains->channel(c) + p, loop, loop, chunk);
                    }
                }
            }

            if (k == 0 && data.feedbackProcess != nullptr)
            {
                data.feedbackProcess->setSampleOffset(p);
                BlockBus bus;
                bus.channelBuffers = loops.channels();
                data.feedbackProcess->process(bus, chunk, channels);
            }

            for (unsigned long c : channels)
            {
                float* loop = loops.channel(c);
                const float* kill = killSet ? data.kill.channelData(c) : nullptr;
                const float* freeze = freezeSet ? data.freeze.channelData(c) : nullptr;
                const bool chunkKilled = killSet && (kill != nullptr ? Vec::maxValue(kill + p, chunk) >= 1.0f
                                                                     : data.kill.value >= 1.0f);

                // Written = loop x write gain + read x freeze: a frozen loop holds what it read. Unfrozen,
                // loop x 1 + 0.
                DelayWrite& store = *predecessor.writes.at(c);
                if (!freezeSet)
                {
                    store.writeScaledOffset(loop, 1.0f, 0.0f, chunk);
                }
                else if (writeGainHolds)
                {
                    // The write gain and the freeze held: both products and their sum straight into the store.
                    store.writeScaledSum(loop, heldWriteGain, ping ? reads->channel(c) : wet[c] + p, data.freeze.value,
                                         chunk);
                }
                else
                {
                    const float* read = ping ? reads->channel(c) : wet[c] + p;
                    float* held = reads->channel(c); // not the wet output, which keeps what was read
                    if (freeze != nullptr)
                        Vec::multiply(read, freeze + p, held, chunk);
                    else
                        Vec::scale(read, data.freeze.value, held, chunk);
                    Vec::multiplyAdd(loop, writeGains->channel(c) + p, held, loop, chunk);
                }
                if (freezeSet && !writeGainHolds) store.write(loop, chunk);

                // Neither killed now nor latched: nothing to note.
                if (chunkKilled || channelStates[c].killed) noteKill(data, c, chunkKilled, line, predecessor);
            }
        }
    }

    if (wetCopy) finishBlock(data, n, channels, wet);
}

bool Delay::readPair(DelayLine& line, Range<unsigned long> channels, unsigned long chunk)
{
    if (channels.size() != 2) return false;
    // Each channel's head, store and output are its own: read side by side, each reads what it reads alone.
    const unsigned long a = channels.first, b = channels.last;
    DelayRead::processPair(*line.reads.at(a), channelStates[a].head, *line.reads.at(b), channelStates[b].head, chunk);
    return true;
}

void Delay::finishBlock(DelayData& data, unsigned long n, const Range<unsigned long>& channels, float** wet)
{
    if (data.mix.isSet)
    {
        DryWetData mixData;
        mixData.dry = data.input;
        mixData.wet.channelBuffers = wet;
        mixData.output = data.output;
        static_cast<BlockParameterBase&>(mixData.mix) = data.mix;
        // Over the processed channels only: the wet array holds nothing meaningful for the others.
        dryWet->processBlock(mixData, n, channels);
        return;
    }
    for (unsigned long c : channels)
        if (float* out = data.output.channelData(c)) Vec::copy(wet[c], out, n);
}

// A kill empties the loop once per episode: the chain's state, the line read and the store written.
void Delay::noteKill(DelayData& data, unsigned long c, bool killed, DelayLine& line, DelayLine& predecessor)
{
    ChannelData& state = channelStates.at(c);
    if (killed && !state.killed)
    {
        if (data.feedbackProcess != nullptr) data.feedbackProcess->clear(c);
        line.clear(c);
        predecessor.clear(c);
        state.killed = true;
    }
    else if (!killed)
    {
        state.killed = false;
    }
}

Delay::Settled Delay::settledValues(const DelayData& data, bool useSync, float bpm)
{
    // The time and gains as the general path's buffers would hold them.
    const bool killSet = data.kill.isSet;
    const bool freezeSet = data.freeze.isSet;
    Settled v;
    v.timeMs = useSync ? data.syncTime.value * (240000.0f / bpm) : data.freeTime.value;
    if (data.timeOffset.isSet) Vec::scaleAdd(&v.timeMs, data.timeOffset.value, &v.timeMs, &v.timeMs, 1);
    v.killGain = killSet ? 1.0f - data.kill.value : 1.0f;
    v.loopGain = !freezeSet || data.feedback.value > data.freeze.value ? data.feedback.value : data.freeze.value;
    v.writeGain = freezeSet ? (1.0f - data.freeze.value) * v.killGain : 1.0f;
    v.killed = killSet && data.kill.value >= 1.0f;
    return v;
}

void Delay::settle(const DelayData& data, unsigned long c, bool useSync, float bpm)
{
    channelStates.at(c).settled = settledValues(data, useSync, bpm);
    settledFromKnown = false; // settleAll's memo no longer speaks for every channel
}

void Delay::settleAll(const DelayData& data, Range<unsigned long> channels, bool useSync, float bpm)
{
    // Nothing of a channel's own enters the settled values (see settle): worked out once for all, and
    // not again while what they come from holds to the bit over the same channels (settle, their only
    // other writer, has them worked out again).
    if (channels.isEmpty()) return;
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    const std::array<std::uint32_t, 10> from{
        (useSync ? 1u : 0u) | (data.timeOffset.isSet ? 2u : 0u) | (data.kill.isSet ? 4u : 0u) |
            (data.freeze.isSet ? 8u : 0u),
        bits(bpm),
        bits(data.syncTime.value),
        bits(data.freeTime.value),
        bits(data.timeOffset.value),
        bits(data.kill.value),
        bits(data.freeze.value),
        bits(data.feedback.value),
        static_cast<std::uint32_t>(channels.first),
        static_cast<std::uint32_t>(channels.last)};
    if (settledFromKnown && from == settledFrom) return;
    settledFrom = from;
    settledFromKnown = true;
    const Settled v = settledValues(data, useSync, bpm);
    for (unsigned long c = channels.first; c <= channels.last; ++c)
        channelStates[c].settled = v;
}

bool Delay::readsIntoOutput(const DelayData& data, Range<unsigned long> channels)
{
    if (!data.outputApart || data.mix.isSet || channels.isEmpty()) return false;
    for (unsigned long c = channels.first; c <= channels.last; ++c)
        if ((outputChannels[c] = data.output.channelData(c)) == nullptr) return false;
    return true;
}

DelayReadData Delay::settledHead(const DelayData& data, DelayLine& line, unsigned long c, unsigned long p) const
{
    // The line only reads here: its head is handed what the line would hand it.
    DelayReadData head;
    head.delayTime.isSet = true;
    head.delayTime.value = channelStates[c].settled.timeMs;
    if (data.inertia.isSet)
    {
        head.smoothingTime.isSet = true;
        head.smoothingTime.value = data.inertia.value;
        if (float* t = data.inertia.channelData(c)) head.smoothingTime.buffer = t + p;
    }
    head.source = line.writes.at(c).get();
    return head;
}

bool Delay::isSettled(const DelayData& data, Range<unsigned long> channels, bool useSync, bool ping) const
{
    // Constants hold one value on every channel; anything else is looked at channel by channel.
    const auto constant = [](const BlockParameterBase& p) { return !p.isSet || p.isConstant(); };
    if ((useSync ? data.syncTime : data.freeTime).isConstant() && constant(data.timeOffset) &&
        data.feedback.isConstant() && constant(data.kill) && constant(data.freeze) &&
        (!ping || constant(data.pingPongStereo)))
        return true;
    for (unsigned long c : channels)
    {
        auto oneValue = [c](const BlockParameterBase& p) { return p.channelData(c) == nullptr; };
        if (!timeIsOneValue(data, c, useSync) || !oneValue(data.feedback) ||
            (data.kill.isSet && !oneValue(data.kill)) || (data.freeze.isSet && !oneValue(data.freeze)) ||
            (ping && data.pingPongStereo.isSet && !oneValue(data.pingPongStereo)))
            return false;
    }
    return true;
}

void Delay::processSettled(DelayData& data, unsigned long n, Range<unsigned long> channels, float** wet,
                           float** loops, float** reads, bool useSync, float bpm)
{
    const bool killSet = data.kill.isSet;
    const bool freezeSet = data.freeze.isSet;
    const bool everyHopFeedsBack = pingPongMode.load(std::memory_order_relaxed) == 0;
    const unsigned long lineCount = lines.size();
    // Ping-pong: the own line's echo weighs the stereo weight (0 unset), the others' 1 minus it.
    const float ownWeight = data.pingPongStereo.isSet ? data.pingPongStereo.value : 0.0f;
    const float crossWeight = 1.0f - ownWeight;
    if (!settledAsLastCall) settleAll(data, channels, useSync, bpm);
    for (unsigned long c : channels)
    {
        // What settledHead hands the head, but for the output, the store and a smoothing buffer's
        // position, which each chunk sets.
        ChannelData& state = channelStates[c];
        DelayReadData& head = state.head;
        holdAtSettled(head, state.settled.timeMs, data, c);
        Vec::clear(wet[c], n);
    }

    for (unsigned long p = 0; p < n; p += chunkSize)
    {
        const unsigned long chunk = std::min(chunkSize, n - p);
        for (unsigned long k = 0; k < lineCount; ++k)
        {
            DelayLine& line = *lines[k];
            DelayLine& predecessor = *lines[k == 0 ? lineCount - 1 : k - 1];
            for (unsigned long c : channels)
            {
                ChannelData& state = channelStates[c];
                const Settled& v = state.settled;
                // What the head read (after the kill) is weighed into the wet output, starts the loop and is
                // what a frozen loop holds.
                float* read = reads[c];
                // What settledHead(data, line, c, p) hands the head.
                DelayReadData& head = state.head;
                head.bus.buffer = read;
                head.source = line.writes[c].get();
                if (head.smoothingTime.buffer != nullptr) head.smoothingTime.buffer = data.inertia.channelData(c) + p;
                DelayRead& reader = *line.reads[c];
                if (!reader.readAgainHeldStill(head, chunk)) reader.processBlock(head, chunk, {0, 0});
                // What a head reads comes out of arithmetic, never a signalling NaN: x * 1 is x to the bit.
                if (killSet && v.killGain != 1.0f) Vec::scale(read, v.killGain, read, chunk);
                Vec::scaleAdd(read, k != c ? crossWeight : ownWeight, wet[c] + p, wet[c] + p, chunk);

                // The loop gain on the hops that apply it, the input on the first line.
                const float* input = k == 0 ? data.input.channelData(c) : nullptr;
                if (input == nullptr && (k == 0 || everyHopFeedsBack))
                    Vec::scale(read, v.loopGain, loops[c], chunk);
                else if (input == nullptr)
                    Vec::copy(read, loops[c], chunk);
                else if (freezeSet)
                    Vec::scaleAddScaled(input + p, v.writeGain, read, v.loopGain, loops[c], chunk);
                else
                    Vec::scaleAdd(read, v.loopGain, input + p, loops[c], chunk);
            }

            if (k == 0 && data.feedbackProcess != nullptr)
            {
                data.feedbackProcess->setSampleOffset(p);
                BlockBus bus;
                bus.channelBuffers = loops;
                data.feedbackProcess->process(bus, chunk, channels);
            }

            for (unsigned long c : channels)
            {
                const ChannelData& state = channelStates[c];
                const Settled& v = state.settled;
                float* loop = loops[c];
                // Written = loop x write gain + read x freeze (+0 unfrozen), frozen straight into the store.
                DelayWrite& store = *predecessor.writes[c];
                if (freezeSet)
                {
                    store.writeScaledSum(loop, v.writeGain, reads[c], data.freeze.value, chunk);
                }
                else
                {
                    store.writeScaledOffset(loop, 1.0f, 0.0f, chunk);
                }
                // Neither killed now nor latched: nothing to note.
                if (v.killed || state.killed) noteKill(data, c, v.killed, line, predecessor);
            }
        }
    }
}

void Delay::processSettledLine(DelayData& data, unsigned long n, Range<unsigned long> channels, float** wet,
                               float** loops, bool useSync, float bpm)
{
    // processSettled's steps for one line, with what every chunk hands on (head, store, input) found once: a
    // channel's head reads the store its loop is written back into.
    if (channels.isEmpty()) return;
    const bool killSet = data.kill.isSet;
    const bool freezeSet = data.freeze.isSet;
    if (!settledAsLastCall) settleAll(data, channels, useSync, bpm);
    DelayLine& line = *lines[0];
    const unsigned long first = channels.first, last = channels.last;
    const unsigned long firstChunk = std::min(chunkSize, n);
    // Every head read held still through the last call, at the values and chunk length of this one: each still
    // does (the look below would find its key as it left it).
    const bool heldAsLastCall = headsHeldAsLastCall && firstChunk == heldChunk;
    for (unsigned long c = first; c <= last; ++c)
    {
        ChannelData& state = channelStates[c];
        state.input = data.input.channelData(c);
        // Held through the last call, the head's record and reader are as that call left them, at these values.
        if (heldAsLastCall)
        {
            state.held = true;
            continue;
        }
        DelayReadData& head = state.head;
        holdAtSettled(head, state.settled.timeMs, data, c);
        head.source = line.writes[c].get();
        state.reader = line.reads[c].get();
        // A head held still at these values reads so in every chunk of the block: its values are looked at
        // once (each read still looks at the store and the mode).
        state.held = state.reader->readsHeldStillAt(head, firstChunk);
    }

    // A stereo pair (the usual case) goes through its reads, its loops and its writes side by side where it
    // can, each channel as alone: the heads, stores and buffers of the two are apart.
    const bool pair = last == first + 1;
    const bool pairedLoop =
        pair && freezeSet && channelStates[first].input != nullptr && channelStates[last].input != nullptr;
    // Whether any read is scaled by a kill's gain, and whether any channel is killed now or latched (only a
    // channel's kill note changes the latch, and none is made without one): the same in every chunk.
    bool scalesReads = false, notesKills = false;
    for (unsigned long c = first; c <= last; ++c)
    {
        const ChannelData& state = channelStates[c];
        scalesReads = scalesReads || (killSet && state.settled.killGain != 1.0f);
        notesKills = notesKills || state.settled.killed || state.killed;
    }
    for (unsigned long p = 0; p < n; p += chunkSize)
    {
        const unsigned long chunk = std::min(chunkSize, n - p);
        // The heads read into the wet output; what each read (after the kill) starts its loop and is what a
        // frozen loop holds.
        const bool readAsPair =
            pair && channelStates[first].held && channelStates[last].held &&
            DelayRead::readHeldAgainPair(*channelStates[first].reader, wet[first] + p,
                                         *channelStates[last].reader, wet[last] + p, chunk);
        for (unsigned long c = first; c <= last && !readAsPair; ++c)
        {
            ChannelData& state = channelStates[c];
            float* read = wet[c] + p;
            DelayRead& reader = *state.reader;
            if (!state.held || !reader.readHeldAgain(read, chunk))
            {
                state.held = false;
                DelayReadData& head = state.head;
                head.bus.buffer = read;
                if (head.smoothingTime.buffer != nullptr) head.smoothingTime.buffer = data.inertia.channelData(c) + p;
                if (!reader.readAgainHeldStill(head, chunk)) reader.processBlock(head, chunk, {0, 0});
            }
        }
        // What a head reads comes out of arithmetic, never a signalling NaN: x * 1 is x to the bit.
        if (scalesReads)
            for (unsigned long c = first; c <= last; ++c)
                if (const float g = channelStates[c].settled.killGain; g != 1.0f)
                    Vec::scale(wet[c] + p, g, wet[c] + p, chunk);
        // The loop gain, and the input.
        if (pairedLoop)
        {
            const Settled& a = channelStates[first].settled;
            const Settled& b = channelStates[last].settled;
            Vec::scaleAddScaledPair(channelStates[first].input + p, a.writeGain, wet[first] + p, a.loopGain,
                                    loops[first], channelStates[last].input + p, b.writeGain, wet[last] + p,
                                    b.loopGain, loops[last], chunk);
        }
        else
        {
            for (unsigned long c = first; c <= last; ++c)
            {
                const ChannelData& state = channelStates[c];
                const Settled& v = state.settled;
                const float* read = wet[c] + p;
                if (const float* input = state.input; input == nullptr)
                    Vec::scale(read, v.loopGain, loops[c], chunk);
                else if (freezeSet)
                    Vec::scaleAddScaled(input + p, v.writeGain, read, v.loopGain, loops[c], chunk);
                else
                    Vec::scaleAdd(read, v.loopGain, input + p, loops[c], chunk);
            }
        }

        if (data.feedbackProcess != nullptr)
        {
            data.feedbackProcess->setSampleOffset(p);
            BlockBus bus;
            bus.channelBuffers = loops;
            data.feedbackProcess->process(bus, chunk, channels);
        }

        // Written = loop x write gain + read x freeze (+0 unfrozen), frozen straight into the store.
        // Each channel's kill is noted after its write; the channels' heads, stores and chain states are apart.
        if (pair && freezeSet)
            DelayWrite::writeScaledSumPair(
                *channelStates[first].head.source, loops[first], channelStates[first].settled.writeGain,
                wet[first] + p, data.freeze.value, *channelStates[last].head.source, loops[last],
                channelStates[last].settled.writeGain, wet[last] + p, data.freeze.value, chunk);
        else
            for (unsigned long c = first; c <= last; ++c)
            {
                const ChannelData& state = channelStates[c];
                DelayWrite& store = *state.head.source;
                if (freezeSet)
                    store.writeScaledSum(loops[c], state.settled.writeGain, wet[c] + p, data.freeze.value, chunk);
                else
                    store.writeScaledOffset(loops[c], 1.0f, 0.0f, chunk);
            }
        if (notesKills)
            for (unsigned long c = first; c <= last; ++c)
            {
                const ChannelData& state = channelStates[c];
                // Neither killed now nor latched: nothing to note.
                if (state.settled.killed || state.killed) noteKill(data, c, state.settled.killed, line, line);
            }
    }
    bool held = true;
    for (unsigned long c = first; c <= last; ++c)
        held = held && channelStates[c].held;
    headsHeldThrough = held;
    heldChunk = firstChunk;
}

bool Delay::wroteZerosLately() const
{
    if (lines.empty()) return false;
    const std::size_t used = pingPong.load(std::memory_order_relaxed) ? lines.size() : 1;
    for (std::size_t l = 0; l < used; ++l)
        for (unsigned long c = 0; c < numChannels; ++c)
        {
            // The shortest delay a head reads, 64 samples, and the block's 64 before it.
            const auto nearest = static_cast<std::int64_t>(lines[l]->reads.at(c)->minDelaySamples) + 64;
            if (!lines[l]->writes.at(c)->holdsZerosWithin(nearest)) return false;
        }
    return true;
}

bool Delay::skipSilentBlock(DelayData& data, unsigned long n, Range<unsigned long> channels)
{
    rest.holds = false;
    headsHeldThrough = false;
    if (lines.empty() || n == 0) return true;
    const bool useSync = sync.load(std::memory_order_relaxed);
    const bool ping = pingPong.load(std::memory_order_relaxed);
    if (!isSettled(data, channels, useSync, ping)) return false;
    const std::int32_t mode = interpolationMode.load(std::memory_order_relaxed);
    for (auto& line : lines)
        for (auto& head : line->reads)
            if (head->interpolationMode.load(std::memory_order_relaxed) != mode)
                head->interpolationMode.store(mode, std::memory_order_relaxed);
    const float bpm =
        useSync && musicalContext != nullptr ? static_cast<float>(currentMusicalContext()->bpm) : 120.0f;
    for (unsigned long c : channels)
        settle(data, c, useSync, bpm);

    // Every head reads zeros wherever it can reach before its delay changes: its store's last writes that
    // far back were zeros (or the store holds nothing else). A head of a line reads that line's stores.
    const unsigned long lineCount = ping ? lines.size() : 1;
    for (unsigned long k = 0; k < lineCount; ++k)
        for (unsigned long c : channels)
        {
            const DelayRead& read = *lines[k]->reads.at(c);
            if (!lines[k]->writes.at(c)->holdsZerosWithin(read.reachAt(settledHead(data, *lines[k], c, 0), 0)))
                return false;
        }

    // processSettled's steps but for what zeros make of them: the heads read zeros at whatever delay
    // their smoothing reaches, the quiet chain turns the zero loop into zeros, and the stores get the
    // zeros (a store holding only zeros is left so); positions, smoothing and kills move on as there. Each
    // head, store and kill is its own, so each takes the block in one go, a gliding head chunk by chunk
    // as it reads.
    bool atRest = true;
    for (unsigned long k = 0; k < lineCount; ++k)
    {
        DelayLine& line = *lines[k];
        DelayLine& predecessor = *lines[k == 0 ? lineCount - 1 : k - 1];
        // A head not at rest glides chunk by chunk; a stereo line's two, side by side.
        const auto glide = [&](unsigned long c)
        {
            DelayRead& read = *line.reads.at(c);
            for (unsigned long p = 0; p < n; p += chunkSize)
            {
                DelayReadData head = settledHead(data, line, c, p);
                read.skipZeros(head, std::min(chunkSize, n - p), {0, 0});
            }
        };
        if (channels.size() == 2 && channels.first != channels.last)
        {
            const unsigned long ca = channels.first, cb = channels.last;
            DelayRead& a = *line.reads.at(ca);
            DelayRead& b = *line.reads.at(cb);
            const bool aRests = a.skipZerosAtRest(settledHead(data, line, ca, 0), n, {0, 0});
            const bool bRests = b.skipZerosAtRest(settledHead(data, line, cb, 0), n, {0, 0});
            atRest = atRest && aRests && bRests;
            if (!aRests && !bRests)
            {
                // Handed the same in every chunk (a smoothing time given per sample is not): the block in one call.
                const bool inOneCall = DelayRead::skipZerosPairInChunks(a, settledHead(data, line, ca, 0), b,
                                                                        settledHead(data, line, cb, 0), n, chunkSize);
                for (unsigned long p = 0; !inOneCall && p < n; p += chunkSize)
                {
                    DelayReadData headA = settledHead(data, line, ca, p);
                    DelayReadData headB = settledHead(data, line, cb, p);
                    DelayRead::skipZerosPair(a, headA, b, headB, std::min(chunkSize, n - p));
                }
            }
            else if (!aRests)
                glide(ca);
            else if (!bRests)
                glide(cb);
        }
        else
        {
            for (unsigned long c : channels)
            {
                if (line.reads.at(c)->skipZerosAtRest(settledHead(data, line, c, 0), n, {0, 0})) continue;
                atRest = false;
                glide(c);
            }
        }
        for (unsigned long c : channels)
        {
            predecessor.writes.at(c)->skipZeros(n);
            noteKill(data, c, channelStates[c].settled.killed, line, predecessor);
        }
    }
    // A kill is latched by now: noteKill leaves it so while the kill holds.
    rest = {atRest, useSync, ping, mode, bpm};
    restingHeads.clear();
    if (atRest)
        for (unsigned long k = 0; k < lineCount; ++k)
        {
            DelayLine& line = *lines[k];
            DelayLine& predecessor = *lines[k == 0 ? lineCount - 1 : k - 1];
            for (unsigned long c : channels)
                restingHeads.push_back({line.reads[c].get(), line.writes[c].get(), predecessor.writes[c].get()});
        }
    return true;
}

bool Delay::skipAgainAtRest(unsigned long n, Range<unsigned long>)
{
    // Only after skipSilentBlock (rest holds), which let the heads go: nothing held to forget here.
    if (!rest.holds) return false;
    // The delay's own settings and the tempo as the last skip found them: every head would rest again, its
    // smoothing held where it is (skipZerosAtRest's check and mark, already made); only the positions move.
    const bool useSync = sync.load(std::memory_order_relaxed);
    if (useSync != rest.sync || pingPong.load(std::memory_order_relaxed) != rest.pingPong ||
        interpolationMode.load(std::memory_order_relaxed) != rest.mode ||
        (useSync && (musicalContext != nullptr ? static_cast<float>(currentMusicalContext()->bpm) : 120.0f) != rest.bpm))
    {
        rest.holds = false;
        return false;
    }
    // The heads and stores of the same channels as then (the caller's to know).
    for (const RestingHead& r : restingHeads)
    {
        r.head->moveAtRest(*r.source, n);
        r.written->skipZeros(n);
    }
    return true;
}
} // namespace Korvel::DSP
