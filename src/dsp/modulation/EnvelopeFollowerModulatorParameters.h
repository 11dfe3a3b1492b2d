#pragma once

#include "dsp/framework/Nullable.h"

namespace Korvel::DSP
{
// The parameter ids of one envelope-follower source; unset ids are not read.
struct EnvelopeFollowerModulatorParameters
{
    Nullable<unsigned long> visualizer;
    Nullable<unsigned long> gain;    // dB
    Nullable<unsigned long> curve;   // sigmoid amount
    Nullable<unsigned long> attack;  // ms
    Nullable<unsigned long> release; // ms
};
} // namespace Korvel::DSP
