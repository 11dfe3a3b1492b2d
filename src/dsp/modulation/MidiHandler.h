#pragma once

#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/modulation/MidiHandlerData.h"
#include "dsp/modulation/MonoMidiValueRamper.h"
#include "dsp/modulation/MultiMidiValueRamper.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// Turns a host block's MIDI into note events split into sub-blocks and ramped controller buffers,
// laid out as polyphonic expression: channel 1 is the master channel, 2 to 16 carry one note each.
class MidiHandler : public ProcessBlockTemplate<MidiHandlerData>
{
public:
    // Seconds every controller change takes to reach its new value.
    static constexpr float kRampDurationSeconds = 0.01f;

    MidiHandler();

    WorkBufCount requiredWorkBufCount() const override { return {0, 1}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}
    // Audio thread, once per host block before its sub-blocks run: splits `noteEvents`, queues the
    // controller values and ramps every buffer over the whole block.
    void processBlock(MidiHandlerData& data, unsigned long n, Range<unsigned long> channels) override;

    bool isSustainOn = false;
    std::shared_ptr<MonoMidiValueRamper> masterBendRamper;
    std::shared_ptr<MonoMidiValueRamper> modWheelRamper;
    std::shared_ptr<MultiMidiValueRamper> memberBendRamper;
    std::shared_ptr<MultiMidiValueRamper> pressureRamper;
    std::shared_ptr<MultiMidiValueRamper> timbreRamper;
    std::shared_ptr<MultiMidiValueRamper> noteOnVelocityRamper;
    std::shared_ptr<MultiMidiValueRamper> noteOffVelocityRamper;
    std::vector<MidiValueRamper*> rampers; // the seven above, in that order
};
} // namespace Korvel::DSP
