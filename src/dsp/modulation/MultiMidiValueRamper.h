#pragma once

#include "dsp/framework/BufferArray.h"
#include "dsp/modulation/MidiValueRamper.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// One ramped value per MIDI channel (member pitch bend, pressure, timbre, note velocities).
class MultiMidiValueRamper : public MidiValueRamper
{
public:
    static constexpr unsigned long kMidiChannels = 16;

    MultiMidiValueRamper();

    // Audio thread: ramps every channel's queued values into its buffer over the n samples of the
    // host block. Channels without targets run too, so every buffer holds its current value.
    void processBlock(BlockDataPlaceholder& data, unsigned long n, Range<unsigned long> channels) override;
    void setRampDurationInSeconds(float seconds) override;
    // Audio thread: the 16 channel buffers from the current sub-block's offset.
    BlockBus getBuffer() override;
    bool shouldProcessPerVoice() const override { return true; }

    // Audio thread: queues a value for MIDI channel 0 to 15 at a sample offset of the host block.
    void setTargetValue(unsigned long channel, float value, unsigned long offset);

    std::vector<std::vector<Target>> pendingTargets;
    BufferArray<float> buffers;
    std::vector<std::shared_ptr<ValueRamper>> rampers;

private:
    std::vector<WritePosition> lastWrites;
};
} // namespace Korvel::DSP
