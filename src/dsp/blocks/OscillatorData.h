#pragma once

#include "dsp/blocks/PhasorData.h"

namespace Korvel::DSP
{
class OscillatorData : public PhasorData
{
public:
    float pulseWidth = 0.5f;       // square: +1 where frac(phase + 0.5) >= pulseWidth
    bool phaseGiven = false;       // the bus already holds phases: the oscillator's own phasor does not run
    bool copyFirstChannel = false; // every channel after the first of the walk is the first one's copy
    bool phasesShared = false;     // every channel holds the first one's phases: a shape other than noise
                                   // is computed once and copied
};
} // namespace Korvel::DSP
