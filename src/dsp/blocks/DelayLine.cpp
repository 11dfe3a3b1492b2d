/*
 * Carries a block through each channel's delay in place: the bus holds the input on entry and the
 * result on return. The head reads the store first, then the loop signal is formed from delayed
 * signal and input, and last it is stored or handed out, as the line's two switches select.
 * Channels share only those switches and the parameters. A channel needs addChannel and then init
 * before its first block.
 */
#include "dsp/blocks/DelayLine.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
namespace
{
// The parameter as channel c reads it, handed on as a shared buffer: the head runs on its only
// channel, and would otherwise read entry 0 of per-channel buffers for every channel.
void copyForChannel(const BlockParameterBase& from, BlockParameterBase& to, unsigned long c)
{
    to.isSet = from.isSet;
    to.value = from.value;
    to.buffer = from.channelData(c);
    to.channelBuffers = nullptr;
    to.offset = 0;
}

// A buffer of zeros counts as no feedback: 0, 0, 0 gives false, 0, 0, 0.2 gives true. With a first
// sample of 0, equal extremes mean the rest are 0 too; a nonzero first sample settles it without
// the scan.
bool feedbackApplies(const BlockParameterBase& feedback, unsigned long c, unsigned long n)
{
    if (!feedback.isSet) return false;
    const float* f = feedback.channelData(c);
    if (f == nullptr) return feedback.value != 0.0f;
    return n > 0 && (f[0] != 0.0f || Vec::minValue(f, n) != Vec::maxValue(f, n));
}
} // namespace

void DelayLine::addChannel(std::int32_t interpolationMode)
{
    writes.push_back(std::make_shared<DelayWrite>());
    auto head = std::make_shared<DelayRead>();
    head->interpolationMode.store(interpolationMode, std::memory_order_relaxed);
    reads.push_back(head);
    addProcessBlock(head);
}

void DelayLine::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    for (unsigned long c = 0; c < channels; ++c)
    {
        reads.at(c)->init(1, rate);
        // The channels' stores are backed together (Delay::commitStores): they may share huge pages.
        writes.at(c)->resize(rate, maxDelayMs, this);
    }
}

void DelayLine::clearBlock()
{
    for (auto& store : writes)
        store->clear();
}

void DelayLine::clearBlock(unsigned long channel)
{
    writes.at(channel)->clear();
}

void DelayLine::preFeedbackProcess(float*, unsigned long, unsigned long) {}

void DelayLine::processBlock(DelayLineData& data, unsigned long n, Range<unsigned long> channels)
{
    for (unsigned long c : channels)
    {
        float* io = data.bus.channelData(c);
        // A channel without a buffer is passed over whole: neither its head nor its store moves
        // on.
        if (io == nullptr) continue;
        DelayReadData read;
        copyForChannel(data.delayTime, read.delayTime, c);
        copyForChannel(data.smoothingTime, read.smoothingTime, c);
        read.source = writes.at(c).get();
        const bool feeds = feedbackApplies(data.feedback, c, n);
        // Only the delayed signal comes out: the head reads straight into the bus.
        if (!writeEnabled && !feeds && recirculate)
        {
            read.bus.buffer = io;
            reads.at(c)->processBlock(read, n, {0, 0});
            continue;
        }

        WorkBuf<float> toWrite(this), delayed(this);
        read.bus.buffer = delayed.data();
        reads.at(c)->processBlock(read, n, {0, 0});

        if (feeds)
        {
            Vec::copy(delayed.data(), toWrite.data(), n);
            preFeedbackProcess(toWrite.data(), n, c);
            if (const float* f = data.feedback.channelData(c))
                Vec::multiply(toWrite.data(), f, toWrite.data(), n);
            else
                Vec::scale(toWrite.data(), data.feedback.value, toWrite.data(), n);
            // The input joins after the factor, so feedback never scales it: input 1, delayed 0.4
            // and factor 0.5 store 1.2 when the hook changes nothing.
            Vec::add(toWrite.data(), io, toWrite.data(), n);
        }
        else
        {
            // Recirculating drops the input and keeps the delayed signal at full level.
            Vec::copy(recirculate ? delayed.data() : io, toWrite.data(), n);
        }

        if (writeEnabled)
        {
            writes.at(c)->write(toWrite.data(), n);
            Vec::copy(delayed.data(), io, n);
        }
        else
        {
            // With writing off, the bus returns the loop signal itself, not the delayed one, and
            // the store stays as it was.
            Vec::copy(toWrite.data(), io, n);
        }
    }
}
} // namespace Korvel::DSP
