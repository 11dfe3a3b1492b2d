#pragma once

#include "dsp/framework/BlockDataPlaceholder.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/ValueRamper.h"
#include "dsp/modulation/BufferProvider.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Korvel::DSP
{
// Turns MIDI controller values queued at sample offsets into ramped sample buffers.
class MidiValueRamper : public ProcessBlockTemplate<BlockDataPlaceholder>, public BufferProvider
{
public:
    // A value and the sample offset of the host block where it takes effect.
    using Target = std::pair<float, std::uint64_t>;

    // Targets a ramper can queue per block before its list grows on the audio thread.
    static constexpr std::size_t kReservedTargets = 128;

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // The ramps carry on through a clear: they are controller positions, not audio history.
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}

    // Message thread: the length of the ramp every queued value starts.
    virtual void setRampDurationInSeconds(float seconds) = 0;

protected:
    // Where a ramper last wrote, so that a constant it skipped rewriting is known to be in place.
    struct WritePosition
    {
        std::uint64_t start = 0;
        bool valid = false;
    };

    // Sets the duration and recomputes the length from the ramper's current rate.
    static void setRampDuration(ValueRamper& ramper, float seconds);

    // Audio thread. Writes n samples of `out`: the ramper runs from one queued offset to the next and
    // each queued value starts a ramp exactly at its offset. Empties `targets`.
    static void rampTargets(ValueRamper& ramper, std::vector<Target>& targets, float* out, unsigned long n,
                            WritePosition& lastWrite);
};
} // namespace Korvel::DSP
