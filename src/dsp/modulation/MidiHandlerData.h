#pragma once

#include "dsp/framework/BlockDataPlaceholder.h"
#include "dsp/framework/BlockParameter.h"
#include "dsp/modulation/EventBlockVector.h"
#include "dsp/modulation/MidiData.h"

#include <vector>

namespace Korvel::DSP
{
class MidiHandlerData : public BlockDataPlaceholder
{
public:
    std::vector<MidiData>* midiEvents = nullptr;           // the host block's events, in order
    EventBlockVector<MidiData>* noteEvents = nullptr;      // split at every note and sustain change
    BlockParameter<Requirement::Optional> masterBendRange; // semitones, pitch bend on channel 1
    BlockParameter<Requirement::Optional> memberBendRange; // semitones, pitch bend on channels 2 to 16
};
} // namespace Korvel::DSP
