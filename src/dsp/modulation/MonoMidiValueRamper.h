#pragma once

#include "dsp/framework/Buffer.h"
#include "dsp/modulation/MidiValueRamper.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// One ramped value for all MIDI channels (master pitch bend, modulation wheel).
class MonoMidiValueRamper : public MidiValueRamper
{
public:
    MonoMidiValueRamper();

    // Audio thread: ramps the queued values into `buffer` over the n samples of the host block.
    void processBlock(BlockDataPlaceholder& data, unsigned long n, Range<unsigned long> channels) override;
    void setRampDurationInSeconds(float seconds) override;
    // Audio thread: `buffer` from the current sub-block's offset.
    BlockBus getBuffer() override;
    bool shouldProcessPerVoice() const override { return false; }

    // Audio thread: queues a value at a sample offset of the host block.
    void setTargetValue(float value, unsigned long offset);

    std::vector<Target> pendingTargets;
    Buffer<float> buffer;
    std::shared_ptr<ValueRamper> ramper;

private:
    WritePosition lastWrite;
};
} // namespace Korvel::DSP
