/*
 * Runs sixteen independent value ramps, one per MIDI channel. Queue, ramper, buffer and write
 * position of a channel share one index, so a value queued for channel 3 ends up in buffer 3.
 */
#include "dsp/modulation/MultiMidiValueRamper.h"

#include "dsp/framework/BufferPool.h"

namespace Korvel::DSP
{
MultiMidiValueRamper::MultiMidiValueRamper()
    : pendingTargets(kMidiChannels), buffers(kPoolBufferSize), lastWrites(kMidiChannels)
{
    // All sixteen buffers must exist before the first block, since processBlock() indexes them
    // without a check.
    buffers.resize(kMidiChannels);
    for (auto& targets : pendingTargets)
        targets.reserve(kReservedTargets);
    for (unsigned long c = 0; c < kMidiChannels; ++c)
    {
        rampers.push_back(std::make_shared<ValueRamper>());
        addProcessBlock(rampers.back());
    }
}

void MultiMidiValueRamper::processBlock(BlockDataPlaceholder&, unsigned long n, Range<unsigned long>)
{
    for (unsigned long c = 0; c < kMidiChannels; ++c)
        rampTargets(*rampers[c], pendingTargets[c], buffers.channels[c], n, lastWrites[c]);
}

void MultiMidiValueRamper::setRampDurationInSeconds(float seconds)
{
    for (auto& ramper : rampers)
        setRampDuration(*ramper, seconds);
}

BlockBus MultiMidiValueRamper::getBuffer()
{
    BlockBus bus;
    bus.channelBuffers = buffers.channels;
    bus.offset = blockBufferOffset;
    return bus;
}

void MultiMidiValueRamper::setTargetValue(unsigned long channel, float value, unsigned long offset)
{
    // at() throws std::out_of_range for channel 16 and above instead of writing past the queues.
    pendingTargets.at(channel).emplace_back(value, offset);
}
} // namespace Korvel::DSP
