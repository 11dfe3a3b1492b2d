/*
 * Collects values with their sample offsets, ramps them into one buffer when the block is
 * processed, and hands out that buffer at the current sub-block's offset.
 */
#include "dsp/modulation/MonoMidiValueRamper.h"

#include "dsp/framework/BufferPool.h"

namespace Korvel::DSP
{
MonoMidiValueRamper::MonoMidiValueRamper() : buffer(kPoolBufferSize), ramper(std::make_shared<ValueRamper>())
{
    // Reserved up front so that setTargetValue() can queue this many values without allocating on
    // the audio thread.
    pendingTargets.reserve(kReservedTargets);
    addProcessBlock(ramper);
}

void MonoMidiValueRamper::processBlock(BlockDataPlaceholder&, unsigned long n, Range<unsigned long>)
{
    rampTargets(*ramper, pendingTargets, buffer.data, n, lastWrite);
}

void MonoMidiValueRamper::setRampDurationInSeconds(float seconds)
{
    setRampDuration(*ramper, seconds);
}

BlockBus MonoMidiValueRamper::getBuffer()
{
    BlockBus bus;
    bus.buffer = buffer.data;
    bus.offset = blockBufferOffset;
    return bus;
}

void MonoMidiValueRamper::setTargetValue(float value, unsigned long offset)
{
    pendingTargets.emplace_back(value, offset);
}
} // namespace Korvel::DSP
